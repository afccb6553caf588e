#include "platform/crypto/crypto.h"
#include "platform/store/save_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>
#include <openssl/evp.h>
#include <zlib.h>

#include "tests/support/file_size_limit.h"
#include "tests/support/forged_save_file.h"
#include "tests/support/memory_growth.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;
using Kind = SaveFileError::Kind;

namespace {

const std::string kPassword = "Kelvorun73";
constexpr size_t kFixedSize = 4871;

std::string randomBytes(std::mt19937& rng, size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = char(rng());
  return s;
}

// Records that do not compress, so that a few hundred fill several chunks.
std::vector<SaveRecordData> noisyRecords(int count, unsigned seed = 1) {
  std::mt19937 rng(seed);
  std::vector<SaveRecordData> records(count);
  for (int i = 0; i < count; ++i) {
    records[i].fixed = randomBytes(rng, kFixedSize);
    if (i % 3 == 0) records[i].parts[i % kSaveParts] = randomBytes(rng, 1 + rng() % 3000);
  }
  return records;
}

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

uint32_t u32At(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}

void setU32At(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
}

// Rewrites the header's CRC, as a forger who knows the format would.
void resealHeaderCrc(std::string& b) {
  setU32At(b, 52, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.data()), 52)));
}

struct Chunk {
  size_t offset, size;  // the whole frame: length, flags, payload, tag
};

std::vector<Chunk> chunksOf(const std::string& b) {
  std::vector<Chunk> chunks;
  for (size_t at = kSaveHeaderSize; at + 5 <= b.size();) {
    size_t size = kSaveChunkOverhead + u32At(b, at);
    chunks.push_back({at, size});
    at += size;
  }
  return chunks;
}

struct ReadResult {
  std::vector<SaveRecordData> records;
  SaveFileError error;
  bool ok = false;
};

ReadResult readAll(const fs::path& path, const std::string& password = kPassword) {
  ReadResult r;
  SaveFileReader reader = SaveFileReader::open(path.string(), password);
  SaveRecordData rec;
  while (reader.next(rec)) r.records.push_back(rec);
  EXPECT_EQ(reader.next(rec), false) << "a finished reader stays finished";
  if (!reader.ok()) {
    EXPECT_EQ(rec, SaveRecordData{}) << "a failing next() hands nothing out";
  }
  r.ok = reader.ok();
  r.error = reader.error();
  return r;
}

class SaveFile : public testing::Test {
 protected:
  fs::path file(const std::string& name = "backup.tlv") const { return dir_ / name; }

  static void write(const fs::path& path, const std::vector<SaveRecordData>& records,
                    const std::string& password = kPassword, SaveFormat format = SaveFormat::Plain) {
    SaveFileWriter w = SaveFileWriter::create(path.string(), password, format);
    ASSERT_TRUE(w.ok()) << w.error().text;
    for (const auto& r : records) ASSERT_TRUE(w.write(r)) << w.error().text;
    ASSERT_TRUE(w.commit()) << w.error().text;
  }

  // Names in the folder besides the ones given: leftovers of a writer.
  std::vector<std::string> strayFiles(std::initializer_list<std::string> expected) const {
    std::vector<std::string> stray;
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) stray.push_back(name);
    }
    return stray;
  }

  ScratchFolder scratch_{"save-file-test"};
  const fs::path& dir_ = scratch_.path();
};

// ---- round trips -----------------------------------------------------------

// Both formats a writer writes.
class SaveFileFormats : public SaveFile, public testing::WithParamInterface<SaveFormat> {
 protected:
  void write(const fs::path& path, const std::vector<SaveRecordData>& records) {
    SaveFile::write(path, records, kPassword, GetParam());
  }
};

INSTANTIATE_TEST_SUITE_P(Formats, SaveFileFormats, testing::Values(SaveFormat::Plain, SaveFormat::Compact),
                         [](const auto& info) {
                           return info.param == SaveFormat::Plain ? "Plain" : "Compact";
                         });

TEST_P(SaveFileFormats, KeepsLongTextsBlobsAndEmptyRecords) {
  SaveRecordData full;
  for (size_t i = 0; i < kFixedSize; ++i) full.fixed += char(i % 256);
  std::string memo;
  for (int i = 0; i < 5000; ++i) memo += i % 2 ? "ж" : "Ё";  // 5000 characters, UTF-8
  full.parts[4] = memo;
  full.parts[5] = std::string(5000, '\xC6');  // 5000 characters, cp1251
  full.parts[0] = "Примечание";
  for (int i = 0; i < 3 * 256; ++i) full.parts[6] += char(i % 256);  // every byte value
  full.parts[11] = std::string(1, '\0');
  SaveRecordData empty;
  empty.fixed = std::string(kFixedSize, ' ');  // a cleared record
  SaveRecordData nothing;                      // not even a fixed part

  write(file(), {full, empty, nothing, full});
  ReadResult r = readAll(file());
  ASSERT_TRUE(r.ok) << r.error.text;
  ASSERT_EQ(r.records.size(), 4u);
  EXPECT_EQ(r.records[0], full);
  EXPECT_EQ(r.records[1], empty);
  EXPECT_EQ(r.records[2], nothing);
  EXPECT_EQ(r.records[3], full);  // the reused buffer does not leak parts between records
  EXPECT_EQ(r.records[0].parts[4].size(), 10000u);
}

TEST_P(SaveFileFormats, RecordsAndPartsCrossChunkBoundaries) {
  std::vector<SaveRecordData> records = noisyRecords(300);
  std::mt19937 rng(7);
  records[150].parts[7] = randomBytes(rng, 5 * kSaveChunkSize + 17);  // longer than a chunk
  write(file(), records);

  EXPECT_GE(chunksOf(readBytes(file())).size(), 25u);
  ReadResult r = readAll(file());
  ASSERT_TRUE(r.ok) << r.error.text;
  ASSERT_EQ(r.records.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(r.records[i], records[i]) << i;
}

TEST_P(SaveFileFormats, EmptyFileIsValid) {
  write(file(), {});
  std::string bytes = readBytes(file());
  EXPECT_EQ(chunksOf(bytes).size(), 1u);
  ReadResult r = readAll(file());
  EXPECT_TRUE(r.ok) << r.error.text;
  EXPECT_TRUE(r.records.empty());
}

// Table records carried in the generic fixed part: blank-padded texts and
// zeros, in runs of every length, at either end or filling it all; the
// compact format gives each back byte for byte.
TEST_P(SaveFileFormats, KeepsRunsOfBlanksAndZeros) {
  std::mt19937 rng(5);
  std::vector<SaveRecordData> records;
  auto record = [&](std::string fixed) {
    SaveRecordData r;
    r.fixed = std::move(fixed);
    records.push_back(std::move(r));
  };
  record(std::string(kFixedSize, ' '));
  record(std::string(kFixedSize, '\0'));
  record(std::string(1, '\x16') + std::string(8, '\0') + "\x01" + std::string(300, ' ') + "Гвозди" +
         std::string(4538, ' ') + std::string(3, '\0') + "  x" + std::string(5, ' '));
  record("   \0\0\0 \0 \0\0\0\0 ");                 // runs just below and at the shortest taken out
  record(std::string(kSaveMaxRunsBytes + 1, ' '));  // beyond what a reader expands
  for (int i = 0; i < 200; ++i) {
    std::string fixed;
    while (fixed.size() < kFixedSize) {
      const size_t n = 1 + rng() % 24;
      switch (rng() % 3) {
        case 0: fixed += std::string(n, ' '); break;
        case 1: fixed += std::string(n, '\0'); break;
        default: fixed += randomBytes(rng, n);
      }
    }
    record(fixed);
  }
  ASSERT_EQ(records[2].fixed.size(), kFixedSize);
  write(file(), records);
  ReadResult r = readAll(file());
  ASSERT_TRUE(r.ok) << r.error.text;
  ASSERT_EQ(r.records.size(), records.size());
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(r.records[i], records[i]) << i;
}

TEST_F(SaveFile, EachFileHasItsOwnSaltAndCiphertext) {
  std::vector<SaveRecordData> records = noisyRecords(3);
  write(file("a.nkl"), records);
  write(file("b.nkl"), records);
  std::string a = readBytes(file("a.nkl")), b = readBytes(file("b.nkl"));
  EXPECT_NE(a.substr(20, 16), b.substr(20, 16));
  EXPECT_NE(a.substr(kSaveHeaderSize), b.substr(kSaveHeaderSize));
  EXPECT_EQ(a.find(records[0].fixed.substr(0, 32)), std::string::npos) << "data in clear";
}

// ---- the format other copies of the program rely on -------------------------

// Decrypts and inflates a file by its documented layout alone.
std::string decodeByLayout(const std::string& b, const std::string& password) {
  auto u = [&](size_t at) { return reinterpret_cast<const unsigned char*>(b.data() + at); };
  unsigned char key[32];
  EXPECT_EQ(PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), u(20), 16, int(u32At(b, 12)),
                              EVP_sha256(), 32, key),
            1);
  std::string compressed;
  std::vector<Chunk> chunks = chunksOf(b);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  for (size_t n = 0; n < chunks.size(); ++n) {
    size_t at = chunks[n].offset, size = u32At(b, at);
    EXPECT_EQ(b[at + 4], n + 1 == chunks.size() ? 1 : 0) << "only the last chunk is final";
    unsigned char nonce[12] = {};
    for (int i = 0; i < 8; ++i) nonce[4 + i] = uint8_t(uint64_t(n) >> (56 - 8 * i));
    std::string plain(size + 16, '\0');
    int len = 0;
    auto out = reinterpret_cast<unsigned char*>(plain.data());
    bool opened = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
                  EVP_DecryptUpdate(ctx, nullptr, &len, u(0), int(kSaveHeaderSize)) == 1 &&
                  EVP_DecryptUpdate(ctx, nullptr, &len, u(at + 4), 1) == 1 &&
                  EVP_DecryptUpdate(ctx, out, &len, u(at + 5), int(size)) == 1 &&
                  EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16,
                                      const_cast<unsigned char*>(u(at + 5 + size))) == 1 &&
                  EVP_DecryptFinal_ex(ctx, out + size, &len) == 1;
    EXPECT_TRUE(opened) << "chunk " << n;
    compressed += plain.substr(0, size);
  }
  EVP_CIPHER_CTX_free(ctx);
  EXPECT_EQ(chunks.back().offset + chunks.back().size, b.size());

  // Version 1 is a zlib stream, version 2 raw deflate.
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, b[8] == 1 ? MAX_WBITS : -MAX_WBITS), Z_OK);
  std::string stream(1 << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(compressed.data());
  z.avail_in = uInt(compressed.size());
  z.next_out = reinterpret_cast<Bytef*>(stream.data());
  z.avail_out = uInt(stream.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  stream.resize(stream.size() - z.avail_out);
  inflateEnd(&z);
  return stream;
}

// A file of the documented layout around a stream of records, in one chunk,
// as someone who knows the format and the password could make it.
std::string encodeByLayout(const std::string& stream, uint16_t version,
                           const std::string& password = kPassword) {
  std::string b(kSaveHeaderSize, '\0');
  b.replace(0, 8, "\x89WSV\r\n\x1a\n", 8);
  b[8] = char(version);
  b[10] = b[11] = 1;
  setU32At(b, 12, 1000);
  setU32At(b, 16, kSaveChunkSize);
  for (int i = 20; i < 36; ++i) b[i] = char(i * 37);
  auto u = [](std::string& s, size_t at = 0) { return reinterpret_cast<unsigned char*>(s.data() + at); };
  unsigned char key[32];
  EXPECT_EQ(
      PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), u(b, 20), 16, 1000, EVP_sha256(), 32, key), 1);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  // The GCM tag of `data` under the nonce of `kind` and `seq`, `ad` as
  // associated data; `data` encrypted in place.
  auto seal = [&](uint32_t kind, uint64_t seq, const std::string& ad, std::string& data) {
    unsigned char nonce[12] = {};
    for (int i = 0; i < 4; ++i) nonce[i] = uint8_t(kind >> (24 - 8 * i));
    for (int i = 0; i < 8; ++i) nonce[4 + i] = uint8_t(seq >> (56 - 8 * i));
    std::string tag(16, '\0');
    std::string adCopy = ad;
    int len = 0;
    EXPECT_TRUE(EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce) == 1 &&
                EVP_EncryptUpdate(ctx, nullptr, &len, u(adCopy), int(adCopy.size())) == 1 &&
                (data.empty() || EVP_EncryptUpdate(ctx, u(data), &len, u(data), int(data.size())) == 1) &&
                EVP_EncryptFinal_ex(ctx, u(tag), &len) == 1 &&
                EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, u(tag)) == 1);
    return tag;
  };
  std::string none;
  b.replace(36, 16, seal(1, 0, b.substr(0, 36), none));
  resealHeaderCrc(b);

  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 1, Z_DEFLATED, version == 1 ? MAX_WBITS : -MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
            Z_OK);
  std::string in = stream, payload(deflateBound(&z, uLong(in.size())), '\0');
  z.next_in = u(in);
  z.avail_in = uInt(in.size());
  z.next_out = u(payload);
  z.avail_out = uInt(payload.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  payload.resize(payload.size() - z.avail_out);
  deflateEnd(&z);
  EVP_CIPHER_CTX_free(ctx);

  std::string frame(4, '\0');
  setU32At(frame, 0, uint32_t(payload.size()));
  frame += '\x01';  // final
  ctx = EVP_CIPHER_CTX_new();
  std::string tag = seal(0, 0, b + "\x01", payload);
  EVP_CIPHER_CTX_free(ctx);
  return b + frame + payload + tag;
}

TEST_F(SaveFile, FileFollowsItsDocumentedLayout) {
  std::vector<SaveRecordData> records = noisyRecords(30);  // a few chunks
  records[1].fixed = "AB";
  records[1].parts = {};
  records[1].parts[2] = std::string(300, 'x');
  records[1].parts[9] = "z";
  write(file(), records);
  const std::string b = readBytes(file());

  EXPECT_EQ(b.substr(0, 8), std::string("\x89WSV\r\n\x1a\n", 8));
  EXPECT_EQ(b.substr(8, 4), std::string("\x01\x00\x01\x01", 4));
  EXPECT_EQ(u32At(b, 12), kSaveIterations);
  EXPECT_EQ(u32At(b, 16), kSaveChunkSize);
  EXPECT_EQ(u32At(b, 52), uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.data()), 52)));
  ASSERT_GE(chunksOf(b).size(), 3u);

  const std::string stream = decodeByLayout(b, kPassword);
  // The second record: tag, fixed length and bytes, part mask, parts 2 and 9.
  const std::string second = std::string(
                                 "\x01\x02"
                                 "AB"
                                 "\x04\x02"
                                 "\xAC\x02",
                                 8) +
                             std::string(300, 'x') + "\x01z";
  EXPECT_NE(stream.find(second), std::string::npos);
  EXPECT_EQ(stream.substr(stream.size() - 2), std::string("\x00\x1E", 2)) << "end, 30 records";
}

// Version 2: a raw deflate stream, a fixed part given as runs.
TEST_F(SaveFile, CompactFileFollowsItsDocumentedLayout) {
  SaveRecordData small, large;
  small.fixed = std::string("AB") + std::string(10, ' ') + std::string(6, '\0') + "C  ";
  small.parts[3] = "z";
  large.fixed = std::string(kSaveMaxRunsBytes + 1, ' ');
  write(file(), {small, large}, kPassword, SaveFormat::Compact);
  const std::string b = readBytes(file());
  EXPECT_EQ(b.substr(8, 4), std::string("\x02\x00\x01\x01", 4));

  const std::string stream = decodeByLayout(b, kPassword);
  // Tag, fixed length 21, then "AB", ten blanks, six zeros and "C  " (two
  // blanks are no run worth taking out); the mask and part 3.
  const std::string first = std::string(
      "\x02\x15"
      "\x08"
      "AB"
      "\x2A"
      "\x19"
      "\x0C"
      "C  "
      "\x08\x00"
      "\x01z",
      15);
  EXPECT_EQ(stream.substr(0, first.size()), first);
  // A fixed part longer than a reader expands is given as it is.
  EXPECT_EQ(stream.substr(first.size(), 4), std::string("\x01\x81\x80\x04", 4));
  EXPECT_EQ(stream.substr(stream.size() - 2), std::string("\x00\x02", 2)) << "end, 2 records";
  EXPECT_EQ(stream.size(), first.size() + 4 + kSaveMaxRunsBytes + 1 + 2 + 2);
}

// A forged stream of runs is refused whole: no run writes past its record,
// and no record costs memory beyond what a reader expands.
TEST_F(SaveFile, ForgedRunsAreRefused) {
  struct Case {
    const char* what;
    std::string stream;
    uint16_t version = 2;
  };
  const std::string end = std::string("\x00\x01", 2), mask = std::string(2, '\0');
  auto runs = [](const char* bytes, size_t n) { return std::string(bytes, n); };
  const Case good{"four zeros", runs("\x02\x04\x11", 3) + mask + end};
  writeBytes(file(), encodeByLayout(good.stream, good.version));
  ReadResult r = readAll(file());
  ASSERT_TRUE(r.ok) << r.error.text;
  ASSERT_EQ(r.records.size(), 1u);
  EXPECT_EQ(r.records[0].fixed, std::string(4, '\0'));

  for (const Case& c : {
           Case{"a run past the fixed part", runs("\x02\x04\x19", 3) + mask + end},
           Case{"a literal past the fixed part", runs("\x02\x02\x0C"
                                                      "ABC",
                                                      6) +
                                                     mask + end},
           Case{"an unknown kind of run", runs("\x02\x04\x13", 3) + mask + end},
           Case{"an empty run", runs("\x02\x04\x01\x11", 4) + mask + end},
           Case{"a fixed part beyond what runs may give", runs("\x02\x81\x80\x04\x12", 5) + mask + end},
           Case{"a literal cut short by the end of the stream", runs("\x02\x08\x20"
                                                                     "AB",
                                                                     5)},
           Case{"runs in a first version file", good.stream, 1},
       }) {
    SCOPED_TRACE(c.what);
    writeBytes(file(), encodeByLayout(c.stream, c.version));
    ReadResult bad = readAll(file());
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error.kind, Kind::Damaged);
    EXPECT_TRUE(bad.records.empty());
  }
}

// A file written by the first version of the format stays readable.
TEST(SaveFileFixture, FirstVersionFileStillReads) {
  ReadResult r = readAll(std::string(WORK_FIXTURES) + "/save/v1.nkl");
  ASSERT_TRUE(r.ok) << r.error.text;
  ASSERT_EQ(r.records.size(), 3u);
  EXPECT_EQ(r.records[0].fixed, std::string(kFixedSize, ' ').replace(0, 6, "\x01\x02\x03\x04\xC0\xFF", 6));
  EXPECT_EQ(r.records[0].parts[4], "Договор поставки № 17");
  EXPECT_EQ(r.records[1], SaveRecordData{});
  std::string bytes;
  for (int i = 0; i < 512; ++i) bytes += char(i % 256);
  EXPECT_EQ(r.records[2].parts[11], bytes);
  EXPECT_EQ(r.records[2].fixed, "\xCF\xF0\xE8\xEC\xE5\xF0");  // cp1251
}

// ---- refusals --------------------------------------------------------------

struct Damage {
  const char* name;
  std::function<void(std::string&)> apply;
  Kind kind;
};
std::ostream& operator<<(std::ostream& os, const Damage& d) { return os << d.name; }

std::string frame(const std::string& b, size_t index) {
  Chunk c = chunksOf(b).at(index);
  return b.substr(c.offset, c.size);
}

const Damage kDamages[] = {
    {"magic", [](std::string& b) { b[1] ^= 1; }, Kind::NotSaveFile},
    {"version", [](std::string& b) { b[8] ^= 1; }, Kind::Damaged},
    {"later_version",
     [](std::string& b) {
       b[8] = 3;
       resealHeaderCrc(b);
     },
     Kind::NewerVersion},
    {"iterations", [](std::string& b) { b[13] ^= 1; }, Kind::Damaged},
    {"endless_iterations",
     [](std::string& b) {
       setU32At(b, 12, 0xFFFFFFFF);
       resealHeaderCrc(b);
     },
     Kind::Damaged},
    {"salt", [](std::string& b) { b[25] ^= 0x40; }, Kind::Damaged},
    {"salt_with_crc",
     [](std::string& b) {
       b[25] ^= 0x40;
       resealHeaderCrc(b);
     },
     Kind::WrongPassword},
    {"key_check", [](std::string& b) { b[40] ^= 1; }, Kind::Damaged},
    {"header_crc", [](std::string& b) { b[53] ^= 1; }, Kind::Damaged},
    {"first_chunk_payload", [](std::string& b) { b[kSaveHeaderSize + 100] ^= 1; }, Kind::Damaged},
    {"middle_chunk_payload", [](std::string& b) { b[chunksOf(b)[5].offset + 9] ^= 0x80; }, Kind::Damaged},
    {"middle_chunk_tag",
     [](std::string& b) {
       Chunk c = chunksOf(b)[5];
       b[c.offset + c.size - 1] ^= 1;
     },
     Kind::Damaged},
    {"last_chunk_tag", [](std::string& b) { b.back() ^= 1; }, Kind::Damaged},
    {"middle_chunk_marked_final", [](std::string& b) { b[chunksOf(b)[5].offset + 4] = 1; }, Kind::Damaged},
    {"last_chunk_not_final", [](std::string& b) { b[chunksOf(b).back().offset + 4] = 0; }, Kind::Damaged},
    {"chunk_length", [](std::string& b) { b[chunksOf(b)[3].offset] ^= 4; }, Kind::Damaged},
    {"cut_in_header", [](std::string& b) { b.resize(30); }, Kind::Truncated},
    {"cut_after_header", [](std::string& b) { b.resize(kSaveHeaderSize); }, Kind::Truncated},
    {"cut_in_chunk", [](std::string& b) { b.resize(chunksOf(b)[4].offset + 1000); }, Kind::Truncated},
    {"cut_in_chunk_head", [](std::string& b) { b.resize(chunksOf(b)[4].offset + 3); }, Kind::Truncated},
    {"last_chunk_dropped", [](std::string& b) { b.resize(chunksOf(b).back().offset); }, Kind::Truncated},
    {"last_byte_dropped", [](std::string& b) { b.pop_back(); }, Kind::Truncated},
    {"chunks_swapped",
     [](std::string& b) {
       std::string c2 = frame(b, 2), c3 = frame(b, 3);
       Chunk at = chunksOf(b)[2];
       b.replace(at.offset, c2.size() + c3.size(), c3 + c2);
     },
     Kind::Damaged},
    {"chunk_repeated",
     [](std::string& b) {
       Chunk c = chunksOf(b)[2];
       b.insert(c.offset, frame(b, 2));
     },
     Kind::Damaged},
    {"chunk_dropped",
     [](std::string& b) {
       Chunk c = chunksOf(b)[2];
       b.erase(c.offset, c.size);
     },
     Kind::Damaged},
    {"final_chunk_repeated", [](std::string& b) { b += frame(b, chunksOf(b).size() - 1); }, Kind::Damaged},
    {"byte_appended", [](std::string& b) { b += '\0'; }, Kind::Damaged},
    {"empty_file", [](std::string& b) { b.clear(); }, Kind::NotSaveFile},
    {"text_file", [](std::string& b) { b = "Это не файл обмена\n"; }, Kind::NotSaveFile},
};

class SaveFileDamage : public SaveFile, public testing::WithParamInterface<Damage> {};

// Whatever the damage, the file is refused, the error names the file, and
// every record handed out before the refusal is one that was written.
TEST_P(SaveFileDamage, IsRefused) {
  std::vector<SaveRecordData> records = noisyRecords(200);
  write(file(), records);
  std::string bytes = readBytes(file());
  ASSERT_GE(chunksOf(bytes).size(), 8u);
  GetParam().apply(bytes);
  writeBytes(file(), bytes);

  ReadResult r = readAll(file());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error.kind, GetParam().kind) << r.error.text;
  EXPECT_EQ(r.error.file, file().string());
  EXPECT_FALSE(r.error.text.empty());
  ASSERT_LE(r.records.size(), records.size());
  for (size_t i = 0; i < r.records.size(); ++i) EXPECT_EQ(r.records[i], records[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Refused, SaveFileDamage, testing::ValuesIn(kDamages));

TEST_F(SaveFile, AnyFlippedByteIsRefused) {
  write(file(), noisyRecords(40));
  const std::string good = readBytes(file());
  for (size_t at = 0; at < good.size(); at += good.size() / 37 + 1) {
    std::string bad = good;
    bad[at] ^= 0x10;
    writeBytes(file(), bad);
    EXPECT_FALSE(readAll(file()).ok) << "flip at " << at;
  }
}

TEST_F(SaveFile, WrongPasswordIsRefused) {
  write(file(), noisyRecords(2), "другой пароль");
  for (std::string password : {kPassword, std::string(), std::string("kelvorun73")}) {
    SaveFileReader r = SaveFileReader::open(file().string(), password);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, Kind::WrongPassword);
    EXPECT_EQ(r.error().code, error_code::WrongPassword);
    EXPECT_EQ(r.error().file, file().string());
  }
  EXPECT_TRUE(readAll(file(), "другой пароль").ok);
}

TEST_F(SaveFile, MissingFileIsAnErrorNotANewFile) {
  SaveFileReader r = SaveFileReader::open(file("нет.nkl").string(), kPassword);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.error().kind, Kind::NotFound);
  EXPECT_EQ(r.error().code, error_code::FileNotFound);
  EXPECT_EQ(r.error().file, file("нет.nkl").string());
  EXPECT_FALSE(fs::exists(file("нет.nkl")));
  SaveRecordData rec;
  EXPECT_FALSE(r.next(rec));
}

// ---- writing safely --------------------------------------------------------

TEST_F(SaveFile, AbandonedWriteLeavesEarlierFile) {
  std::vector<SaveRecordData> earlier = noisyRecords(5, 1);
  write(file(), earlier);
  {
    SaveFileWriter w = SaveFileWriter::create(file().string(), kPassword);
    ASSERT_TRUE(w.ok());
    for (const auto& r : noisyRecords(100, 2)) ASSERT_TRUE(w.write(r));
    EXPECT_EQ(strayFiles({"backup.tlv"}).size(), 2u) << "the temporary and the lock file";
  }  // dropped without commit
  ReadResult r = readAll(file());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.records, earlier);
  EXPECT_TRUE(strayFiles({"backup.tlv"}).empty());
}

// The encryption library is loaded at its first use: on a machine without
// it a backup or an exchange file is neither written nor read, the file
// already there stays whole, and the error names the library.
TEST_F(SaveFile, WithoutTheEncryptionLibraryNothingIsWrittenOrRead) {
  std::vector<SaveRecordData> earlier = noisyRecords(5, 1);
  write(file(), earlier);
  crypto::setLibraryFileForTests("libcrypto-not-installed.so.3");
  SaveFileWriter w = SaveFileWriter::create(file().string(), kPassword);
  SaveFileReader r = SaveFileReader::open(file().string(), kPassword);
  crypto::setLibraryFileForTests("");
  for (const SaveFileError& e : {w.error(), r.error()}) {
    EXPECT_EQ(e.code, error_code::CryptoMissing);
    EXPECT_EQ(e.file, file().string());
  }
  EXPECT_FALSE(w.write(earlier[0]));
  EXPECT_FALSE(w.commit());
  SaveRecordData rec;
  EXPECT_FALSE(r.next(rec));
  EXPECT_TRUE(strayFiles({"backup.tlv"}).empty());
  ReadResult again = readAll(file());
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(again.records, earlier);
}

TEST_F(SaveFile, AbandonedFirstWriteLeavesNoFile) {
  {
    SaveFileWriter w = SaveFileWriter::create(file().string(), kPassword);
    ASSERT_TRUE(w.write(noisyRecords(1)[0]));
  }
  EXPECT_TRUE(strayFiles({}).empty());
}

TEST_F(SaveFile, FailedWriteLeavesEarlierFile) {
  std::vector<SaveRecordData> earlier = noisyRecords(5, 1);
  write(file(), earlier);
  {
    // A file size limit makes the disk refuse the write part way through.
    FileSizeLimit limit(200 * 1024);
    SaveFileWriter w = SaveFileWriter::create(file().string(), kPassword);
    ASSERT_TRUE(w.ok());
    bool wrote = true;
    for (const auto& r : noisyRecords(100, 2)) wrote = wrote && w.write(r);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(w.commit()) << "a failed writer cannot be committed";
    EXPECT_EQ(w.error().kind, Kind::Io);
    EXPECT_EQ(w.error().code, error_code::FileTooLarge);
    EXPECT_EQ(w.error().file, file().string());
    EXPECT_TRUE(strayFiles({"backup.tlv"}).empty()) << "the temporary file is gone at once";
  }
  ReadResult r = readAll(file());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.records, earlier);
}

// A writer killed mid-write leaves its temporary file and its lock file; the
// next writer of the same name removes them, and leaves those of other names.
TEST_F(SaveFile, NextWriterRemovesWhatAKilledWriterLeft) {
  std::vector<SaveRecordData> earlier = noisyRecords(5, 1);
  write(file(), earlier);
  for (const char* name : {"backup.tlv", "other.tlv"}) {
    pid_t child = fork();
    if (child == 0) {
      SaveFileWriter w = SaveFileWriter::create(file(name).string(), kPassword);
      for (const auto& r : noisyRecords(50, 2)) w.write(r);
      raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
  }
  ASSERT_EQ(strayFiles({"backup.tlv"}).size(), 4u) << "two temporary files and two lock files";

  std::vector<SaveRecordData> later = noisyRecords(3, 3);
  {
    SaveFileWriter w = SaveFileWriter::create(file().string(), kPassword);
    ASSERT_TRUE(w.ok());
    std::vector<std::string> during = strayFiles({"backup.tlv"});
    EXPECT_EQ(during.size(), 4u) << "its own two and the other name's two";
    for (const auto& r : later) ASSERT_TRUE(w.write(r));
    ASSERT_TRUE(w.commit());
  }
  std::vector<std::string> after = strayFiles({"backup.tlv"});
  ASSERT_EQ(after.size(), 2u);
  for (const std::string& name : after) EXPECT_EQ(name.rfind(".other.tlv.", 0), 0u) << name;
  EXPECT_EQ(readAll(file()).records, later);
}

TEST_F(SaveFile, CreateRefusesWhatCannotBecomeTheFile) {
  fs::create_directory(file("folder.tlv"));
  struct Case {
    fs::path path;
    Kind kind;
  };
  for (const Case& c : {Case{dir_ / "no such folder" / "a.tlv", Kind::NotFound},
                        Case{file("folder.tlv"), Kind::AccessDenied}, Case{fs::path(), Kind::NotFound}}) {
    SaveFileWriter w = SaveFileWriter::create(c.path.string(), kPassword);
    EXPECT_FALSE(w.ok()) << c.path;
    EXPECT_EQ(w.error().kind, c.kind) << c.path;
    EXPECT_EQ(w.error().file, c.path.string());
    EXPECT_FALSE(w.write({})) << c.path;
    EXPECT_FALSE(w.commit()) << c.path;
  }
  EXPECT_TRUE(strayFiles({"folder.tlv"}).empty());
}

TEST_F(SaveFile, CommittedWriterTakesNoMore) {
  SaveFileWriter w = SaveFileWriter::create(file().string(), kPassword);
  ASSERT_TRUE(w.write(noisyRecords(1)[0]));
  ASSERT_TRUE(w.commit());
  EXPECT_FALSE(w.write(noisyRecords(1)[0]));
  EXPECT_EQ(w.error().kind, Kind::Misuse);
  ReadResult r = readAll(file());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.records.size(), 1u);
}

// ---- sharing ---------------------------------------------------------------

TEST_F(SaveFile, SecondWriterIsRefusedWhileReadersSeeTheOldFile) {
  std::vector<SaveRecordData> oldRecords = noisyRecords(3, 1), newRecords = noisyRecords(4, 2);
  write(file(), oldRecords);

  SaveFileWriter first = SaveFileWriter::create(file().string(), kPassword);
  ASSERT_TRUE(first.ok());
  SaveFileWriter second = SaveFileWriter::create(file().string(), kPassword);
  EXPECT_FALSE(second.ok());
  EXPECT_EQ(second.error().kind, Kind::Locked);
  EXPECT_EQ(second.error().file, file().string());

  SaveFileReader during = SaveFileReader::open(file().string(), kPassword);
  ASSERT_TRUE(during.ok());
  for (const auto& r : newRecords) ASSERT_TRUE(first.write(r));
  ASSERT_TRUE(first.commit());

  // A reader that opened before the commit reads the file it opened.
  std::vector<SaveRecordData> seen;
  SaveRecordData rec;
  while (during.next(rec)) seen.push_back(rec);
  EXPECT_TRUE(during.ok());
  EXPECT_EQ(seen, oldRecords);
  EXPECT_EQ(readAll(file()).records, newRecords);

  SaveFileWriter third = SaveFileWriter::create(file().string(), kPassword);
  EXPECT_TRUE(third.ok()) << "the name is free once the first writer is done";
}

TEST_F(SaveFile, AnotherProcessIsRefusedTheName) {
  SaveFileWriter held = SaveFileWriter::create(file().string(), kPassword);
  ASSERT_TRUE(held.ok());
  pid_t child = fork();
  if (child == 0) {
    SaveFileWriter w = SaveFileWriter::create(file().string(), kPassword);
    _exit(w.error().kind == Kind::Locked ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SaveFile, TwoThreadsWriteTwoFilesAtOnce) {
  std::vector<SaveRecordData> a = noisyRecords(150, 1), b = noisyRecords(120, 2);
  auto writeAll = [](fs::path path, const std::vector<SaveRecordData>* records) {
    SaveFileWriter w = SaveFileWriter::create(path.string(), kPassword);
    for (const auto& r : *records) w.write(r);
    w.commit();
  };
  std::thread ta(writeAll, file("a.nkl"), &a), tb(writeAll, file("b.nkl"), &b);
  ta.join();
  tb.join();
  EXPECT_EQ(readAll(file("a.nkl")).records, a);
  EXPECT_EQ(readAll(file("b.nkl")).records, b);
}

// ---- hostile lengths -------------------------------------------------------

// What a file only claims costs nothing: a length beyond what the caller's
// record holds, or written longer than its shortest form, is refused as
// damage as it is read, before anything is allocated or inflated for it.
// A part that really inflates to half a gigabyte (a few hundred kilobytes
// of file) is refused at its length, the memory of the whole table of
// files staying far below it.
TEST_F(SaveFile, HostileLengthsAreRefusedBeforeTheyCostMemory) {
  SaveLimits limits;
  limits.fixed = kFixedSize;
  limits.parts.fill(4000);
  auto v = ForgedSaveFile::varint;
  const std::string mask0(1, '\x01'), noParts(2, '\0');
  const std::string ab = std::string("\x01") + v(2) + "AB" + noParts;  // a good record
  struct Case {
    const char* what;
    std::function<void(ForgedSaveFile&)> stream;
  };
  const Case cases[] = {
      {"a fixed part one byte beyond its record",
       [&](ForgedSaveFile& f) {
         f.add("\x01" + v(kFixedSize + 1) + std::string(kFixedSize + 1, ' ') + noParts);
       }},
      {"a long text one byte beyond its field",
       [&](ForgedSaveFile& f) {
         f.add("\x01" + v(2) + "AB" + mask0 + '\0' + v(4001) + std::string(4001, 'x'));
       }},
      {"a length of a terabyte", [&](ForgedSaveFile& f) { f.add("\x01" + v(uint64_t(1) << 40) + "AB"); }},
      {"a length in ten bytes",
       [&](ForgedSaveFile& f) {
         f.add("\x01" + std::string(9, '\xFF') +
               "\x01"
               "AB");
       }},
      {"a small length in ten bytes",
       [&](ForgedSaveFile& f) {
         f.add(std::string("\x01\x82\x80\x80\x80\x80\x80\x80\x80\x80\x00"
                           "AB",
                           13) +
               noParts);
       }},
      {"a length given longer than it needs",
       [&](ForgedSaveFile& f) {
         f.add(std::string("\x01\x82\x00"
                           "AB",
                           5) +
               noParts);
       }},
      {"a record count given longer than it needs",
       [&](ForgedSaveFile& f) { f.add(ab + std::string("\x00\x81\x00", 3)); }},
      {"runs given longer than they need",
       [&](ForgedSaveFile& f) { f.add(std::string("\x02\x84\x00\x11", 4) + noParts); }},
      {"half a gigabyte of a long text",
       [&](ForgedSaveFile& f) {
         f.add("\x01" + v(2) + "AB" + mask0 + '\0' + v(512 << 20));
         f.addZeros(512 << 20);
       }},
      {"half a gigabyte of a blob",
       [&](ForgedSaveFile& f) {
         f.add("\x01" + v(2) + "AB" + std::string("\x00\x08", 2) + v(512 << 20));
         f.addZeros(512 << 20);
       }},
  };
  MemoryGrowth growth;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      ForgedSaveFile f(file().string(), kPassword);
      c.stream(f);
      f.add(std::string(1, '\0') + v(1));
      f.finish();
    }
    SaveFileReader r = SaveFileReader::open(file().string(), kPassword, limits);
    SaveRecordData rec;
    while (r.next(rec)) growth.sample();
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, Kind::Damaged);
    growth.sample();
  }
  EXPECT_LT(growth.kb(), 64 * 1024);

  // The good record alone reads, with the limits and without.
  {
    ForgedSaveFile f(file().string(), kPassword);
    f.add(ab + std::string(1, '\0') + v(1));
    f.finish();
  }
  for (const SaveLimits& l : {limits, SaveLimits{}}) {
    SaveFileReader reader = SaveFileReader::open(file().string(), kPassword, l);
    SaveRecordData rec;
    int n = 0;
    while (reader.next(rec)) ++n;
    EXPECT_TRUE(reader.ok()) << reader.error().text;
    EXPECT_EQ(n, 1);
  }
}

// A writer writes nothing that a reader with its limits refuses.
TEST_F(SaveFile, AWriterRefusesAPartBeyondItsLimits) {
  SaveLimits limits;
  limits.fixed = 10;
  limits.parts.fill(3);
  SaveRecordData fits, fixedTooLong, partTooLong;
  fits.fixed = std::string(10, 'f');
  fits.parts[11] = "abc";
  fixedTooLong.fixed = std::string(11, 'f');
  partTooLong.parts[4] = "abcd";
  for (const SaveRecordData* bad : {&fixedTooLong, &partTooLong}) {
    SaveFileWriter w = SaveFileWriter::create(file().string(), kPassword, SaveFormat::Compact, limits);
    EXPECT_TRUE(w.write(fits));
    EXPECT_FALSE(w.write(*bad));
    EXPECT_EQ(w.error().kind, Kind::TooLarge);
    EXPECT_FALSE(w.commit());
    EXPECT_FALSE(fs::exists(file()));
  }
}

// ---- memory ----------------------------------------------------------------

// A long stream costs no more memory than one record: 100 MB of records
// through the writer and the reader raise the process's peak by little.
TEST_F(SaveFile, MemoryStaysFlatOnALongStream) {
  // Slices of a pool larger than deflate's window: the stream stays as long
  // as its records.
  std::mt19937 rng(3);
  const std::string pool = randomBytes(rng, 1 << 20);
  const size_t blob = 20000, step = kFixedSize + blob + 131;
  const int count = int(100'000'000 / (kFixedSize + blob));
  SaveRecordData rec;

  MemoryGrowth growth;
  {
    SaveFileWriter w = SaveFileWriter::create(file().string(), kPassword);
    for (int i = 0; i < count; ++i) {
      size_t at = (size_t(i) * step) % (pool.size() - step);
      rec.fixed.assign(pool, at, kFixedSize);
      rec.parts[6].assign(pool, at + kFixedSize, blob);
      ASSERT_TRUE(w.write(rec));
      growth.sample();
    }
    ASSERT_TRUE(w.commit());
  }
  EXPECT_GT(fs::file_size(file()), 100'000'000u);
  SaveFileReader r = SaveFileReader::open(file().string(), kPassword);
  int n = 0;
  while (r.next(rec)) {
    ++n;
    growth.sample();
  }
  EXPECT_TRUE(r.ok()) << r.error().text;
  EXPECT_EQ(n, count);
  EXPECT_LT(growth.kb(), 16 * 1024);
}

}  // namespace
