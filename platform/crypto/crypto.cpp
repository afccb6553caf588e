#include "platform/crypto/crypto.h"

#include <dlfcn.h>

#include <mutex>
#include <type_traits>

namespace crypto {
namespace {

std::mutex mutex;
std::string testFile;               // guarded by mutex
const Functions* loaded = nullptr;  // kLibraryFile's, once it loaded

// Never unloaded: the functions may be called until the process ends.
const Functions* load(const std::string& file) {
  void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) return nullptr;
  auto* f = new Functions;
  auto get = [h](auto& fn, const char* name) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(h, name));
    return fn != nullptr;
  };
  bool all =
      get(f->EVP_Digest, "EVP_Digest") && get(f->EVP_sha256, "EVP_sha256") && get(f->EVP_md5, "EVP_md5") &&
      get(f->EVP_aes_256_gcm, "EVP_aes_256_gcm") && get(f->EVP_CIPHER_CTX_new, "EVP_CIPHER_CTX_new") &&
      get(f->EVP_CIPHER_CTX_free, "EVP_CIPHER_CTX_free") &&
      get(f->EVP_CIPHER_CTX_ctrl, "EVP_CIPHER_CTX_ctrl") &&
      get(f->EVP_EncryptInit_ex, "EVP_EncryptInit_ex") && get(f->EVP_EncryptUpdate, "EVP_EncryptUpdate") &&
      get(f->EVP_EncryptFinal_ex, "EVP_EncryptFinal_ex") &&
      get(f->EVP_DecryptInit_ex, "EVP_DecryptInit_ex") && get(f->EVP_DecryptUpdate, "EVP_DecryptUpdate") &&
      get(f->EVP_DecryptFinal_ex, "EVP_DecryptFinal_ex") && get(f->PKCS5_PBKDF2_HMAC, "PKCS5_PBKDF2_HMAC") &&
      get(f->HMAC, "HMAC") && get(f->RAND_bytes, "RAND_bytes") && get(f->CRYPTO_memcmp, "CRYPTO_memcmp");
  if (!all) {
    delete f;
    return nullptr;
  }
  return f;
}

}  // namespace

const Functions* functions() {
  std::lock_guard lock(mutex);
  if (!testFile.empty()) return load(testFile);
  // A library missing now is looked for again at the next use: it may have
  // been installed meanwhile.
  if (!loaded) loaded = load(kLibraryFile);
  return loaded;
}

void setLibraryFileForTests(std::string file) {
  std::lock_guard lock(mutex);
  testFile = std::move(file);
}

}  // namespace crypto
