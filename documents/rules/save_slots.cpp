#include "documents/rules/save_slots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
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

// A day number that is no date (0) or one of the calendar's, 1801 … 9999:
// the years a date can be entered or shown in.
bool dateFits(int64_t day) {
  static const int64_t first = Date::fromYmd(1801, 1, 1).number(),
                       last = Date::fromYmd(9999, 12, 31).number();
  return day == 0 || (day >= first && day <= last);
}

int64_t wholeValue(const SaveRecord& rec, const FieldDesc& f) {
  return f.type == FieldType::Byte ? int64_t(fieldRef<Byte>(&rec, f)) : int64_t(fieldRef<Long>(&rec, f));
}

// Whether a whole number fits the field it goes to: a byte 0 … 255, a
// short or long its range, a date or time one there is (or none), a
// decimal its whole digits. A byte taken as its low byte would be another
// value without a word.
bool wholeFits(int64_t v, const FieldDesc& to) {
  switch (to.type) {
    case FieldType::Byte: return v >= 0 && v <= 255;
    case FieldType::Short: return v >= INT16_MIN && v <= INT16_MAX;
    case FieldType::Long: return v >= INT32_MIN && v <= INT32_MAX;
    case FieldType::Date: return dateFits(v);
    case FieldType::Time: return v >= 0 && v <= Time::kPerDay;
    case FieldType::Decimal: return std::fabs(double(v)) < pow10(to.digits - to.places);
    case FieldType::Real: return true;
    default: return false;
  }
}

// A REAL of the file as the units of a decimal field, when the field holds
// it: a number, and no more digits than the field has.
bool realUnits(double v, const FieldDesc& to, Decimal::Units& units) {
  if (!std::isfinite(v) || std::fabs(v) >= pow10(to.digits - to.places)) return false;
  units = Decimal::fromDouble(v, to.places).withScale(to.places).units();
  return (units < 0 ? -units : units) < pow10Units(to.digits);
}

// Whether the number in a field of the Save record is one that the field of
// a table takes.
bool numberFits(const SaveRecord& rec, const FieldDesc& from, const FieldDesc& to) {
  if (from.type != FieldType::Real) return wholeFits(wholeValue(rec, from), to);
  const double v = fieldRef<Real>(&rec, from);
  if (to.type == FieldType::Real) return realFits(v);
  Decimal::Units units;
  return to.type == FieldType::Decimal && realUnits(v, to, units);
}

// A number from the file into a field of a table: false, and the field
// left as it was, when the field cannot hold it.
// Whether a number copied from the field `from` of a table's `record` into
// the field `save` of the Save record comes back as it was. The usual cases
// are answered without the round trip (a backup checks tens of millions):
// a whole number into a field of its own type, and a decimal of at most 15
// digits that keeps within them into a REAL, as the nearest double to such
// a decimal gives back its units exactly.
bool comesBack(const void* record, const FieldDesc& from, const SaveRecord& rec, const FieldDesc& save) {
  if (from.type == save.type && from.type != FieldType::Real) return true;
  if (from.type == FieldType::Decimal && save.type == FieldType::Real && from.digits <= 15)
    return decimalFits(record, from);
  return numberFits(rec, save, from);
}

bool readNumber(const SaveRecord& rec, const FieldDesc& from, void* record, const FieldDesc& to) {
  if (from.type == FieldType::Real) {
    const double v = fieldRef<Real>(&rec, from);
    if (to.type == FieldType::Real) {
      if (!realFits(v)) return false;
      fieldRef<Real>(record, to) = v;
      return true;
    }
    Decimal::Units units;
    if (to.type != FieldType::Decimal || !realUnits(v, to, units)) return false;
    fieldRef<Decimal::Units>(record, to) = units;
    return true;
  }
  if (!wholeFits(wholeValue(rec, from), to)) return false;
  copyFieldValue(&rec, from, record, to);
  return true;
}

bool blank(const char* text, int n) {
  for (int i = 0; i < n; ++i)
    if (text[i] != ' ' && text[i] != '\0') return false;
  return true;
}

// Whether another slot of the layout carries characters in the same Save
// field: a field read whole then shares it, and what lies past it is that
// slot's.
bool shared(const Layout& l, const Slot& s) {
  for (const Slot& other : l.slots)
    if (&other != &s && other.save == s.save) return true;
  return false;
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

bool writeSlots(const Layout& l, const std::vector<Part>& parts, Image& image, const FieldDesc** refused) {
  bool fits = true;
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
      const FieldDesc& save = image.field(s.save);
      copyFieldValue(part.record, f, &image.record(), save);
      // A value read back is taken only where its field holds it: a record
      // the reader would refuse is told here instead.
      if (fits && (s.flow == Flow::Both || s.flow == Flow::Full) &&
          !comesBack(part.record, f, image.record(), save)) {
        fits = false;
        if (refused) *refused = &f;
      }
    }
  }
  return fits;
}

bool readSlots(const Layout& l, const std::vector<Part>& parts, Image& image, bool fullText,
               const FieldDesc** refused) {
  bool fits = true;
  auto refuse = [&](const FieldDesc& f) {
    if (fits && refused) *refused = &f;
    fits = false;
  };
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
      // A text read whole that is longer than its field would lose its end.
      const int past = s.count ? 0 : width - s.at - n;
      if (past > 0 && !blank(from + s.at + n, past) && !shared(l, s)) refuse(f);
    } else if (!readNumber(image.record(), image.field(s.save), part.record, f)) {
      refuse(f);
    }
  }
  if (fullText) return fits;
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
  return fits;
}

bool decodeWith(const Layout& l, const std::vector<Part>& parts, const SaveRecord& rec,
                const SaveVariableParts& memos, bool fullText, const FieldDesc** refused) {
  SaveRecord copy = rec;
  Image image(copy);
  image.loadMemos(memos);
  return readSlots(l, parts, image, fullText, refused);
}

}  // namespace save_slots
