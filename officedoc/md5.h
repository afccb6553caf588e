#pragma once
// MD5 (RFC 1321), for the name of the office's own single-instance pipe,
// which it derives from its profile's URL.

#include <array>
#include <cstdint>
#include <string_view>

namespace vantodoc {

std::array<uint8_t, 16> md5(std::string_view bytes);

}  // namespace vantodoc
