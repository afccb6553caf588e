/*
 * Builds the report as one string of HTML and writes it at the end. Pages are loaded one after
 * another, and each becomes a navigation bar and a fixed-size block whose items stand at absolute
 * positions in points. Pictures are copied as the items are walked, so the files the HTML refers
 * to are in place before it is written. Small helpers turn lengths, colours and fonts into CSS.
 */
#include "platform/report/html_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <map>

namespace report {
namespace {

std::string pt(Mil m) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2fpt", toPoints(m));
  return b;
}

std::string css(uint32_t bgr) {
  if (bgr == kNoColor) bgr = kBlack;
  char b[16];
  // The lowest byte is red, so 0x0000FF comes out as #ff0000; kNoColor has become black by now.
  std::snprintf(b, sizeof b, "#%02x%02x%02x", bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
  return b;
}

std::string fontCss(const Font& f) {
  std::string s = "font-family:'" + htmlEscape(f.name) + "';font-size:" + std::to_string(f.size) +
                  "pt;color:" + css(f.color) + ";";
  if (f.bold) s += "font-weight:bold;";
  if (f.italic) s += "font-style:italic;";
  if (f.underline) s += "text-decoration:underline;";
  return s;
}

std::string lineWidth(const Item& it) { return it.lineWidth > 0 ? pt(it.lineWidth) : "1px"; }

std::string anchor(size_t page) { return "page" + std::to_string(page); }

}  // namespace

// Both kinds of quotes are replaced too, because results also stand inside attributes. Bytes of
// UTF-8 sequences match none of the cases and pass through.
std::string htmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

bool HtmlReportExporter::write(const PageList& pages, const std::string& path, std::string* error) {
  outputs_.clear();
  const HtmlSettings& s = settings;
  QFileInfo target(QString::fromStdString(path));
  // For july.2.htm with the default settings this gives july.2_Images, since only the last suffix
  // is cut; with no subdirectory the name stays empty and pictures land beside the page.
  QString imagesName =
      s.createSubdirectory ? target.completeBaseName() + QString::fromStdString(s.imagesFolder) : QString();
  QDir images(imagesName.isEmpty() ? target.absolutePath() : target.absolutePath() + "/" + imagesName);
  // Keyed by the source path, so a logo repeated on many pages is copied once and linked from each
  // of them.
  std::map<std::string, std::string> copied;  // picture file → its name in the folder

  const size_t n = pages.size();
  std::string h;
  h += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + htmlEscape(s.documentName) +
       "</title>\n";
  h += "<style>\n"
       "body{background:#808080;margin:0;padding:8px;}\n"
       ".nav{font-family:sans-serif;font-size:10pt;margin:8px 0;}\n"
       ".nav a{margin-right:12px;color:#fff;}\n"
       ".page{position:relative;background:#fff;margin:0 auto 16px auto;overflow:hidden;}\n"
       ".page span{position:absolute;white-space:pre;line-height:1;}\n"
       ".page div,.page img{position:absolute;box-sizing:border-box;}\n"
       "</style>\n</head>\n<body>\n";
  for (size_t i = 0; i < n; ++i) {
    Page page = pages[i].load();
    // Navigation above the page.
    h += "<div class=\"nav\" id=\"" + anchor(i + 1) + "\">";
    // Targets count from 1 while i counts from 0, so i is the previous page and i + 2 the next. A
    // target outside 1 to n, or the page itself, gets no href: on the first page Previous asks for
    // 0.
    auto link = [&](const std::string& text, size_t to) {
      h += to >= 1 && to <= n && to != i + 1 ? "<a href=\"#" + anchor(to) + "\">" + htmlEscape(text) + "</a>"
                                             : "<a>" + htmlEscape(text) + "</a>";
    };
    link(s.navFirst, 1);
    link(s.navPrior, i);
    link(s.navNext, i + 2);
    link(s.navLast, n);
    h += "<select id=\"go" + std::to_string(i + 1) + "\"><option value=\"\">" + htmlEscape(s.navPage0) +
         "</option>";
    // Every page carries the full list, so 100 pages produce 10,000 options.
    for (size_t k = 1; k <= n; ++k)
      h += "<option value=\"" + anchor(k) + "\">" + htmlEscape(s.navPageText) + std::to_string(k) +
           "</option>";
    h += "</select><button onclick=\"var v=document.getElementById('go" + std::to_string(i + 1) +
         "').value;if(v)location.hash=v;\">" + htmlEscape(s.navGoPage) + "</button></div>\n";

    h += "<div class=\"page\" style=\"width:" + pt(page.width) + ";height:" + pt(page.height) + "\">\n";
    for (const Item& it : page.items) {
      const std::string box = "left:" + pt(it.box.x) + ";top:" + pt(it.box.y) + ";";
      switch (it.kind) {
        case ItemKind::Text: {
          const Font& f = page.fontOf(it);
          // No width is given and the style keeps blanks and forbids wrapping, so the line stays
          // as laid out.
          h += "<span style=\"left:" + pt(it.textX) + ";top:" + pt(it.box.y) + ";" + fontCss(f) + "\">" +
               htmlEscape(it.text) + "</span>\n";
          break;
        }
        case ItemKind::Line:
          // A level line is the top border of a div without height, an upright one the left border
          // of a div without width.
          if (it.box.height == 0)
            h += "<div style=\"" + box + "width:" + pt(it.box.width) +
                 ";height:0;border-top:" + lineWidth(it) + " solid " + css(it.color) + "\"></div>\n";
          else if (it.box.width == 0)
            h += "<div style=\"" + box + "width:0;height:" + pt(it.box.height) +
                 ";border-left:" + lineWidth(it) + " solid " + css(it.color) + "\"></div>\n";
          break;
        case ItemKind::Box:
        case ItemKind::Ellipse:
          h += "<div style=\"" + box + "width:" + pt(it.box.width) + ";height:" + pt(it.box.height) +
               ";border:" + lineWidth(it) + " solid " + css(it.color) + ";" +
               (it.fill != kNoColor ? "background:" + css(it.fill) + ";" : std::string()) +
               (it.kind == ItemKind::Ellipse ? "border-radius:50%;" : "") + "\"></div>\n";
          break;
        case ItemKind::Check:
          h += "<span style=\"" + box + "font-size:" + pt(it.box.height) + "\">" +
               (it.checked ? "&#x2612;" : "&#x2610;") + "</span>\n";
          break;
        case ItemKind::Image: {
          auto found = copied.find(it.text);
          if (found == copied.end()) {
            QFileInfo source(QString::fromStdString(it.text));
            // A missing picture is left out and the export goes on; it is not an error.
            if (!source.exists()) break;
            // Made only when a picture needs it, so a report without pictures leaves no empty
            // folder.
            if (!images.exists() && !QDir().mkpath(images.absolutePath())) {
              if (error) *error = "cannot create " + images.absolutePath().toStdString();
              return false;
            }
            // The running number keeps equal file names apart: a/logo.png and b/logo.png become
            // 1_logo.png and 2_logo.png.
            QString name = QString::number(copied.size() + 1) + "_" + source.fileName();
            // QFile::copy refuses to overwrite, so a copy left by an earlier export must go first.
            QFile::remove(images.filePath(name));
            if (!QFile::copy(source.absoluteFilePath(), images.filePath(name))) {
              if (error) *error = "cannot copy " + it.text;
              return false;
            }
            outputs_.push_back(images.filePath(name).toStdString());
            found =
                copied.emplace(it.text, (imagesName.isEmpty() ? name : imagesName + "/" + name).toStdString())
                    .first;
          }
          h += "<img style=\"" + box + "width:" + pt(it.box.width) + ";height:" + pt(it.box.height) +
               "\" src=\"" + htmlEscape(found->second) + "\" alt=\"\">\n";
          break;
        }
      }
    }
    h += "</div>\n";
    pageDone(i + 1, n);
  }
  h += "</body>\n</html>\n";
  if (!writeFileAtomically(path, h, error)) return false;
  outputs_.insert(outputs_.begin(), path);
  return true;
}

}  // namespace report
