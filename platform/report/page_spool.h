#pragma once
// The pages of a report run, kept on disk as they are laid out so that
// memory stays flat however long the report is.
//
// A spool is one temporary file that grows page by page. The page list of a
// run (the preview's, the printer's) holds PageRefs; copies of a report hold
// the same page more than once. The file goes when the last reference to any
// of its pages goes, so dropping one entry of a list never takes a page
// away from another entry that still shows it.

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/report/display_list.h"

namespace report {

class PageSpool {
 public:
  // A new spool file in `folder` (the system's temporary folder when empty).
  // Throws std::runtime_error when the file cannot be made.
  static std::shared_ptr<PageSpool> create(const std::string& folder = {});
  ~PageSpool();
  PageSpool(const PageSpool&) = delete;
  PageSpool& operator=(const PageSpool&) = delete;

  // Appends a page; throws std::runtime_error when the disk refuses it.
  int add(const Page& page);
  Page page(int index) const;
  PaperSize pageSize(int index) const;  // as printed
  int size() const;
  const std::string& path() const { return path_; }

 private:
  PageSpool() = default;
  struct Entry {
    long long offset = 0;
    size_t bytes = 0;
    PaperSize size;
  };
  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::string path_;
  std::vector<Entry> entries_;
  long long end_ = 0;
};

// One page of a spool.
class PageRef {
 public:
  PageRef() = default;
  PageRef(std::shared_ptr<PageSpool> spool, int index) : spool_(std::move(spool)), index_(index) {}

  bool valid() const { return spool_ != nullptr; }
  Page load() const { return spool_->page(index_); }
  PaperSize size() const { return spool_->pageSize(index_); }
  int index() const { return index_; }
  const std::shared_ptr<PageSpool>& spool() const { return spool_; }
  bool operator==(const PageRef& o) const { return spool_ == o.spool_ && index_ == o.index_; }

 private:
  std::shared_ptr<PageSpool> spool_;
  int index_ = -1;
};

using PageList = std::vector<PageRef>;

}  // namespace report
