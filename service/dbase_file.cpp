#include "service/dbase_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/runtime/codepage.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kVersion = 0x03;  // dBase III/IV without memo
constexpr uint8_t kCyrillicWindows = 0xC9;
constexpr char kTerminator = 0x0D, kEnd = 0x1A;

void put16(std::string& b, size_t at, uint32_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char((v >> 8) & 0xFF);
}
void put32(std::string& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}
uint32_t get16(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t get32(const std::string& b, size_t at) { return get16(b, at) | get16(b, at + 2) << 16; }

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return r;
}

size_t recordLength(const std::vector<DbfField>& fields) {
  size_t n = 1;
  for (const DbfField& f : fields) n += size_t(f.width);
  return n;
}

std::string header(const std::vector<DbfField>& fields, uint32_t records) {
  std::string h(32, '\0');
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  h[0] = char(kVersion);
  h[1] = char(t.tm_year % 256);
  h[2] = char(t.tm_mon + 1);
  h[3] = char(t.tm_mday);
  put32(h, 4, records);
  put16(h, 8, uint32_t(32 + 32 * fields.size() + 1));
  put16(h, 10, uint32_t(recordLength(fields)));
  h[29] = char(kCyrillicWindows);
  for (const DbfField& f : fields) {
    std::string d(32, '\0');
    std::string name = upper(f.name).substr(0, 10);
    std::memcpy(d.data(), name.data(), name.size());
    d[11] = f.type;
    d[16] = char(f.width);
    d[17] = char(f.decimals);
    h += d;
  }
  h += kTerminator;
  return h;
}

// A number in a field of `width` characters with `decimals` places,
// right-aligned; empty when it does not fit.
std::string numberText(const Decimal& v, int width, int decimals) {
  std::string s = v.rounded(decimals).withScale(decimals).toString();
  if (s.size() > size_t(width)) return {};
  return std::string(size_t(width) - s.size(), ' ') + s;
}

}  // namespace

DbfWriter::DbfWriter(std::string path, std::vector<DbfField> fields)
    : path_(std::move(path)), partPath_(path_ + ".part"), fields_(std::move(fields)) {}

DbfWriter::~DbfWriter() {
  if (out_) {
    std::fclose(out_);
    std::error_code ec;
    fs::remove(partPath_, ec);
  }
}

bool DbfWriter::create() {
  out_ = std::fopen(partPath_.c_str(), "wb");
  if (!out_) {
    error_ = std::strerror(errno);
    return false;
  }
  const std::string h = header(fields_, 0);
  if (std::fwrite(h.data(), 1, h.size(), out_) != h.size()) {
    error_ = "нет места на диске";
    return false;
  }
  return true;
}

bool DbfWriter::append(const std::vector<DbfValue>& values) {
  std::string r(1, ' ');
  for (size_t i = 0; i < fields_.size(); ++i) {
    const DbfField& f = fields_[i];
    const DbfValue v = i < values.size() ? values[i] : DbfValue{};
    if (f.type == 'N') {
      std::string s =
          v.number ? numberText(*v.number, f.width, f.decimals) : std::string(size_t(f.width), ' ');
      if (s.empty()) {
        error_ = "число " + v.number->toString() + " не умещается в поле " + f.name;
        return false;
      }
      r += s;
    } else {
      std::string s = toCp1251(v.text);
      s.resize(size_t(f.width), ' ');
      r += s;
    }
  }
  if (std::fwrite(r.data(), 1, r.size(), out_) != r.size()) {
    error_ = "нет места на диске";
    return false;
  }
  ++records_;
  return true;
}

bool DbfWriter::finish() {
  std::string count(4, '\0');
  put32(count, 0, records_);
  const bool written = std::fputc(kEnd, out_) != EOF && std::fseek(out_, 4, SEEK_SET) == 0 &&
                       std::fwrite(count.data(), 1, 4, out_) == 4;
  const bool closed = std::fclose(out_) == 0;
  out_ = nullptr;
  std::error_code ec;
  if (!written || !closed) {
    error_ = "нет места на диске";
    fs::remove(partPath_, ec);
    return false;
  }
  fs::rename(partPath_, path_, ec);
  if (ec) {
    error_ = ec.message();
    fs::remove(partPath_, ec);
    return false;
  }
  return true;
}

int DbfTable::field(std::string_view name) const {
  const std::string wanted = upper(name);
  for (size_t i = 0; i < fields.size(); ++i)
    if (upper(fields[i].name) == wanted) return int(i);
  return -1;
}

std::optional<DbfTable> ReadDbf(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto damaged = [&](const char* why) {
    error = why;
    return std::nullopt;
  };
  if (b.size() < 33 || (uint8_t(b[0]) & 0x07) != 0x03) return damaged("файл не в формате DBase");
  const uint32_t count = get32(b, 4), headerLength = get16(b, 8), length = get16(b, 10);
  const uint8_t driver = uint8_t(b[29]);
  const CodePage page = driver == 0x26 || driver == 0x65 ? CodePage::Cp866 : CodePage::Cp1251;
  if (headerLength < 33 || headerLength > b.size()) return damaged("заголовок файла поврежден");
  DbfTable t;
  t.inFile = long(count);
  size_t at = 32;
  for (; at + 32 <= headerLength && b[at] != kTerminator; at += 32) {
    DbfField f;
    const char* name = b.data() + at;
    f.name = std::string(name, strnlen(name, 11));
    f.type = b[at + 11];
    f.width = uint8_t(b[at + 16]);
    f.decimals = uint8_t(b[at + 17]);
    if (f.name.empty() || f.width == 0) return damaged("описание полей файла повреждено");
    t.fields.push_back(f);
  }
  if (t.fields.empty() || at >= headerLength || b[at] != kTerminator || recordLength(t.fields) != length)
    return damaged("описание полей файла повреждено");
  if (b.size() < headerLength + size_t(count) * length)
    return damaged("файл обрезан: записей меньше, чем указано");
  for (uint32_t i = 0; i < count; ++i) {
    const size_t start = headerLength + size_t(i) * length;
    const char mark = b[start];
    if (mark != ' ' && mark != '*') return damaged("запись файла повреждена");
    if (mark == '*') continue;
    DbfTable::Record r{long(i) + 1, {}};
    size_t p = start + 1;
    for (const DbfField& f : t.fields) {
      std::string_view raw(b.data() + p, size_t(f.width));
      if (raw.find('\0') != std::string_view::npos) raw = raw.substr(0, raw.find('\0'));
      r.values.push_back(fromCodePage(clipBlanks(raw), page));
      p += size_t(f.width);
    }
    t.records.push_back(std::move(r));
  }
  return t;
}
