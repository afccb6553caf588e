#pragma once
// The vocabulary in which the dictionary declares its tables.
//
// A table is a record struct whose members are its fields, in declared
// order, plus a TableDesc that names each member (FieldDesc), the keys
// (KeyDesc) and the table's label, prefix and file. Generic code (the file
// layer, backup, exchange, dBase, list columns) walks the fields through the
// descriptors; procedures use the members by name.
//
// Member types and their width in the runtime's record:
//   Byte 1, Short 2, Long 4, Real 8, Date 4, Time 4, Dec<D,P> (D+1)/2, Text<N> N.
// A default-constructed record is a cleared one: numbers 0, texts blank.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"

enum class FieldType { Byte, Short, Long, Real, Date, Time, Decimal, Text, LongText, Blob };

struct FieldDesc {
  std::string_view name;  // without the prefix: "NOMER"
  FieldType type;
  int width;                           // bytes in the runtime's record
  int digits = 0;                      // Decimal: D of dec(D.P); Text: characters
  int places = 0;                      // Decimal: P of dec(D.P)
  size_t offset = 0;                   // of the member in the record struct
  std::string_view externalName = {};  // column name for drivers that need one
};

enum class KeyKind { Primary, Unique, Duplicates };

struct KeyPart {
  int field;  // index into TableDesc::fields
  bool descending = false;
};

struct KeyDesc {
  std::string_view name;  // without the prefix: "BY_YEAR"
  KeyKind kind;
  bool optional;  // records whose components are all zero or blank stay out
  std::vector<KeyPart> parts;
  int autoNumber = 0;                  // 1-based auto-numbered component, 0 for none
  std::string_view description;        // the key's Russian description
  std::string_view externalName = {};  // index name for drivers that need one
};

struct TableDesc {
  std::string_view label;   // "Shet"
  std::string_view prefix;  // "SHE"
  std::string_view file;    // "tx23.dat"; empty when named at run time
  int recordLength;         // bytes of the runtime's record
  size_t structSize;        // sizeof the record struct
  std::vector<FieldDesc> fields;
  std::vector<KeyDesc> keys;
  const TableDesc* aliasOf = nullptr;  // second views: the table they look at
  std::string_view title = {};  // what the user knows it by (its directory's title): messages name it so

  const FieldDesc* field(std::string_view name) const;
  int fieldIndex(std::string_view name) const;  // -1 when absent
  int keyIndex(std::string_view name) const;    // -1 when absent
};

// What deleting a parent does to the children that name it.
enum class DeleteRule { None = 0, Clear = 1, Restrict = 2, Cascade = 3 };

struct RelationDesc {
  const TableDesc* parent;
  const TableDesc* child;
  int childKey;     // the child's key led by the link field
  int parentField;  // the parent's number field
  int childField;   // the child's field holding it
  DeleteRule onDelete;
};

// ---- declaring fields -------------------------------------------------------

template <class T>
struct FieldTraits;
template <>
struct FieldTraits<Byte> {
  static constexpr FieldType type = FieldType::Byte;
  static constexpr int width = 1, digits = 0, places = 0;
};
template <>
struct FieldTraits<Short> {
  static constexpr FieldType type = FieldType::Short;
  static constexpr int width = 2, digits = 0, places = 0;
};
template <>
struct FieldTraits<Long> {
  static constexpr FieldType type = FieldType::Long;
  static constexpr int width = 4, digits = 0, places = 0;
};
template <>
struct FieldTraits<Real> {
  static constexpr FieldType type = FieldType::Real;
  static constexpr int width = 8, digits = 0, places = 0;
};
template <>
struct FieldTraits<Date> {
  static constexpr FieldType type = FieldType::Date;
  static constexpr int width = 4, digits = 0, places = 0;
};
template <>
struct FieldTraits<Time> {
  static constexpr FieldType type = FieldType::Time;
  static constexpr int width = 4, digits = 0, places = 0;
};
template <int D, int P>
struct FieldTraits<Dec<D, P>> {
  static constexpr FieldType type = FieldType::Decimal;
  static constexpr int width = (D + 1) / 2, digits = D, places = P;
};
template <int N>
struct FieldTraits<Text<N>> {
  static constexpr FieldType type = FieldType::Text;
  static constexpr int width = N, digits = N, places = 0;
};

// Where a member lies in its record. The probe's record is never built (a
// record's constructor clears it, which would write a fresh page of every
// record type before main() when the tables are declared): the union is
// constant-initialised, and only the member's address is taken.
template <class R>
union OffsetProbe {
  constexpr OffsetProbe() : none() {}
  char none;
  R record;
};

template <class R, class T>
size_t memberOffset(T R::*member) {
  static_assert(std::is_standard_layout_v<R>, "records are plain structs");
  static_assert(std::is_trivially_destructible_v<R>, "records are plain structs");
  static constinit const OffsetProbe<R> probe;
  return size_t(reinterpret_cast<const char*>(&(probe.record.*member)) -
                reinterpret_cast<const char*>(&probe.record));
}

// field("NOMER", &ShetRecord::NOMER)
template <class R, class T>
FieldDesc field(std::string_view name, T R::*member, std::string_view externalName = {}) {
  using F = FieldTraits<T>;
  return FieldDesc{name, F::type, F::width, F::digits, F::places, memberOffset(member), externalName};
}

// ---- reading and writing fields by descriptor ------------------------------

// A REAL field is worked with as a decimal of kRealPlaces places. Its value
// fits when that decimal holds it within the runtime's widest DECIMAL (31
// digits): a larger one, or no number at all, is one the program cannot
// take in (a file's value is refused), as sums and pictures of it would
// overflow.
constexpr int kRealPlaces = 6;
constexpr int kRealWholeDigits = 31 - kRealPlaces;
bool realFits(double v);

// The value of one field of a record, as generic code sees it.
Decimal fieldDecimal(const void* record,
                     const FieldDesc& f);  // numbers of every kind; Real rounded to kRealPlaces
void setFieldDecimal(void* record, const FieldDesc& f, const Decimal& v);
std::string fieldText(const void* record, const FieldDesc& f);  // Text: UTF-8 without trailing blanks
void setFieldText(void* record, const FieldDesc& f, std::string_view utf8);
bool fieldIsZero(const void* record, const FieldDesc& f);  // 0 or blank
// Copies the value of one field of a record into a field of another record
// (of another table): the bytes when both fields are alike, else converted.
void copyFieldValue(const void* from, const FieldDesc& source, void* to, const FieldDesc& target);
// Whether two records of one table hold the same value in every field
// (whatever lies between the members). Never throws: a REAL too large for
// its decimal equals only itself.
bool sameFields(const TableDesc& table, const void* a, const void* b);
// The same for one field.
bool sameField(const FieldDesc& f, const void* a, const void* b);
// Clears every field of a record: numbers 0, texts blank (what a
// default-constructed record holds).
void clearFields(void* record, const TableDesc& table);
template <class T>
T& fieldRef(void* record, const FieldDesc& f) {
  return *reinterpret_cast<T*>(static_cast<char*>(record) + f.offset);
}
template <class T>
const T& fieldRef(const void* record, const FieldDesc& f) {
  return *reinterpret_cast<const T*>(static_cast<const char*>(record) + f.offset);
}
