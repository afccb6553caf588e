#pragma once
// The preview's "pictures in HTML": every entry of a page list as a PNG
// picture and one HTML page that shows them one under another, opened in the
// user's browser.
//
// The files go into a folder (the program's temporary one) under a name made
// of two random four-digit numbers, and never over a file that is already
// there: an earlier export stays as it was. Without its HTML page the export
// stops; a page picture that cannot be written is reported and the export
// goes on with the next page.

#include <functional>
#include <string>
#include <vector>

#include "platform/report/page_spool.h"

namespace report {

struct PicturesExport {
  std::string html;                   // the page written; empty when it could not be
  std::string htmlError;              // why not, in the user's words
  std::vector<std::string> pictures;  // base_1.png, base_2.png … as the page names them
  std::vector<int> failedPages;       // pages whose picture could not be written
  bool ok() const { return !html.empty() && failedPages.empty(); }
};

// Told of each page picture that could not be written: the page (1-based),
// the file and why not, in the user's words ("нет места на диске").
using PictureFailure = std::function<void(int page, const std::string& file, const std::string& reason)>;

PicturesExport exportPagesAsPictures(const PageList& pages, const std::string& folder,
                                     const PictureFailure& failed = {});

// The notice of a page picture that could not be written (page 1-based),
// for every export that writes them, and its caption.
std::string PageNotWrittenText(int page, const std::string& file, const std::string& reason);
inline constexpr const char* kPageNotWrittenCaption = "Ошибка копирования листов отчета";

// Why a file could not be made, from the system's error number, in the
// user's words.
std::string fileFailureText(int error);

// Opens a written document with the desktop's viewer for it; the program
// installs the desktop's opener, tests their own.
using DocumentOpener = std::function<bool(const std::string& path)>;
void setDocumentOpener(DocumentOpener opener);
bool openDocument(const std::string& path);

}  // namespace report
