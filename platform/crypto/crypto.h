#pragma once
// libcrypto (OpenSSL), opened at its first use instead of with the program:
// the Save files' encryption and the mail's CRAM-MD5 are its only users, and
// loading and relocating it cost every start of the program before its frame.
//
//   const crypto::Functions* c = crypto::functions();
//   if (!c) … tell the user that the library is missing (kLibraryFile);
//   c->RAND_bytes(salt, sizeof salt);

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <string>

namespace crypto {

// The file opened; the messages of a failure name it.
inline constexpr const char* kLibraryFile = "libcrypto.so.3";

// The functions the program calls, under their own names.
struct Functions {
  decltype(&::EVP_Digest) EVP_Digest = nullptr;
  decltype(&::EVP_sha256) EVP_sha256 = nullptr;
  decltype(&::EVP_md5) EVP_md5 = nullptr;
  decltype(&::EVP_aes_256_gcm) EVP_aes_256_gcm = nullptr;
  decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new = nullptr;
  decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free = nullptr;
  decltype(&::EVP_CIPHER_CTX_ctrl) EVP_CIPHER_CTX_ctrl = nullptr;
  decltype(&::EVP_EncryptInit_ex) EVP_EncryptInit_ex = nullptr;
  decltype(&::EVP_EncryptUpdate) EVP_EncryptUpdate = nullptr;
  decltype(&::EVP_EncryptFinal_ex) EVP_EncryptFinal_ex = nullptr;
  decltype(&::EVP_DecryptInit_ex) EVP_DecryptInit_ex = nullptr;
  decltype(&::EVP_DecryptUpdate) EVP_DecryptUpdate = nullptr;
  decltype(&::EVP_DecryptFinal_ex) EVP_DecryptFinal_ex = nullptr;
  decltype(&::PKCS5_PBKDF2_HMAC) PKCS5_PBKDF2_HMAC = nullptr;
  decltype(&::HMAC) HMAC = nullptr;
  decltype(&::RAND_bytes) RAND_bytes = nullptr;
  decltype(&::CRYPTO_memcmp) CRYPTO_memcmp = nullptr;
};

// The library's functions, loaded at the first call; nullptr when the
// library (or one of them) cannot be loaded: the caller fails with a message
// naming kLibraryFile.
const Functions* functions();

// Tests: the file opened instead of kLibraryFile ("" for it again); a file
// that does not exist stands for a machine without the library.
void setLibraryFileForTests(std::string file);

}  // namespace crypto
