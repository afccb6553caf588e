/*
 * Stores report pages as serialized records, back to back in one temporary file, with a list in
 * memory of where each record starts and how long it is. Adding a page returns the index under
 * which it is read back later. Reads and writes both move the one file position, so a single mutex
 * guards it together with the list and the end offset.
 */
#include "platform/report/page_spool.h"

#include <atomic>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace report {
namespace {

// The process id keeps programs running side by side apart, and the counter does the same for
// calls within one process.
std::string uniqueName() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  char name[80];
  std::snprintf(name, sizeof name, "tallix-report-%d-%u-%08x.pages", int(getpid()), counter.fetch_add(1),
                unsigned(rd()));
  return name;
}

}  // namespace

std::shared_ptr<PageSpool> PageSpool::create(const std::string& folder) {
  std::error_code ec;
  std::filesystem::path dir =
      folder.empty() ? std::filesystem::temp_directory_path(ec) : std::filesystem::path(folder);
  if (ec) dir = "/tmp";
  std::shared_ptr<PageSpool> spool(new PageSpool);
  for (int attempt = 0; attempt < 10 && !spool->file_; ++attempt) {
    spool->path_ = (dir / uniqueName()).string();
    spool->file_ = std::fopen(spool->path_.c_str(), "w+bx");  // never an existing file
  }
  if (!spool->file_) throw std::runtime_error("the report's page file cannot be made in " + dir.string());
  return spool;
}

PageSpool::~PageSpool() {
  if (file_) std::fclose(file_);
  if (!path_.empty()) std::remove(path_.c_str());
}

int PageSpool::add(const Page& page) {
  std::string bytes = serializePage(page);
  std::lock_guard lock(mutex_);
  if (std::fseek(file_, long(end_), SEEK_SET) != 0 ||
      std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0)
    throw std::runtime_error("a report page could not be written to " + path_);
  // The list and end_ change only after the write and flush succeed, so after a failure the next
  // page starts at the same offset. Records of 500 and 300 bytes get offsets 0 and 500 and leave
  // end_ at 800.
  entries_.push_back({end_, bytes.size(), {page.width, page.height}});
  end_ += (long long)bytes.size();
  return int(entries_.size() - 1);
}

Page PageSpool::page(int index) const {
  std::string bytes;
  {
    std::lock_guard lock(mutex_);
    if (index < 0 || size_t(index) >= entries_.size()) throw std::out_of_range("no such report page");
    const Entry& e = entries_[size_t(index)];
    bytes.resize(e.bytes);
    if (std::fseek(file_, long(e.offset), SEEK_SET) != 0 ||
        std::fread(bytes.data(), 1, e.bytes, file_) != e.bytes)
      throw std::runtime_error("a report page could not be read from " + path_);
  }
  // Parsing uses the copied bytes with the lock already released, so it holds up no other thread.
  return deserializePage(bytes);
}

PaperSize PageSpool::pageSize(int index) const {
  std::lock_guard lock(mutex_);
  // Unlike page(), a bad index gives a default size rather than an exception.
  if (index < 0 || size_t(index) >= entries_.size()) return {};
  return entries_[size_t(index)].size;
}

int PageSpool::size() const {
  std::lock_guard lock(mutex_);
  return int(entries_.size());
}

}  // namespace report
