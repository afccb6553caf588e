#include "printing/preview/page_pictures.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QUrl>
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
DocumentOpener& opener() {
  static DocumentOpener* o = new DocumentOpener;
  return *o;
}

std::string fourDigits(std::mt19937& rng) {
  char b[8];
  std::snprintf(b, sizeof b, "%04d", int(rng() % 9999) + 1);
  return b;
}

// The file system's reason, in the program's words and naming the file; Qt's
// own text goes to the developer's log.
std::string reason(const QFile& f) {
  std::string path = f.fileName().toStdString();
  std::fprintf(stderr, "work: %s: %s\n", path.c_str(), f.errorString().toStdString().c_str());
  switch (f.error()) {
    case QFileDevice::PermissionsError:
      return " Нет доступа к файлу " + path + " !";
    case QFileDevice::ResourceError:
      return " Недостаточно места на диске для файла " + path + " !";
    default:
      return " Не удалось записать файл " + path + " !";
  }
}

bool writeNew(const QString& path, const QByteArray& bytes, std::string* error) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(bytes) != bytes.size() ||
      !f.flush()) {
    *error = reason(f);
    if (f.isOpen()) f.remove();
    return false;
  }
  return true;
}

}  // namespace

PicturesExport exportPagesAsPictures(const PageList& pages, const std::string& folder) {
  PicturesExport result;
  namespace fs = std::filesystem;
  std::mt19937 rng{std::random_device{}()};
  fs::path base;
  for (int attempt = 0;; ++attempt) {
    base = fs::path(folder) / (fourDigits(rng) + fourDigits(rng));
    bool free = !fs::exists(base.string() + ".htm");
    for (size_t i = 1; free && i <= pages.size(); ++i)
      free = !fs::exists(base.string() + "_" + std::to_string(i) + ".png");
    if (free) break;
    if (attempt > 1000) {
      result.failure = PicturesExport::Failure::CreateHtml;
      result.error = " Не удалось создать HTML файл в папке " + folder + " !";
      return result;
    }
  }
  result.html = base.string() + ".htm";

  QByteArray html =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Отчет в формате HTML</title>\n</head>\n<body>\n";
  for (size_t i = 0; i < pages.size(); ++i) {
    std::string picture = base.string() + "_" + std::to_string(i + 1) + ".png";
    PaperSize size = pages[i].size();
    html += "<p><img src=\"" +
            QUrl::fromLocalFile(QString::fromStdString(picture)).toEncoded() + "\" width=\"" +
            QByteArray::number(std::lround(size.width * kShownDpi / kMilsPerInch)) + "\" height=\"" +
            QByteArray::number(std::lround(size.height * kShownDpi / kMilsPerInch)) +
            "\" alt=\"Страница " + QByteArray::number(qlonglong(i + 1)) + "\"></p>\n";
  }
  html += "</body>\n</html>\n";
  if (!writeNew(QString::fromStdString(result.html), html, &result.error)) {
    result.failure = PicturesExport::Failure::CreateHtml;
    return result;
  }
  for (size_t i = 0; i < pages.size(); ++i) {
    std::string picture = base.string() + "_" + std::to_string(i + 1) + ".png";
    QImage img = renderPage(pages[i].load(), kPictureDpi);
    QByteArray png;
    {
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      img.save(&buffer, "PNG");
    }
    if (!writeNew(QString::fromStdString(picture), png, &result.error)) {
      result.failure = PicturesExport::Failure::WritePicture;
      return result;
    }
    result.pictures.push_back(picture);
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
    o = opener();
  }
  if (o) return o(path);
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace report
