/*
 * Turns a page list into PNG files and an HTML page that shows them, and opens written documents
 * for the user. exportPagesAsPictures first finds a base name free for all its files, then writes
 * the HTML page, then renders and writes the pictures one by one. writeNew does the writing and
 * returns a system error number, which fileFailureText puts into words. The installed opener is
 * shared by the whole program and guarded by openerMutex.
 */
#include "printing/preview/page_pictures.h"

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QDesktopServices>
#include <QImage>
#include <QUrl>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>

#include "platform/report/renderer.h"

namespace report {
namespace {

constexpr double kPictureDpi = 150;  // sharp enough to print from the browser
constexpr double kShownDpi = 96;     // the size the page shows at

std::mutex openerMutex;
// Never destroyed, so it can still be used while the program's other statics go. Callers hold
// openerMutex.
DocumentOpener& opener() {
  static DocumentOpener* o = new DocumentOpener;
  return *o;
}

std::string fourDigits(std::mt19937& rng) {
  char b[8];
  std::snprintf(b, sizeof b, "%04d", int(rng() % 9999) + 1);
  return b;
}

// Writes a file that must not exist yet; the system's error number when it
// cannot, and then nothing of it is left.
int writeNew(const std::string& path, const QByteArray& bytes) {
  // O_EXCL refuses an existing file in the same step that creates a new one, which covers a file
  // that appears after the check for a free name.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  const char* at = bytes.constData();
  qsizetype left = bytes.size();
  int error = 0;
  while (left > 0) {
    ssize_t n = ::write(fd, at, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of nothing counts as an error; otherwise the loop would go round for ever.
      error = n < 0 ? errno : EIO;
      break;
    }
    at += n;
    left -= n;
  }
  // Closing can bring out a late write error; an earlier error is the one kept.
  if (::close(fd) != 0 && error == 0) error = errno;
  // The file was created by this call, so no one's earlier file is removed.
  if (error) ::unlink(path.c_str());
  return error;
}

}  // namespace

std::string PageNotWrittenText(int page, const std::string& file, const std::string& reason) {
  return " Не удалось записать лист " + std::to_string(page) + " отчета в файл " + file + ":| " + reason +
         " !";
}

std::string fileFailureText(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return "нет доступа к папке";
    case ENOSPC:
    case EDQUOT: return "нет места на диске";
    case ENOENT:
    case ENOTDIR: return "папка не найдена";
    case EEXIST: return "файл с таким именем уже есть";
    case ENAMETOOLONG: return "слишком длинное имя файла";
    case EFBIG: return "файл слишком велик";
    default: return "ошибка записи на диск";
  }
}

PicturesExport exportPagesAsPictures(const PageList& pages, const std::string& folder,
                                     const PictureFailure& failed) {
  PicturesExport result;
  namespace fs = std::filesystem;
  std::mt19937 rng{std::random_device{}()};
  fs::path base;
  for (int attempt = 0;; ++attempt) {
    base = fs::path(folder) / (fourDigits(rng) + fourDigits(rng));
    // The base is taken only when the HTML name and every picture name are free.
    bool free = !fs::exists(base.string() + ".htm");
    for (size_t i = 1; free && i <= pages.size(); ++i)
      free = !fs::exists(base.string() + "_" + std::to_string(i) + ".png");
    if (free) break;
    if (attempt > 1000) {
      result.htmlError = fileFailureText(EEXIST);
      return result;
    }
  }
  std::string html = base.string() + ".htm";
  for (size_t i = 0; i < pages.size(); ++i)
    result.pictures.push_back(base.string() + "_" + std::to_string(i + 1) + ".png");

  QByteArray text =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Отчет в формате HTML</title>\n</head>\n<body>\n";
  for (size_t i = 0; i < pages.size(); ++i) {
    PaperSize size = pages[i].size();
    // The address is encoded, so blanks and Cyrillic letters in the folder's name keep the link
    // whole. A page 8.5 inches wide is shown at 816 pixels, while its picture is rendered at 150
    // dots per inch.
    text += "<p><img src=\"" + QUrl::fromLocalFile(QString::fromStdString(result.pictures[i])).toEncoded() +
            "\" width=\"" + QByteArray::number(std::lround(size.width * kShownDpi / kMilsPerInch)) +
            "\" height=\"" + QByteArray::number(std::lround(size.height * kShownDpi / kMilsPerInch)) +
            "\" alt=\"Страница " + QByteArray::number(qlonglong(i + 1)) + "\"></p>\n";
  }
  text += "</body>\n</html>\n";
  if (int error = writeNew(html, text)) {
    result.htmlError = fileFailureText(error);
    return result;
  }
  result.html = html;
  for (size_t i = 0; i < pages.size(); ++i) {
    QImage img = renderPage(pages[i].load(), kPictureDpi);
    QByteArray png;
    {
      // The inner block closes the buffer before the bytes are written to the file.
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      img.save(&buffer, "PNG");
    }
    if (int error = writeNew(result.pictures[i], png)) {
      // The page shows as missing in the browser; the others still come.
      result.failedPages.push_back(int(i) + 1);
      if (failed) failed(int(i) + 1, result.pictures[i], fileFailureText(error));
    }
  }
  return result;
}

void setDocumentOpener(DocumentOpener o) {
  std::lock_guard lock(openerMutex);
  opener() = std::move(o);
}

bool openDocument(const std::string& path) {
  DocumentOpener o;
  {
    std::lock_guard lock(openerMutex);
    // Copied under the lock and called outside it, so an opener that takes long or installs
    // another one does not block on the mutex.
    o = opener();
  }
  if (o) return o(path);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace report
