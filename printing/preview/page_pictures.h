#pragma once
// The preview's "pictures in HTML": every entry of a page list as a PNG
// picture and one HTML page that shows them one under another, opened in the
// user's browser.
//
// The files go into a folder (the temporary one) under a name made of two
// random four-digit numbers, and never over a file that is already there: an
// earlier export stays as it was. A file that cannot be made stops the
// export with the reason.

#include <functional>
#include <string>
#include <vector>

#include "platform/report/page_spool.h"

namespace report {

struct PicturesExport {
  enum class Failure { None, CreateHtml, WritePicture };
  Failure failure = Failure::None;
  std::string error;                  // the file system's reason, as the user is told it
  std::string html;                   // the page written
  std::vector<std::string> pictures;  // base_1.png, base_2.png …
  bool ok() const { return failure == Failure::None; }
};

PicturesExport exportPagesAsPictures(const PageList& pages, const std::string& folder);

// Opens a written document with the desktop's viewer for it; the program
// installs the desktop's opener, tests their own.
using DocumentOpener = std::function<bool(const std::string& path)>;
void setDocumentOpener(DocumentOpener opener);
bool openDocument(const std::string& path);

}  // namespace report
