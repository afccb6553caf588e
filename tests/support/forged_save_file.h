#pragma once
// A Save file (platform/store/save_file.h) made by hand around any stream of
// records, as someone who knows the format and the password could make it:
// hostile lengths, overlong numbers, a stream that inflates to gigabytes.
// The stream is deflated and sealed chunk by chunk as it is given, so that
// a file of a gigabyte of stream costs the test no memory.
//
//   ForgedSaveFile f(path, "Kelvorun73");
//   f.add(record);  f.addZeros(1 << 30);  f.add(end);
//   f.finish();

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/crypto/crypto.h"
#include "platform/store/save_file.h"

class ForgedSaveFile {
 public:
  // Version 1 wraps the stream in zlib's header, version 2 is raw deflate.
  // The header may claim chunks up to 16 MiB long.
  ForgedSaveFile(const std::string& path, const std::string& password, uint16_t version = 2,
                 uint32_t chunkSize = kSaveChunkSize)
      : c_(crypto::functions()), chunkSize_(chunkSize), out_(std::fopen(path.c_str(), "wb")) {
    if (!c_ || !out_) throw std::runtime_error("cannot forge " + path);
    header_.assign(kSaveHeaderSize, '\0');
    header_.replace(0, 8, "\x89WSV\r\n\x1a\n", 8);
    header_[8] = char(version);
    header_[10] = header_[11] = 1;
    put32(header_, 12, 1000);
    put32(header_, 16, chunkSize);
    for (int i = 20; i < 36; ++i) header_[size_t(i)] = char(i * 41);
    c_->PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), bytes(header_) + 20, 16, 1000,
                          c_->EVP_sha256(), 32, key_);
    std::string none;
    header_.replace(36, 16, seal(1, 0, header_.substr(0, 36), none));
    put32(header_, 52, uint32_t(crc32(0, bytes(header_), 52)));
    std::fwrite(header_.data(), 1, header_.size(), out_);
    deflateInit2(&z_, 1, Z_DEFLATED, version == 1 ? MAX_WBITS : -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  }
  ~ForgedSaveFile() {
    deflateEnd(&z_);
    if (out_) std::fclose(out_);
  }

  void add(std::string_view stream) { deflateSome(stream, Z_NO_FLUSH); }
  void addZeros(uint64_t n) {
    const std::string zeros(1 << 20, '\0');
    for (; n > 0; n -= std::min<uint64_t>(n, zeros.size()))
      add(std::string_view(zeros).substr(0, size_t(std::min<uint64_t>(n, zeros.size()))));
  }
  // Ends the stream and the file with its final chunk.
  void finish() {
    deflateSome({}, Z_FINISH);
    flushChunk(true);
    std::fclose(out_);
    out_ = nullptr;
  }

  // A varint as the format writes it (LEB128).
  static std::string varint(uint64_t v) {
    std::string s;
    do {
      s += char((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
      v >>= 7;
    } while (v);
    return s;
  }

 private:
  static unsigned char* bytes(std::string& s) { return reinterpret_cast<unsigned char*>(s.data()); }
  static void put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
  }

  // The GCM tag of `data` (encrypted in place) under the nonce of `kind`
  // and `seq`, `ad` as associated data.
  std::string seal(uint32_t kind, uint64_t seq, std::string ad, std::string& data) {
    unsigned char nonce[12] = {};
    for (int i = 0; i < 4; ++i) nonce[i] = uint8_t(kind >> (24 - 8 * i));
    for (int i = 0; i < 8; ++i) nonce[4 + i] = uint8_t(seq >> (56 - 8 * i));
    std::string tag(16, '\0');
    EVP_CIPHER_CTX* ctx = c_->EVP_CIPHER_CTX_new();
    int len = 0;
    c_->EVP_EncryptInit_ex(ctx, c_->EVP_aes_256_gcm(), nullptr, key_, nonce);
    c_->EVP_EncryptUpdate(ctx, nullptr, &len, bytes(ad), int(ad.size()));
    if (!data.empty()) c_->EVP_EncryptUpdate(ctx, bytes(data), &len, bytes(data), int(data.size()));
    c_->EVP_EncryptFinal_ex(ctx, bytes(tag), &len);
    c_->EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, bytes(tag));
    c_->EVP_CIPHER_CTX_free(ctx);
    return tag;
  }

  void deflateSome(std::string_view in, int flush) {
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z_.avail_in = uInt(in.size());
    for (;;) {
      unsigned char buf[64 * 1024];
      z_.next_out = buf;
      z_.avail_out = sizeof buf;
      const int r = deflate(&z_, flush);
      pending_.append(reinterpret_cast<char*>(buf), sizeof buf - z_.avail_out);
      while (pending_.size() > chunkSize_) flushChunk(false);
      if (flush == Z_FINISH ? r == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0) break;
    }
  }

  // One chunk of what is pending; the final one takes the rest.
  void flushChunk(bool final) {
    std::string payload = pending_.substr(0, final ? pending_.size() : chunkSize_);
    pending_.erase(0, payload.size());
    std::string frame(5, '\0');
    put32(frame, 0, uint32_t(payload.size()));
    frame[4] = final ? 1 : 0;
    std::string tag = seal(0, seq_++, header_ + frame[4], payload);
    std::fwrite(frame.data(), 1, frame.size(), out_);
    std::fwrite(payload.data(), 1, payload.size(), out_);
    std::fwrite(tag.data(), 1, tag.size(), out_);
  }

  const crypto::Functions* c_;
  uint32_t chunkSize_;
  std::FILE* out_;
  std::string header_, pending_;
  unsigned char key_[32] = {};
  z_stream z_{};
  uint64_t seq_ = 0;
};
