#pragma once
// A record as one run of bytes, field after field as the table declares
// them, each in its declared width: the form in which records travel inside
// transfer files (backup and document exchange), independent of how the
// record struct is laid out in memory.
//
//   Byte 1, Short 2, Long 4, Date 4 and Time 4 (little-endian integers),
//   Real 8 (IEEE 754, little-endian), Text<N> its N bytes of code page 1251,
//   Dec<D,P> (D+1)/2 bytes of packed decimal: the sign nibble (0 plus,
//   0xD minus) then the D digits of the units at scale P, most significant
//   first.
//
// An image is exactly recordLength bytes long.

#include <optional>
#include <string>
#include <string_view>

#include "platform/store/schema.h"

// std::nullopt when a decimal has more digits than its field declares: its
// image would lose them.
std::optional<std::string> packRecord(const TableDesc& table, const void* record);
// The same into `image`, whose buffer is reused (a long run of records);
// false, and the image unusable, when a decimal does not fit.
bool packRecord(const TableDesc& table, const void* record, std::string& image);
// False (and the record untouched) when the image is not one of this
// table's: another length, or a decimal that is not packed decimal.
bool unpackRecord(const TableDesc& table, std::string_view image, void* record);
