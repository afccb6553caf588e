/*
 * Turns a page into one flat run of bytes and builds the page again from them. serializePage works
 * out the exact length first, then fills a Writer of that length in a fixed order: header, fonts,
 * items, bands. deserializePage takes the fields in the same order through a Reader, which checks
 * what is left before it reads. Numbers are copied in the machine's own byte order, and lists and
 * strings carry their count in front. A field added on one side must be added on the other and in
 * the byte counts.
 */
#include "platform/report/display_list.h"

#include <cassert>
#include <cstring>
#include <stdexcept>

namespace report {
namespace {

// Writes into a record made as long as it will be at once: a page of
// a thousand items is written field by field.
class Writer {
 public:
  explicit Writer(size_t bytes) : out_(bytes, '\0'), at_(out_.data()) {}
  void u8(uint8_t v) { *at_++ = char(v); }
  void i32(int32_t v) {
    std::memcpy(at_, &v, 4);
    at_ += 4;
  }
  void u32(uint32_t v) { i32(int32_t(v)); }
  void str(const std::string& s) {
    i32(int32_t(s.size()));
    std::memcpy(at_, s.data(), s.size());
    at_ += s.size();
  }
  std::string take() {
    // The length given at the start and the bytes written must agree exactly; a shortfall would
    // leave zero bytes at the end, and the page would be refused when read back.
    assert(at_ == out_.data() + out_.size());
    return std::move(out_);
  }

 private:
  std::string out_;
  // Points into the buffer of out_, so a copied Writer would go on writing into the first one's
  // buffer.
  char* at_;
};

// What serializePage writes of each part.
constexpr size_t kFontBytes = 4 + 4 + 1 + 4, kItemBytes = 1 + 4 * 4 + 4 + 4 * 4 + 4 * 3 + 1 + 4 * 2,
                 kBandBytes = 1 + 4 * 4 + 1 + 4;

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  uint8_t u8() {
    need(1);
    return uint8_t(in_[pos_++]);
  }
  int32_t i32() {
    need(4);
    int32_t v;
    std::memcpy(&v, in_.data() + pos_, 4);
    pos_ += 4;
    return v;
  }
  uint32_t u32() { return uint32_t(i32()); }
  std::string str() {
    int32_t n = i32();
    if (n < 0) fail();
    need(size_t(n));
    std::string s(in_.substr(pos_, size_t(n)));
    pos_ += size_t(n);
    return s;
  }
  bool done() const { return pos_ == in_.size(); }

 private:
  // Compares with what is left instead of adding n to pos_, so a huge n cannot wrap round. pos_
  // never passes the end, so the difference never drops below zero.
  void need(size_t n) {
    if (in_.size() - pos_ < n) fail();
  }
  [[noreturn]] static void fail() { throw std::runtime_error("damaged report page"); }
  std::string_view in_;
  size_t pos_ = 0;
};

constexpr int32_t kMagic = 0x32504752;  // "RGP2"

}  // namespace

// Fonts are only appended here, so an index already stored in an item stays good while the page is
// filled.
int Page::fontIndex(const Font& f) {
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i] == f) return int(i);
  fonts.push_back(f);
  return int(fonts.size() - 1);
}

std::string serializePage(const Page& page) {
  // An empty page takes 20 + 4 + 4 = 28 bytes; an item with the text "Total" adds 58 + 5.
  size_t bytes = 4 * 5 + kFontBytes * page.fonts.size() + 4 + kItemBytes * page.items.size() + 4 +
                 kBandBytes * page.bands.size();
  for (const Font& f : page.fonts) bytes += f.name.size();
  for (const Item& it : page.items) bytes += it.text.size();
  Writer w(bytes);
  w.i32(kMagic);
  w.i32(page.number);
  w.i32(page.width);
  w.i32(page.height);
  w.i32(int32_t(page.fonts.size()));
  for (const Font& f : page.fonts) {
    w.str(f.name);
    w.i32(f.size);
    // One bit a style: bold and underlined gives 1 + 4 = 5.
    w.u8(uint8_t(f.bold | f.italic << 1 | f.underline << 2));
    w.u32(f.color);
  }
  w.i32(int32_t(page.items.size()));
  for (const Item& it : page.items) {
    w.u8(uint8_t(it.kind));
    w.i32(it.box.x);
    w.i32(it.box.y);
    w.i32(it.box.width);
    w.i32(it.box.height);
    w.str(it.text);
    w.i32(it.font);
    w.i32(it.textX);
    w.i32(it.baseline);
    w.i32(it.textWidth);
    w.u32(it.color);
    w.u32(it.fill);
    w.i32(it.lineWidth);
    w.u8(it.checked);
    w.i32(it.control);
    w.i32(it.line);
  }
  w.i32(int32_t(page.bands.size()));
  for (const PlacedBand& b : page.bands) {
    w.u8(uint8_t(b.role));
    w.i32(b.box.x);
    w.i32(b.box.y);
    w.i32(b.box.width);
    w.i32(b.box.height);
    w.u8(b.totals);
    w.i32(b.band);
  }
  return w.take();
}

Page deserializePage(std::string_view bytes) {
  Reader r(bytes);
  if (r.i32() != kMagic) throw std::runtime_error("damaged report page");
  Page page;
  page.number = r.i32();
  page.width = r.i32();
  page.height = r.i32();
  int32_t fonts = r.i32();
  if (fonts < 0) throw std::runtime_error("damaged report page");
  for (int32_t i = 0; i < fonts; ++i) {
    Font f;
    f.name = r.str();
    f.size = r.i32();
    uint8_t flags = r.u8();
    f.bold = flags & 1;
    f.italic = flags & 2;
    f.underline = flags & 4;
    f.color = r.u32();
    page.fonts.push_back(std::move(f));
  }
  int32_t items = r.i32();
  if (items < 0) throw std::runtime_error("damaged report page");
  page.items.reserve(size_t(items));
  for (int32_t i = 0; i < items; ++i) {
    Item it;
    uint8_t kind = r.u8();
    // The bound is the last kind of the enum; a kind added after Check must move it.
    if (kind > uint8_t(ItemKind::Check)) throw std::runtime_error("damaged report page");
    it.kind = ItemKind(kind);
    // A braced list is evaluated from left to right, so the four reads come in the order they were
    // written.
    it.box = {r.i32(), r.i32(), r.i32(), r.i32()};
    it.text = r.str();
    it.font = r.i32();
    // Tested against the page's own font list; -1, which items without text carry, passes.
    if (it.font >= fonts) throw std::runtime_error("damaged report page");
    it.textX = r.i32();
    it.baseline = r.i32();
    it.textWidth = r.i32();
    it.color = r.u32();
    it.fill = r.u32();
    it.lineWidth = r.i32();
    it.checked = r.u8() != 0;
    it.control = r.i32();
    it.line = r.i32();
    page.items.push_back(std::move(it));
  }
  const int32_t bands = r.i32();
  if (bands < 0) throw std::runtime_error("damaged report page");
  for (int32_t i = 0; i < bands; ++i) {
    PlacedBand b;
    const uint8_t role = r.u8();
    if (role > uint8_t(BandRole::Continued)) throw std::runtime_error("damaged report page");
    b.role = BandRole(role);
    b.box = {r.i32(), r.i32(), r.i32(), r.i32()};
    b.totals = r.u8() != 0;
    b.band = r.i32();
    page.bands.push_back(b);
  }
  if (!r.done()) throw std::runtime_error("damaged report page");
  return page;
}

}  // namespace report
