#include "platform/store/file_image.h"

#include <cerrno>
#include <unistd.h>

bool FileImage::whole() const {
  uint64_t end = 0, used = 0;
  for (const Run& r : runs) {
    if (r.offset < end || uint64_t(r.offset) + r.size > size) return false;
    end = uint64_t(r.offset) + r.size;
    used += r.size;
  }
  return size > 0 && used == data.size();
}

unsigned char FileImage::at(uint64_t offset) const {
  size_t from = 0;
  for (const Run& r : runs) {
    if (offset < r.offset) break;
    if (offset < uint64_t(r.offset) + r.size) return data[from + (offset - r.offset)];
    from += r.size;
  }
  return 0;
}

bool FileImage::writeTo(int fd) const {
  // Each run where it belongs; the file system fills what lies between with
  // zeros, and the file gets its whole size even when it ends in them.
  size_t from = 0;
  for (const Run& r : runs) {
    for (size_t done = 0; done < r.size;) {
      ssize_t n = ::pwrite(fd, data.data() + from + done, r.size - done, off_t(r.offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += size_t(n);
    }
    from += r.size;
  }
  return ::ftruncate(fd, off_t(size)) == 0;
}
