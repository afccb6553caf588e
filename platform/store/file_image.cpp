#include "platform/store/file_image.h"

#include <cstring>

std::string FileImage::bytes() const {
  std::string out(size, '\0');
  size_t from = 0;
  for (const Run& r : runs) {
    if (uint64_t(r.offset) + r.size > size || from + r.size > data.size()) return {};
    std::memcpy(out.data() + r.offset, data.data() + from, r.size);
    from += r.size;
  }
  return out;
}
