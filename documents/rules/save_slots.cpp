#include "documents/rules/save_slots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/runtime/codepage.h"

namespace save_slots {

char* Image::text(int save, int& width) {
  if (isMemo(save)) {
    std::string& m = memo(save);
    width = kMemoWidth;
    return m.data();
  }
  const FieldDesc& f = field(save);
  width = f.width;
  return reinterpret_cast<char*>(&rec_) + f.offset;
}

std::string& Image::memo(int save) {
  std::string& m = save == kT1 ? t1_ : t2_;
  if (m.empty()) {
    if (loaded_) m = toCp1251(save == kT1 ? loaded_->MEMO_01 : loaded_->MEMO_02);
    m.resize(kMemoWidth, ' ');
  }
  return m;
}

void Image::loadMemos(const SaveVariableParts& parts) {
  loaded_ = &parts;
  t1_.clear();
  t2_.clear();
}

void Image::storeMemos(SaveVariableParts& parts) const {
  // One never used is blank.
  parts.MEMO_01 = t1_.empty() ? std::string() : fromCp1251(clipBlanks(t1_));
  parts.MEMO_02 = t2_.empty() ? std::string() : fromCp1251(clipBlanks(t2_));
}

bool decimalFits(const void* record, const FieldDesc& f) {
  Decimal::Units units = fieldRef<Decimal::Units>(record, f);
  if (units < 0) units = -units;
  return units < pow10Units(f.digits);
}

namespace {

char* fieldBytes(void* record, const FieldDesc& f) { return static_cast<char*>(record) + f.offset; }

// Characters of a text slot that travel: clipped to both fields.
int slotCount(const Slot& s, int fieldWidth, int saveWidth) {
  int room = std::min(fieldWidth - s.from, saveWidth - s.at);
  return std::max(0, s.count ? std::min(s.count, room) : room);
}

// 10^n, as std::pow gives it, once: a restore asks for a bound of each of
// ten million decimals.
double pow10(int n) {
  static const auto table = [] {
    std::array<double, 64> t{};
    for (int i = 0; i < int(t.size()); ++i) t[size_t(i)] = std::pow(10.0, i);
    return t;
  }();
  return n >= 0 && n < int(table.size()) ? table[size_t(n)] : std::pow(10.0, n);
}

// A number from the file into a field of a table: false when it is not a
// number or has more digits than the field.
bool readNumber(const SaveRecord& rec, const FieldDesc& from, void* record, const FieldDesc& to) {
  if (from.type == FieldType::Real) {
    const double v = fieldRef<Real>(&rec, from);
    if (!std::isfinite(v)) return false;
    if (to.type == FieldType::Real) {
      if (!realFits(v)) return false;
      fieldRef<Real>(record, to) = v;
      return true;
    }
    if (to.type != FieldType::Decimal) return false;
    if (std::fabs(v) >= pow10(to.digits - to.places)) return false;
    setFieldDecimal(record, to, Decimal::fromDouble(v, to.places));
    return decimalFits(record, to);
  }
  // Whole numbers: a byte field takes the low byte, as the format writes
  // a byte into a LONG.
  copyFieldValue(&rec, from, record, to);
  return true;
}

}  // namespace

Image startRecord(Byte kind, SaveRecord& rec, SaveVariableParts& parts) {
  // Copied whole: clearing field by field costs more over a backup's
  // million records.
  static const SaveRecord cleared{};
  rec = cleared;
  parts = SaveVariableParts{};
  rec.FILE = kind;
  return Image(rec);
}

void writeSlots(const Layout& l, const std::vector<Part>& parts, Image& image) {
  for (const Slot& s : l.slots) {
    const Part& part = parts[size_t(s.part)];
    if (!part.included) continue;
    const FieldDesc& f = part.table->fields[size_t(s.field)];
    if (f.type == FieldType::Text) {
      int width;
      char* to = image.text(s.save, width);
      int n = slotCount(s, f.width, width);
      std::memcpy(to + s.at, fieldBytes(part.record, f) + s.from, size_t(n));
    } else {
      copyFieldValue(part.record, f, &image.record(), image.field(s.save));
    }
  }
}

bool readSlots(const Layout& l, const std::vector<Part>& parts, Image& image, bool fullText) {
  for (const Slot& s : l.slots) {
    const Part& part = parts[size_t(s.part)];
    if (!part.included || s.flow == Flow::Out || (s.flow == Flow::Full && !fullText) ||
        (s.flow == Flow::Split && fullText))
      continue;
    const FieldDesc& f = part.table->fields[size_t(s.field)];
    if (f.type == FieldType::Text) {
      int width;
      const char* from = image.text(s.save, width);
      int n = slotCount(s, f.width, width);
      std::memcpy(fieldBytes(part.record, f) + s.from, from + s.at, size_t(n));
    } else if (!readNumber(image.record(), image.field(s.save), part.record, f)) {
      return false;
    }
  }
  if (fullText) return true;
  for (const Rebuild& r : l.rebuilds) {
    const Part& part = parts[size_t(r.part)];
    if (!part.included) continue;
    std::string joined;
    for (size_t i = 0; i < r.pieces.size(); ++i) {
      const Piece& p = r.pieces[i];
      int width;
      const char* text = image.text(p.save, width);
      int n = std::max(0, std::min(p.count ? p.count : width, width - p.at));
      if (i) joined += ' ';
      joined += clipBlanks(std::string_view(text + p.at, size_t(n)));
    }
    const FieldDesc& f = part.table->fields[size_t(r.field)];
    Text<kMemoWidth> bytes;
    bytes.setBytes(joined);
    std::memcpy(fieldBytes(part.record, f), bytes.bytes().data(), size_t(f.width));
  }
  return true;
}

bool decodeWith(const Layout& l, const std::vector<Part>& parts, const SaveRecord& rec,
                const SaveVariableParts& memos, bool fullText) {
  SaveRecord copy = rec;
  Image image(copy);
  image.loadMemos(memos);
  return readSlots(l, parts, image, fullText);
}

}  // namespace save_slots
