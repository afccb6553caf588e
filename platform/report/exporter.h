#pragma once
// The report exporters (HTML, PDF, text): what the export target chooser
// offers and the preview's saving command runs.

#include <functional>
#include <string>
#include <vector>

#include "platform/report/page_spool.h"

namespace report {

class ReportExporter {
 public:
  virtual ~ReportExporter() = default;

  // The target's name as the chooser and the preview's menu show it.
  virtual std::string name() const = 0;
  // The file dialog's filter, "Описание|*.ext".
  virtual std::string filter() const = 0;
  virtual std::string extension() const = 0;  // without the point

  // The file written when the settings name none: the chooser asks for it.
  virtual std::string outputFile() const = 0;

  // Writes the pages; false with a plain reason when the file cannot be
  // written, in which case no earlier file of that name is damaged.
  virtual bool write(const PageList& pages, const std::string& path, std::string* error) = 0;

  // The files the last write made (one, or one per page).
  const std::vector<std::string>& outputFiles() const { return outputs_; }

  // Told as the write goes, after each page, with the pages done and all of
  // them: what the saving command's progress window shows.
  using PageProgress = std::function<void(int done, int total)>;
  void onPage(PageProgress progress) { progress_ = std::move(progress); }

 protected:
  void pageDone(size_t done, size_t total) const {
    if (progress_) progress_(int(done), int(total));
  }

  std::vector<std::string> outputs_;
  PageProgress progress_;
};

// Writes `bytes` to `path` through a temporary file in the same folder that
// replaces it only when everything was written.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error);

}  // namespace report
