#include "platform/store/save_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include "platform/crypto/crypto.h"
#include "platform/runtime/hex.h"

namespace {

using Kind = SaveFileError::Kind;

constexpr unsigned char kMagic[8] = {0x89, 'W', 'S', 'V', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint16_t kPlainVersion = 1, kCompactVersion = 2;
constexpr uint8_t kKdfPbkdf2Sha256 = 1;
constexpr uint8_t kCipherAes256Gcm = 1;
constexpr size_t kSaltSize = 16;
constexpr size_t kTagSize = 16;
constexpr size_t kKeySize = 32;
constexpr size_t kKeyCheckOffset = 36;
constexpr size_t kCrcOffset = 52;
constexpr uint8_t kFinalFlag = 1;
constexpr uint8_t kRecordTag = 1;
constexpr uint8_t kRunsTag = 2;  // a record whose fixed part is given as runs
constexpr uint8_t kEndTag = 0;
// The kinds of a run, and the shortest run of zeros or blanks taken out: a
// shorter one would cost more in run headers than it saves.
constexpr uint8_t kLiteralRun = 0, kZeroRun = 1, kBlankRun = 2;
constexpr size_t kMinFillRun = 4;
constexpr uint32_t kNonceChunk = 0;
constexpr uint32_t kNonceKeyCheck = 1;
// What a reader accepts from a header: enough to open files of later
// versions that raise the figures, not so much that a forged header can make
// an open take minutes or memory run out.
constexpr uint32_t kMinIterations = 1000, kMaxIterations = 5'000'000;
constexpr uint32_t kMinChunk = 1024, kMaxChunk = 16u << 20;
// The fastest level: on table records (long runs of blanks and zeros) it
// writes and reads a backup several times faster than the default level for
// files about a sixth larger. Readers do not depend on it.
constexpr int kDeflateLevel = 1;

static_assert(kCrcOffset + 4 == kSaveHeaderSize);

// ---- errors ----------------------------------------------------------------

namespace e = error_code;

SaveFileError makeError(Kind kind, const std::string& file, int code, int os = 0) {
  return SaveFileError{kind, file, errorCodeText(code), os, code};
}

SaveFileError osError(const std::string& file, int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return makeError(Kind::NotFound, file, e::FileNotFound, err);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return makeError(Kind::AccessDenied, file, e::AccessDenied, err);
    case ENOSPC:
    case EDQUOT: return makeError(Kind::NoSpace, file, e::DiskFull, err);
    case EFBIG: return makeError(Kind::Io, file, e::FileTooLarge, err);
    case ENAMETOOLONG: return makeError(Kind::Io, file, e::BadFileName, err);
    default: return makeError(Kind::Io, file, e::DriverError, err);
  }
}

const SaveFileError& closedError() {
  static const SaveFileError closed = makeError(Kind::Misuse, {}, e::FileNotOpen);
  return closed;
}

// ---- plain file helpers ----------------------------------------------------

bool writeAll(int fd, const void* data, size_t n) {
  auto p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = EIO;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

// Reads up to n bytes; fewer only at the end of the file. -1 on error.
ssize_t readUpTo(int fd, void* data, size_t n) {
  auto p = static_cast<char*>(data);
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, p + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += size_t(r);
  }
  return ssize_t(got);
}

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name in the target's folder that stays within the system's name limit
// however long the target's name is.
std::string besideName(const std::string& path, const std::string& suffix) {
  std::string base = baseOf(path);
  // Every writer and reader has the library before it names anything.
  const crypto::Functions* c = crypto::functions();
  if (base.size() > 160 && c) {
    unsigned char digest[32];
    unsigned int len = 0;
    c->EVP_Digest(base.data(), base.size(), digest, &len, c->EVP_sha256(), nullptr);
    base = hexDigits(digest, 16);
  }
  return folderOf(path) + "/." + base + suffix;
}

// Removes the temporary files that writers of `target` left when they were
// killed mid-write (a backup's may be megabytes). Called with the name's lock
// held: a writer still alive would hold it, so none of them is being written.
void sweepLeftovers(const std::string& target) {
  const std::string folder = folderOf(target);
  const std::string prefix = baseOf(besideName(target, "."));  // ".<name>."
  constexpr size_t kRandomHex = 16;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + kRandomHex + 4 || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - 4) != ".tmp")
      continue;
    std::string_view random = name.substr(prefix.size(), kRandomHex);
    if (std::all_of(random.begin(), random.end(),
                    [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// The writers' lock on a target name: flock on a hidden lock file beside the
// target. The target itself cannot carry the lock, because commit replaces
// it by another file. The lock file is removed on release; a writer that got
// the lock on a file already removed or replaced tries again, so two writers
// can never both hold the name.
class NameLock {
 public:
  NameLock() = default;
  NameLock(NameLock&& o) noexcept : path_(std::move(o.path_)), fd_(std::exchange(o.fd_, -1)) {}
  NameLock& operator=(NameLock&& o) noexcept {
    if (this != &o) {
      release();
      path_ = std::move(o.path_);
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  ~NameLock() { release(); }

  // 0 when taken, else errno (EWOULDBLOCK: another writer holds it).
  int acquire(const std::string& target) {
    path_ = besideName(target, ".lock");
    for (int attempt = 0; attempt < 100; ++attempt) {
      int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0) return errno;
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        return err;
      }
      struct stat held, named;
      if (::fstat(fd, &held) == 0 && ::stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
          held.st_ino == named.st_ino) {
        fd_ = fd;
        sweepLeftovers(target);
        return 0;
      }
      ::close(fd);  // its holder removed it as we opened it
    }
    return EWOULDBLOCK;
  }

  void release() {
    if (fd_ < 0) return;
    ::unlink(path_.c_str());  // while still holding it: see acquire()
    ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// ---- cryptography ----------------------------------------------------------

// The library and a cipher context of it; no context without the library.
struct CipherCtx {
  const crypto::Functions* lib = crypto::functions();
  EVP_CIPHER_CTX* ctx = lib ? lib->EVP_CIPHER_CTX_new() : nullptr;
  CipherCtx() = default;
  CipherCtx(const CipherCtx&) = delete;
  CipherCtx& operator=(const CipherCtx&) = delete;
  ~CipherCtx() {
    if (ctx) lib->EVP_CIPHER_CTX_free(ctx);
  }
};

struct Key {
  unsigned char bytes[kKeySize];
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() { explicit_bzero(bytes, sizeof bytes); }
};

void putU16(unsigned char* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void putU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint16_t getU16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t getU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void makeNonce(unsigned char nonce[12], uint32_t domain, uint64_t seq) {
  for (int i = 0; i < 4; ++i) nonce[i] = uint8_t(domain >> (24 - 8 * i));
  for (int i = 0; i < 8; ++i) nonce[4 + i] = uint8_t(seq >> (56 - 8 * i));
}

bool deriveKey(const crypto::Functions& c, std::string_view password, const unsigned char* salt,
               uint32_t iterations, Key& key) {
  return c.PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt, int(kSaltSize), int(iterations),
                             c.EVP_sha256(), int(kKeySize), key.bytes) == 1;
}

// Seals `data` in place and writes the tag. The two associated-data pieces
// are fed one after the other.
bool seal(CipherCtx& c, const Key& key, const unsigned char nonce[12], const unsigned char* aad1,
          size_t aad1Size, const unsigned char* aad2, size_t aad2Size, unsigned char* data, size_t size,
          unsigned char tag[kTagSize]) {
  const crypto::Functions& f = *c.lib;
  int len = 0;
  return f.EVP_EncryptInit_ex(c.ctx, f.EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
         f.EVP_EncryptUpdate(c.ctx, nullptr, &len, aad1, int(aad1Size)) == 1 &&
         (aad2Size == 0 || f.EVP_EncryptUpdate(c.ctx, nullptr, &len, aad2, int(aad2Size)) == 1) &&
         (size == 0 || f.EVP_EncryptUpdate(c.ctx, data, &len, data, int(size)) == 1) &&
         f.EVP_EncryptFinal_ex(c.ctx, data + size, &len) == 1 &&
         f.EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, int(kTagSize), tag) == 1;
}

// Opens `data` in place; false when the tag does not verify (the bytes are
// then garbage and must not be used).
bool unseal(CipherCtx& c, const Key& key, const unsigned char nonce[12], const unsigned char* aad1,
            size_t aad1Size, const unsigned char* aad2, size_t aad2Size, unsigned char* data, size_t size,
            const unsigned char tag[kTagSize]) {
  const crypto::Functions& f = *c.lib;
  int len = 0;
  return f.EVP_DecryptInit_ex(c.ctx, f.EVP_aes_256_gcm(), nullptr, key.bytes, nonce) == 1 &&
         f.EVP_DecryptUpdate(c.ctx, nullptr, &len, aad1, int(aad1Size)) == 1 &&
         (aad2Size == 0 || f.EVP_DecryptUpdate(c.ctx, nullptr, &len, aad2, int(aad2Size)) == 1) &&
         (size == 0 || f.EVP_DecryptUpdate(c.ctx, data, &len, data, int(size)) == 1) &&
         f.EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, int(kTagSize), const_cast<unsigned char*>(tag)) ==
             1 &&
         f.EVP_DecryptFinal_ex(c.ctx, data + size, &len) == 1;
}

bool keyCheckTag(CipherCtx& c, const Key& key, const unsigned char* header, unsigned char tag[kTagSize]) {
  unsigned char nonce[12];
  makeNonce(nonce, kNonceKeyCheck, 0);
  unsigned char none[1];
  return seal(c, key, nonce, header, kKeyCheckOffset, nullptr, 0, none, 0, tag);
}

size_t putVarint(unsigned char* p, uint64_t v) {
  size_t n = 0;
  do {
    unsigned char b = v & 0x7F;
    v >>= 7;
    p[n++] = v ? (b | 0x80) : b;
  } while (v);
  return n;
}

void appendVarint(std::string& out, uint64_t v) {
  unsigned char b[10];
  out.append(reinterpret_cast<const char*>(b), putVarint(b, v));
}

// Where the run of the byte `c` that starts at `i` ends: a long run (the
// blank texts of a record) compared 256 bytes at a time by the C library,
// whose comparison uses the machine's widest registers; its end found eight
// bytes a step.
size_t runEnd(const unsigned char* p, size_t i, size_t n, unsigned char c) {
  static const auto fills = [] {
    struct {
      unsigned char zeros[256], blanks[256];
    } f;
    std::memset(f.zeros, 0, sizeof f.zeros);
    std::memset(f.blanks, ' ', sizeof f.blanks);
    return f;
  }();
  const unsigned char* fill = c == 0 ? fills.zeros : fills.blanks;
  while (i + 256 <= n && std::memcmp(p + i, fill, 256) == 0) i += 256;
  const uint64_t all = 0x0101010101010101ull * c;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (uint64_t differ = w ^ all) return i + size_t(__builtin_ctzll(differ) / 8);  // little-endian
  }
  while (i < n && p[i] == c) ++i;
  return i;
}

// Where the first zero or blank at or after `i` is (`n` when none): eight
// bytes a step, a byte equal to either found by the borrow of subtracting
// one from it (the lowest one so marked is always a true one).
size_t nextFill(const unsigned char* p, size_t i, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  constexpr uint64_t kBlanks = kOnes * ' ';
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    const uint64_t b = w ^ kBlanks;
    if (const uint64_t found = ((w - kOnes) & ~w & kHighs) | ((b - kOnes) & ~b & kHighs))
      return i + size_t(__builtin_ctzll(found) / 8);  // little-endian
  }
  while (i < n && p[i] != 0 && p[i] != ' ') ++i;
  return i;
}

// The fixed part as runs (see the header): the runs of zeros and blanks
// taken out, the bytes between them given as they are. Made in a buffer of
// the thread's and appended at once: each run appended to `out` on its own
// cost as much as finding it.
void appendRuns(std::string& out, const std::string& fixed) {
  const auto* p = reinterpret_cast<const unsigned char*>(fixed.data());
  const size_t n = fixed.size();
  // At most every byte given as it is, and a header of up to three bytes
  // for each run of four or more and for each stretch of bytes before one.
  thread_local std::vector<unsigned char> runs;
  if (runs.size() < n + 2 * 3 * (n / kMinFillRun + 1)) runs.resize(n + 2 * 3 * (n / kMinFillRun + 1));
  unsigned char* const base = runs.data();
  unsigned char* o = base;
  size_t literal = 0, i = 0;
  auto flushLiteral = [&](size_t end) {
    if (end == literal) return;
    o += putVarint(o, uint64_t(end - literal) << 2 | kLiteralRun);
    std::memcpy(o, p + literal, end - literal);
    o += end - literal;
  };
  while ((i = nextFill(p, i, n)) < n) {
    const unsigned char c = p[i];
    const size_t end = runEnd(p, i, n, c);
    if (end - i >= kMinFillRun) {
      flushLiteral(i);
      o += putVarint(o, uint64_t(end - i) << 2 | (c == 0 ? kZeroRun : kBlankRun));
      literal = end;
    }
    i = end;
  }
  flushLiteral(n);
  out.append(reinterpret_cast<const char*>(base), size_t(o - base));
}

}  // namespace

// ---- writer ----------------------------------------------------------------

// The caller's thread makes the stream's bytes (records, their runs) a block
// at a time; a worker of the writer derives the key, then deflates, seals
// and writes the blocks as they come, so that a backup's reading of its
// tables and its compressing go on side by side. Memory stays bounded: the
// caller waits while kQueuedBlocks blocks wait for the worker. Until the
// worker has ended, only it touches the file, the key, the cipher, the
// deflate stream and the header's last bytes.
struct SaveFileWriter::State {
  static constexpr size_t kBlockBytes = 64 * 1024;
  static constexpr size_t kQueuedBlocks = 2;

  std::string path;
  std::string tempPath;
  int fd = -1;
  NameLock lock;
  uint16_t version = kPlainVersion;
  SaveLimits limits;
  std::string pending;  // the block being made
  uint64_t records = 0;
  bool committed = false;
  SaveFileError error;

  // The worker's.
  Key key;
  CipherCtx cipher;
  unsigned char header[kSaveHeaderSize] = {};
  z_stream z{};
  bool zReady = false;
  std::vector<unsigned char> frame;  // length, flags, payload (deflate's output), tag
  uint64_t seq = 0;
  SaveFileError workerError;  // read once the worker has ended

  // Between the two.
  std::thread worker;
  std::mutex m;
  std::condition_variable toWorker, toCaller;
  std::deque<std::string> queued;
  std::vector<std::string> spare;
  bool finishing = false;  // the last block is queued
  bool stopping = false;   // the writer is given up
  bool workerEnded = false;

  ~State() {
    endWorker();
    if (zReady) deflateEnd(&z);
    discard();
  }

  unsigned char* payload() { return frame.data() + 5; }

  // The caller's thread fails: the worker is ended first, as the file goes.
  bool fail(SaveFileError e) {
    endWorker();
    if (!error) error = std::move(e);
    discard();
    return false;
  }
  bool failOs(int err) { return fail(osError(path, err)); }

  // Drops the temporary file and the name; the target stays as it was.
  void discard() {
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
    if (!tempPath.empty() && !committed) ::unlink(tempPath.c_str());
    tempPath.clear();
    lock.release();
  }

  // Stops the worker, wherever it is, and waits for it.
  void endWorker() {
    if (!worker.joinable()) return;
    {
      std::lock_guard<std::mutex> l(m);
      stopping = true;
    }
    toWorker.notify_all();
    worker.join();
  }

  // The worker's failure, taken over once it has ended.
  bool workerFailed() {
    endWorker();
    return fail(workerError ? workerError : makeError(Kind::Io, path, e::DriverError));
  }

  bool start(std::string_view password) {
    if (path.empty()) return fail(makeError(Kind::NotFound, path, e::BadFileName));
    if (!cipher.lib) return fail(makeError(Kind::Io, path, e::CryptoMissing));
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return failOs(EISDIR);

    if (int err = lock.acquire(path)) {
      if (err == EWOULDBLOCK) return fail(makeError(Kind::Locked, path, e::FileLocked, err));
      return failOs(err);
    }

    std::memcpy(header, kMagic, sizeof kMagic);
    putU16(header + 8, version);
    header[10] = kKdfPbkdf2Sha256;
    header[11] = kCipherAes256Gcm;
    putU32(header + 12, kSaveIterations);
    putU32(header + 16, kSaveChunkSize);
    if (cipher.lib->RAND_bytes(header + 20, int(kSaltSize)) != 1 || !cipher.ctx)
      return fail(makeError(Kind::Io, path, e::DriverError));

    // Negative window bits: a raw stream, without zlib's header and checksum.
    const int windowBits = version == kPlainVersion ? MAX_WBITS : -MAX_WBITS;
    if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      return fail(makeError(Kind::Io, path, e::DriverError));
    zReady = true;
    frame.resize(5 + kSaveChunkSize + kTagSize);
    z.next_out = payload();
    z.avail_out = kSaveChunkSize;

    for (int attempt = 0; fd < 0; ++attempt) {
      unsigned char r[8];
      cipher.lib->RAND_bytes(r, sizeof r);
      std::string name = besideName(path, "." + hexDigits(r, sizeof r) + ".tmp");
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) tempPath = name;
      else if (errno != EEXIST || attempt == 10) return failOs(errno);
    }
    pending.reserve(kBlockBytes + kSaveMaxRunsBytes);
    try {
      worker = std::thread([this, secret = std::string(password)]() mutable {
        work(secret);
        explicit_bzero(secret.data(), secret.size());
      });
    } catch (const std::system_error&) {
      return fail(makeError(Kind::Io, path, e::DriverError));
    }
    return true;
  }

  // ---- the caller's side

  // Hands the block made to the worker (the last one: `last`); false when
  // the worker has failed.
  bool handOver(bool last = false) {
    std::unique_lock<std::mutex> l(m);
    toCaller.wait(l, [&] { return queued.size() < kQueuedBlocks || workerEnded; });
    if (workerEnded) return false;
    queued.push_back(std::move(pending));
    finishing = last;
    if (spare.empty()) {
      pending = std::string();
      pending.reserve(kBlockBytes + kSaveMaxRunsBytes);
    } else {
      pending = std::move(spare.back());
      spare.pop_back();
    }
    pending.clear();
    l.unlock();
    toWorker.notify_one();
    return true;
  }

  // Bytes after those pending, a block handed over whenever one is full: a
  // long part goes in block-sized pieces.
  bool put(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      const size_t n = std::min(bytes.size() - at, kBlockBytes - std::min(kBlockBytes, pending.size()));
      pending.append(bytes, at, n);
      at += n;
      if (pending.size() >= kBlockBytes && !handOver()) return false;
    }
    return true;
  }

  // ---- the worker's side

  bool workerFail(SaveFileError e) {
    if (!workerError) workerError = std::move(e);
    return false;
  }

  void work(const std::string& password) {
    bool ok = deriveKey(*cipher.lib, password, header + 20, kSaveIterations, key) &&
              keyCheckTag(cipher, key, header, header + kKeyCheckOffset);
    if (!ok) workerFail(makeError(Kind::Io, path, e::DriverError));
    putU32(header + kCrcOffset, uint32_t(crc32(0, header, kCrcOffset)));
    if (ok && !writeAll(fd, header, sizeof header)) ok = workerFail(osError(path, errno));
    while (ok) {
      std::string block;
      bool last;
      {
        std::unique_lock<std::mutex> l(m);
        toWorker.wait(l, [&] { return !queued.empty() || stopping; });
        if (stopping) break;
        block = std::move(queued.front());
        queued.pop_front();
        last = finishing && queued.empty();
      }
      toCaller.notify_one();
      ok = feed(block.data(), block.size(), last ? Z_FINISH : Z_NO_FLUSH);
      {
        std::lock_guard<std::mutex> l(m);
        spare.push_back(std::move(block));
      }
      if (last) break;
    }
    {
      std::lock_guard<std::mutex> l(m);
      workerEnded = true;
    }
    toCaller.notify_all();
  }

  bool emitChunk(bool final) {
    size_t size = kSaveChunkSize - z.avail_out;
    unsigned char* f = frame.data();
    putU32(f, uint32_t(size));
    f[4] = final ? kFinalFlag : 0;
    unsigned char nonce[12];
    makeNonce(nonce, kNonceChunk, seq);
    if (!seal(cipher, key, nonce, header, sizeof header, f + 4, 1, f + 5, size, f + 5 + size))
      return workerFail(makeError(Kind::Io, path, e::DriverError));
    if (!writeAll(fd, f, 5 + size + kTagSize)) return workerFail(osError(path, errno));
    ++seq;
    z.next_out = payload();
    z.avail_out = kSaveChunkSize;
    return true;
  }

  bool feed(const void* data, size_t size, int flush) {
    z.next_in = static_cast<unsigned char*>(const_cast<void*>(data));
    z.avail_in = uInt(size);
    while (z.avail_in > 0 || flush == Z_FINISH) {
      // A full chunk goes out only once more output follows it, so that
      // the last chunk is always the one marked final.
      if (z.avail_out == 0 && !emitChunk(false)) return false;
      int r = deflate(&z, flush);
      if (r == Z_STREAM_END) return emitChunk(true);
      if (r != Z_OK && r != Z_BUF_ERROR) return workerFail(makeError(Kind::Io, path, e::DriverError));
    }
    return true;
  }
};

SaveFileWriter::SaveFileWriter(std::unique_ptr<State> state) : s_(std::move(state)) {}
SaveFileWriter::SaveFileWriter(SaveFileWriter&&) noexcept = default;
SaveFileWriter& SaveFileWriter::operator=(SaveFileWriter&&) noexcept = default;
SaveFileWriter::~SaveFileWriter() = default;

SaveFileWriter SaveFileWriter::create(const std::string& path, std::string_view password, SaveFormat format,
                                      const SaveLimits& limits) {
  auto s = std::make_unique<State>();
  s->path = path;
  s->version = format == SaveFormat::Compact ? kCompactVersion : kPlainVersion;
  s->limits = limits;
  s->start(password);
  return SaveFileWriter(std::move(s));
}

bool SaveFileWriter::ok() const { return s_ && !s_->error; }
const SaveFileError& SaveFileWriter::error() const { return s_ ? s_->error : closedError(); }
uint64_t SaveFileWriter::recordsWritten() const { return s_ ? s_->records : 0; }

bool SaveFileWriter::write(const SaveRecordData& record) {
  if (!s_) return false;
  State& s = *s_;
  if (s.error) return false;
  if (s.committed) return s.fail(makeError(Kind::Misuse, s.path, e::FileNotOpen));
  // Nothing is written that a reader with the same limits would refuse.
  if (record.fixed.size() > s.limits.fixed) return s.fail(makeError(Kind::TooLarge, s.path, e::DriverError));
  uint16_t mask = 0;
  for (int i = 0; i < kSaveParts; ++i) {
    if (record.parts[i].size() > s.limits.parts[size_t(i)])
      return s.fail(makeError(Kind::TooLarge, s.path, e::DriverError));
    if (!record.parts[i].empty()) mask |= uint16_t(1u << i);
  }

  std::string& out = s.pending;
  const bool runs = s.version == kCompactVersion && record.fixed.size() <= kSaveMaxRunsBytes;
  out.push_back(char(runs ? kRunsTag : kRecordTag));
  appendVarint(out, record.fixed.size());
  if (runs) appendRuns(out, record.fixed);
  else if (!s.put(record.fixed)) return s.workerFailed();
  out.push_back(char(mask & 0xFF));
  out.push_back(char(mask >> 8));
  for (const std::string& part : record.parts) {
    if (part.empty()) continue;
    appendVarint(out, part.size());
    if (!s.put(part)) return s.workerFailed();
  }
  ++s.records;
  if (s.pending.size() >= State::kBlockBytes && !s.handOver()) return s.workerFailed();
  return true;
}

bool SaveFileWriter::commit() {
  if (!s_) return false;
  State& s = *s_;
  if (s.error) return false;
  if (s.committed) return s.fail(makeError(Kind::Misuse, s.path, e::FileNotOpen));

  s.pending.push_back(char(kEndTag));
  appendVarint(s.pending, s.records);
  if (!s.handOver(/*last=*/true)) return s.workerFailed();
  s.worker.join();  // it ends after the last block
  if (s.workerError) return s.fail(s.workerError);

  // The data must be on the disk before the name points at it, and the new
  // name must be on the disk before we say the file is written.
  if (::fsync(s.fd) != 0) return s.failOs(errno);
  int fd = std::exchange(s.fd, -1);
  if (::close(fd) != 0) return s.failOs(errno);
  if (::rename(s.tempPath.c_str(), s.path.c_str()) != 0) return s.failOs(errno);
  s.committed = true;
  int dir = ::open(folderOf(s.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);  // some file systems refuse a folder's fsync; the rename stands
    ::close(dir);
  }
  s.tempPath.clear();
  s.lock.release();
  return true;
}

// ---- reader ----------------------------------------------------------------

struct SaveFileReader::State {
  std::string path;
  int fd = -1;
  Key key;
  CipherCtx cipher;
  unsigned char header[kSaveHeaderSize] = {};
  uint16_t version = 0;
  uint32_t chunkSize = 0;
  SaveLimits limits;
  uint64_t fileSize = 0, offset = 0;  // bytes of the file, and read so far
  z_stream z{};
  bool zReady = false;
  bool streamEnded = false;           // inflate reached the end of the deflate stream
  bool finalSeen = false;             // the chunk marked final has been read
  bool finished = false;              // the whole file is verified
  std::vector<unsigned char> chunk;   // payload and tag of the current chunk, as long as the longest yet
  std::vector<unsigned char> window;  // inflated bytes not yet taken
  size_t windowPos = 0, windowLen = 0;
  uint64_t seq = 0;
  uint64_t records = 0;
  SaveFileError error;

  ~State() {
    if (zReady) inflateEnd(&z);
    if (fd >= 0) ::close(fd);
  }

  bool fail(SaveFileError e) {
    if (!error) error = std::move(e);
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
    return false;
  }
  bool failOs(int err) { return fail(osError(path, err)); }
  bool damaged() { return fail(makeError(Kind::Damaged, path, e::DataFileDamaged)); }

  ssize_t readFile(void* data, size_t n) {
    ssize_t got = readUpTo(fd, data, n);
    if (got > 0) offset += uint64_t(got);
    return got;
  }
  bool truncated() { return fail(makeError(Kind::Truncated, path, e::FileIncomplete)); }

  bool start(std::string_view password) {
    if (path.empty()) return fail(makeError(Kind::NotFound, path, e::BadFileName));
    if (!cipher.lib) return fail(makeError(Kind::Io, path, e::CryptoMissing));
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failOs(errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) return failOs(errno);
    if (!S_ISREG(st.st_mode)) return failOs(EISDIR);
    fileSize = uint64_t(st.st_size);

    ssize_t got = readFile(header, sizeof header);
    if (got < 0) return failOs(errno);
    if (size_t(got) < sizeof kMagic || std::memcmp(header, kMagic, sizeof kMagic) != 0)
      return fail(makeError(Kind::NotSaveFile, path, e::BadFileStructure));
    if (size_t(got) < sizeof header) return truncated();
    if (getU32(header + kCrcOffset) != uint32_t(crc32(0, header, kCrcOffset))) return damaged();
    version = getU16(header + 8);
    if (version < kPlainVersion || version > kCompactVersion || header[10] != kKdfPbkdf2Sha256 ||
        header[11] != kCipherAes256Gcm) {
      if (version > kCompactVersion) return fail(makeError(Kind::NewerVersion, path, e::NewerVersion));
      return fail(makeError(Kind::NotSaveFile, path, e::BadFileStructure));
    }
    uint32_t iterations = getU32(header + 12);
    chunkSize = getU32(header + 16);
    if (iterations < kMinIterations || iterations > kMaxIterations || chunkSize < kMinChunk ||
        chunkSize > kMaxChunk)
      return damaged();

    unsigned char check[kTagSize];
    if (!cipher.ctx || !deriveKey(*cipher.lib, password, header + 20, iterations, key) ||
        !keyCheckTag(cipher, key, header, check))
      return fail(makeError(Kind::Io, path, e::DriverError));
    if (cipher.lib->CRYPTO_memcmp(check, header + kKeyCheckOffset, kTagSize) != 0)
      return fail(makeError(Kind::WrongPassword, path, e::WrongPassword));

    const int windowBits = version == kPlainVersion ? MAX_WBITS : -MAX_WBITS;
    if (inflateInit2(&z, windowBits) != Z_OK) return fail(makeError(Kind::Io, path, e::DriverError));
    zReady = true;
    window.resize(kSaveChunkSize);
    return true;
  }

  // Reads, authenticates and decrypts the next chunk into z's input.
  bool loadChunk() {
    if (finalSeen) return damaged();  // the data claims more than the file holds
    unsigned char head[5];
    ssize_t got = readFile(head, sizeof head);
    if (got < 0) return failOs(errno);
    if (size_t(got) < sizeof head) return truncated();
    uint32_t size = getU32(head);
    uint8_t flags = head[4];
    if (size > chunkSize || (flags & ~kFinalFlag) != 0) return damaged();
    // Memory for a chunk only when the file holds it: a header may say
    // chunks of 16 MiB.
    if (uint64_t(size) + kTagSize > fileSize - std::min(fileSize, offset)) return truncated();
    if (chunk.size() < size + kTagSize) chunk.resize(size + kTagSize);
    got = readFile(chunk.data(), size + kTagSize);
    if (got < 0) return failOs(errno);
    if (size_t(got) < size + kTagSize) return truncated();
    unsigned char nonce[12];
    makeNonce(nonce, kNonceChunk, seq);
    if (!unseal(cipher, key, nonce, header, sizeof header, head + 4, 1, chunk.data(), size,
                chunk.data() + size))
      return damaged();
    ++seq;
    finalSeen = flags & kFinalFlag;
    z.next_in = chunk.data();
    z.avail_in = size;
    return true;
  }

  // Makes at least one inflated byte available; false at the end of the
  // deflate stream (error untouched) or on failure (error set).
  bool refill() {
    while (windowPos == windowLen) {
      if (streamEnded) return false;
      if (z.avail_in == 0 && !loadChunk()) return false;
      z.next_out = window.data();
      z.avail_out = uInt(window.size());
      int r = inflate(&z, Z_NO_FLUSH);
      if (r == Z_STREAM_END) streamEnded = true;
      else if (r != Z_OK && r != Z_BUF_ERROR) return damaged();
      windowPos = 0;
      windowLen = window.size() - z.avail_out;
    }
    return true;
  }

  // Takes exactly `size` bytes; running out of data is damage.
  bool take(void* data, size_t size) {
    auto p = static_cast<unsigned char*>(data);
    while (size > 0) {
      if (!refill()) return error ? false : damaged();
      size_t n = std::min(size, windowLen - windowPos);
      std::memcpy(p, window.data() + windowPos, n);
      windowPos += n;
      p += n;
      size -= n;
    }
    return true;
  }

  // Appends in window-sized steps, so a forged length costs no memory ahead
  // of the data that is really there.
  bool takeString(std::string& s, uint64_t size) {
    s.clear();
    while (size > 0) {
      if (!refill()) return error ? false : damaged();
      size_t n = size_t(std::min<uint64_t>(size, windowLen - windowPos));
      s.append(reinterpret_cast<const char*>(window.data() + windowPos), n);
      windowPos += n;
      size -= n;
    }
    return true;
  }

  // A LEB128 number of at most `limit`, in its shortest form. One beyond
  // the limit is damage as soon as its bytes say so, before anything is
  // allocated or inflated for it; so is a longer form than needed (a last
  // byte of 0, a tenth byte beyond 64 bits), which no writer writes.
  bool takeVarint(uint64_t& v, uint64_t limit) {
    v = 0;
    for (int shift = 0;; shift += 7) {
      unsigned char b;
      if (!take(&b, 1)) return false;
      const uint64_t bits = b & 0x7F;
      if (shift > 0 && b == 0) return damaged();
      if (shift == 63 ? bits > 1 : shift > 63) return damaged();
      v |= bits << shift;
      if (v > limit) return damaged();
      if (!(b & 0x80)) return true;
    }
  }

  // After the end marker: nothing may follow in the deflate stream, the
  // chunks or the file.
  bool verifyEnd() {
    if (refill() || error) return error ? false : damaged();
    if (z.avail_in != 0) return damaged();
    while (!finalSeen) {
      if (!loadChunk()) return false;
      if (z.avail_in != 0) return damaged();
    }
    unsigned char extra;
    ssize_t got = readFile(&extra, 1);
    if (got < 0) return failOs(errno);
    if (got != 0) return damaged();
    finished = true;
    ::close(fd);
    fd = -1;
    return true;
  }

  // A fixed part given as runs (see the header).
  bool takeRuns(std::string& fixed) {
    uint64_t size;
    if (!takeVarint(size, std::min(limits.fixed, kSaveMaxRunsBytes))) return false;
    fixed.resize(size_t(size));
    size_t at = 0;
    while (at < size) {
      uint64_t run;
      if (!takeVarint(run, kSaveMaxRunsBytes << 2 | 3)) return false;
      const size_t n = size_t(run >> 2);
      if (n == 0 || n > size - at) return damaged();
      switch (run & 3) {
        case kLiteralRun:
          if (!take(fixed.data() + at, n)) return false;
          break;
        case kZeroRun: std::memset(fixed.data() + at, 0, n); break;
        case kBlankRun: std::memset(fixed.data() + at, ' ', n); break;
        default: return damaged();
      }
      at += n;
    }
    return true;
  }

  bool readRecord(SaveRecordData& record);
};

SaveFileReader::SaveFileReader(std::unique_ptr<State> state) : s_(std::move(state)) {}
SaveFileReader::SaveFileReader(SaveFileReader&&) noexcept = default;
SaveFileReader& SaveFileReader::operator=(SaveFileReader&&) noexcept = default;
SaveFileReader::~SaveFileReader() = default;

SaveFileReader SaveFileReader::open(const std::string& path, std::string_view password,
                                    const SaveLimits& limits) {
  auto s = std::make_unique<State>();
  s->path = path;
  s->limits = limits;
  s->start(password);
  return SaveFileReader(std::move(s));
}

bool SaveFileReader::ok() const { return s_ && !s_->error; }
const SaveFileError& SaveFileReader::error() const { return s_ ? s_->error : closedError(); }
uint64_t SaveFileReader::recordsRead() const { return s_ ? s_->records : 0; }
uint64_t SaveFileReader::bytesRead() const { return s_ ? s_->offset : 0; }
uint64_t SaveFileReader::size() const { return s_ ? s_->fileSize : 0; }

bool SaveFileReader::next(SaveRecordData& record) {
  if (s_ && !s_->error && !s_->finished && s_->readRecord(record)) return true;
  // Whatever was taken of a record that did not complete is not handed out.
  record.fixed.clear();
  for (std::string& part : record.parts) part.clear();
  return false;
}

bool SaveFileReader::State::readRecord(SaveRecordData& record) {
  unsigned char tag;
  if (!take(&tag, 1)) return false;
  if (tag == kEndTag) {
    uint64_t count;
    if (!takeVarint(count, UINT64_MAX)) return false;
    if (count != records) return damaged();
    verifyEnd();
    return false;
  }
  uint64_t size;
  if (tag == kRunsTag && version == kCompactVersion) {
    if (!takeRuns(record.fixed)) return false;
  } else if (tag == kRecordTag) {
    if (!takeVarint(size, limits.fixed) || !takeString(record.fixed, size)) return false;
  } else {
    return damaged();
  }
  unsigned char maskBytes[2];
  if (!take(maskBytes, 2)) return false;
  uint16_t mask = getU16(maskBytes);
  if (mask >> kSaveParts) return damaged();
  for (int i = 0; i < kSaveParts; ++i) {
    if (!(mask & (1u << i))) {
      record.parts[i].clear();
      continue;
    }
    if (!takeVarint(size, limits.parts[size_t(i)])) return false;
    if (size == 0) return damaged();
    if (!takeString(record.parts[i], size)) return false;
  }
  ++records;
  return true;
}
