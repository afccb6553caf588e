#pragma once
// The Save container: the file of backups (.tlv) and document exchange
// (.nkl). A file of records read and written in file order; each record is
// its fixed part (bytes, serialised by the caller) and up to twelve variable
// parts of any bytes. The container knows nothing of the record's fields.
//
// File layout (integers little-endian):
//
//   header, 56 bytes, in clear
//     0   8  magic 89 'W' 'S' 'V' 0D 0A 1A 0A
//     8   2  format version, 1 or 2 (below)
//     10  1  key derivation: 1 = PBKDF2-HMAC-SHA256
//     11  1  cipher: 1 = AES-256-GCM
//     12  4  PBKDF2 iterations (written: kSaveIterations)
//     16  4  chunk size: most payload bytes in one chunk (written: 64 KiB)
//     20  16 salt, random per file
//     36  16 key check: the GCM tag of no data under nonce 00000001 ‖ 0⁸
//            with bytes 0..35 as associated data
//     52  4  CRC-32 of bytes 0..51
//   chunks, until one is marked final, then the end of the file
//     0   4  payload length L (≤ chunk size)
//     4   1  flags: 1 = final chunk, every other bit 0
//     5   L  payload, AES-256-GCM encrypted
//     5+L 16 GCM tag
//
// The key is PBKDF2-HMAC-SHA256(password, salt, iterations) → 32 bytes. The
// chunk with sequence number n (0, 1, …) is encrypted under nonce
// 00000000 ‖ n (8 bytes big-endian) with associated data = the 56 header bytes
// ‖ its flags byte. So a chunk moved, dropped, repeated or taken from another
// file fails its tag, a flipped final flag fails its tag, and a file that
// ends before a final chunk is known to be cut short. The CRC tells a damaged
// header from a wrong password: with the CRC intact, a failing key check
// means the key is wrong.
//
// Concatenated payloads are one deflate stream of
//   record:  01, varint fixed length, fixed bytes,
//            u16 mask of the non-empty parts (bit i = part i),
//            for each of them in order: varint length, bytes
//   end:     00, varint number of records
// then nothing. Varints are LEB128 in their shortest form. A part or fixed
// part is at most as long as the caller's SaveLimits say.
//
// Version 1 wraps the stream in zlib's header and checksum. Version 2 (the
// compact format) is a raw deflate stream, as the chunks' tags already prove
// every byte, and writes a fixed part of at most kSaveMaxRunsBytes as
//   record:  02, varint fixed length, runs until that many bytes are given,
//            then the mask and parts as above;
//   run:     varint (n << 2 | kind): kind 0 the n bytes that follow,
//            1 n zero bytes, 2 n blanks (n ≥ 1)
// A table record carried in the generic fixed part is mostly blanks and
// zeros: taken out before deflate sees them, a backup is written several
// times faster. The exchange files stay in version 1, which every copy of
// the program reads.
//
// Memory stays flat however long the file: the writer holds a few blocks of
// the stream and one chunk; the reader holds one chunk and one inflate window
// besides the record it hands out. A reader never allocates or inflates for
// what a file only claims: a length beyond the caller's limits, or longer
// than its shortest form, is damage found as it is read; a chunk is read
// into memory only when the file holds it; a part grows as its bytes are
// inflated, a window at a time. So reading any file costs at most the data
// it really holds, up to the limits of one record, plus a fixed margin.
//
// kSaveIterations = 100000 keeps an open at about 25 ms on a current desktop
// (under 0.1 s on a slow one). The owner password is built into the program,
// so the count is there to make each file's key cost something, not to
// protect a weak secret.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/store/store_status.h"

constexpr int kSaveParts = 12;
constexpr uint32_t kSaveIterations = 100000;
constexpr uint32_t kSaveChunkSize = 64 * 1024;
constexpr size_t kSaveHeaderSize = 56;
constexpr size_t kSaveChunkOverhead = 5 + 16;  // length and flags, tag
constexpr uint64_t kSaveMaxRunsBytes = 64 * 1024;
// What a part may hold where the caller says no less: a generic bound, far
// above any record of the program's, far below what would hurt.
constexpr uint64_t kSaveDefaultPartBytes = 16 << 20;

// The most bytes each part of a record may hold, as the caller's record
// declares them. A reader refuses a file that claims more as damaged; a
// writer refuses to write more (TooLarge).
struct SaveLimits {
  uint64_t fixed = kSaveDefaultPartBytes;
  std::array<uint64_t, kSaveParts> parts = [] {
    std::array<uint64_t, kSaveParts> p;
    p.fill(kSaveDefaultPartBytes);
    return p;
  }();
};

// What a writer writes: version 1 (Plain) or version 2 (Compact). Readers
// take both.
enum class SaveFormat { Plain, Compact };

struct SaveRecordData {
  std::string fixed;                          // the record's fixed part
  std::array<std::string, kSaveParts> parts;  // long texts and blobs; empty = absent

  friend bool operator==(const SaveRecordData&, const SaveRecordData&) = default;
};

// Why a Save file could not be used. The caller reports it as the open
// failure of the file: %File = `file`, %ErrorText = `text`.
struct SaveFileError {
  enum class Kind {
    None,
    NotFound,      // reading a file that does not exist
    Locked,        // another writer holds the name
    AccessDenied,  // the system refused (permissions, read-only disk)
    NoSpace,
    Io,            // any other system failure
    NotSaveFile,   // not our format at all
    NewerVersion,  // our format, written by a later version
    WrongPassword,
    Damaged,    // a byte changed, a chunk moved or repeated, trailing bytes
    Truncated,  // the file ends before its final chunk
    TooLarge,   // writing a part beyond its SaveLimits
    Misuse,     // a call on a closed, failed or committed file
    Refused,    // a record held a value its reader would refuse (`text` names it): not written
    Unread,     // a record to be written could not be read from its table (told as the table's): not written
  };

  Kind kind = Kind::None;
  std::string file;  // the name as the caller gave it
  std::string text;  // the runtime's text of the error code
  int osError = 0;   // errno behind Io, AccessDenied, NoSpace, NotFound
  int code = 0;      // the runtime's error code (store_status.h)

  explicit operator bool() const { return kind != Kind::None; }
};

// Writes a new Save file. create() takes the name for writing and starts a
// temporary file beside the target; commit() completes it, makes it durable
// and puts it in the target's place. Until then readers see the previous
// file (or none). A writer destroyed or failed before commit() removes its
// temporary file and leaves the target as it was.
//
// While a writer exists, the name is locked: a second create() of the same
// name, from this or any process, fails with Kind::Locked. Readers are not
// locked out. A writer that takes the name removes the temporary files that
// earlier writers of it left when they were killed mid-write.
//
// The key is derived, and the stream compressed, sealed and written, on a
// thread of the writer's own beside the caller's, which makes the records: a
// failure there (a full disk) shows at a later write() or at commit().
//
// Not thread-safe: one writer is used by one thread.
class SaveFileWriter {
 public:
  static SaveFileWriter create(const std::string& path, std::string_view password,
                               SaveFormat format = SaveFormat::Plain, const SaveLimits& limits = {});

  SaveFileWriter(SaveFileWriter&&) noexcept;
  SaveFileWriter& operator=(SaveFileWriter&&) noexcept;
  ~SaveFileWriter();

  // false once anything failed; error() says what. The first failure sticks:
  // later writes and commit() fail at once.
  bool ok() const;
  const SaveFileError& error() const;

  bool write(const SaveRecordData& record);
  bool commit();
  uint64_t recordsWritten() const;

 private:
  struct State;
  explicit SaveFileWriter(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};

// Reads a Save file in file order.
//
//   SaveFileReader r = SaveFileReader::open(name, password);
//   SaveRecordData rec;
//   while (r.next(rec)) use(rec);
//   if (!r.ok()) report(r.error());    // the file is bad: undo what use() did
//
// open() checks the header and the password. next() hands out a record only
// when every byte of it came from chunks whose tags were verified, so no
// record is ever made of forged or damaged bytes. A file damaged further on
// is found only when the reader gets there: the records handed out before
// are genuine, but the file is still bad, and next() returns false with ok()
// false. next() returns false with ok() true only after the whole file is
// verified: final chunk, end of the deflate stream, record count, no trailing
// bytes. A caller that must have all or nothing (a restore) applies the
// records in a transaction and commits only when ok() holds after the end.
//
// Not thread-safe: one reader is used by one thread.
class SaveFileReader {
 public:
  static SaveFileReader open(const std::string& path, std::string_view password,
                             const SaveLimits& limits = {});

  SaveFileReader(SaveFileReader&&) noexcept;
  SaveFileReader& operator=(SaveFileReader&&) noexcept;
  ~SaveFileReader();

  bool ok() const;
  const SaveFileError& error() const;

  bool next(SaveRecordData& record);
  uint64_t recordsRead() const;
  // How far the reading has come: bytes of the file read of its size.
  uint64_t bytesRead() const;
  uint64_t size() const;

 private:
  struct State;
  explicit SaveFileReader(std::unique_ptr<State> state);
  std::unique_ptr<State> s_;
};
