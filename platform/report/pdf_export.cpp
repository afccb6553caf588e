/*
 * Draws the report's pages into a PDF in memory through Qt, then treats the resulting bytes as
 * text to add what Qt leaves out. Pages are loaded and drawn one at a time; afterwards the objects
 * and trailer values are located, and new objects, a cross-reference section and a trailer are
 * appended to the same byte string. Parsing has to come before appending, because the free object
 * numbers and the link to the older table are taken from it. The exporter writes to disk only once
 * the complete bytes exist.
 */
#include "platform/report/pdf_export.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "platform/report/renderer.h"

namespace report {
namespace {

constexpr int kResolution = 1200;

QPageLayout layoutFor(const Page& page) {
  // The size is given upright, short side first, and the orientation turns it: a page 11 inches
  // wide and 8.5 high becomes an 8.5 by 11 size set to Landscape. Fuzzy matching lets a slightly
  // rounded size pass for the standard one.
  Mil shortSide = std::min(page.width, page.height), longSide = std::max(page.width, page.height);
  QPageSize size(QSizeF(shortSide / kMilsPerInch, longSide / kMilsPerInch), QPageSize::Inch, QString(),
                 QPageSize::FuzzyMatch);
  return QPageLayout(size, page.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(0, 0, 0, 0));
}

// A PDF text string: UTF-16BE with its byte order mark, in hex.
std::string pdfText(const std::string& utf8) {
  QString s = QString::fromStdString(utf8);
  std::string out = "<FEFF";
  char buf[8];
  // Each QChar is one UTF-16 unit, so a character beyond the basic plane comes out as two
  // surrogates, eight digits in all. The letter A gives <FEFF0041>, and hex needs no escaping of
  // brackets or backslashes.
  for (QChar c : s) {
    std::snprintf(buf, sizeof buf, "%04X", unsigned(c.unicode()));
    out += buf;
  }
  return out + ">";
}

// Just enough of the file Qt wrote to add to it: the cross-reference table,
// the trailer's entries and the objects' texts.
class PdfFile {
 public:
  explicit PdfFile(std::string bytes) : d_(std::move(bytes)) {}

  bool parse() {
    // The search runs from the back because the last startxref is the one in force. The number
    // after its nine letters is the byte offset of the table.
    size_t sx = d_.rfind("startxref");
    if (sx == std::string::npos) return false;
    prevXref_ = number(sx + 9);
    size_t p = size_t(prevXref_);
    if (d_.compare(p, 4, "xref") != 0) return false;
    p = skipSpace(p + 4);
    long long first = number(p), count = 0;
    p = skipDigits(p);
    count = number(p);
    p = skipDigits(p);
    p = skipSpace(p);
    // A table row is exactly 20 bytes: ten offset digits, a space, five generation digits, a
    // space, then n or f at position 17. A header of "0 12" covers objects 0 to 11, and free rows,
    // marked f, stay out of offsets_.
    for (long long i = 0; i < count; ++i, p += 20) {
      if (p + 20 > d_.size()) return false;
      if (d_[p + 17] == 'n') offsets_[first + i] = number(p);
    }
    size_t t = d_.find("trailer", p);
    if (t == std::string::npos) return false;
    std::string trailer = d_.substr(t, sx - t);
    size_ = entry(trailer, "/Size");
    root_ = entry(trailer, "/Root");
    info_ = entry(trailer, "/Info");
    size_t id = trailer.find("/ID");
    if (id != std::string::npos) {
      size_t end = trailer.find(']', id);
      if (end != std::string::npos) id_ = trailer.substr(id, end + 1 - id);
    }
    // A missing /Info or /ID is tolerated, but without a size there is no free object number, and
    // without a root no catalog to extend.
    return size_ > 0 && root_ > 0;
  }

  // Returns a copy of the text between obj and endobj, so it stays valid while the caller appends
  // to the bytes. A number without an entry in offsets_ gives nullopt.
  std::optional<std::string> object(long long n) const {
    auto it = offsets_.find(n);
    if (it == offsets_.end()) return std::nullopt;
    size_t begin = d_.find("obj", size_t(it->second));
    size_t end = d_.find("endobj", size_t(it->second));
    if (begin == std::string::npos || end == std::string::npos || end < begin) return std::nullopt;
    return d_.substr(begin + 3, end - begin - 3);
  }

  std::vector<long long> pageObjects() const {
    std::vector<long long> pages;
    auto catalog = object(root_);
    if (!catalog) return pages;
    long long tree = entry(*catalog, "/Pages");
    auto node = object(tree);
    if (!node) return pages;
    size_t kids = node->find("/Kids");
    if (kids == std::string::npos) return pages;
    size_t p = node->find('[', kids), end = node->find(']', kids);
    while (p != std::string::npos && p < end) {
      // Takes the first number of each reference and jumps past its R, so the generation is not
      // mistaken for another page: [5 0 R 9 0 R] gives 5 and 9.
      p = node->find_first_of("0123456789", p);
      if (p == std::string::npos || p > end) break;
      long long n = 0;
      auto r = std::from_chars(node->data() + p, node->data() + node->size(), n);
      pages.push_back(n);
      p = node->find('R', size_t(r.ptr - node->data()));
      if (p != std::string::npos) ++p;
    }
    return pages;
  }

  std::string& bytes() { return d_; }
  long long size() const { return size_; }
  long long root() const { return root_; }
  long long info() const { return info_; }
  long long prevXref() const { return prevXref_; }
  const std::string& id() const { return id_; }

  // Reads the first digits found after the key, so "/Root 11 0 R" gives 11. A result of 0 stands
  // for a missing key or number.
  static long long entry(const std::string& dict, const char* key) {
    size_t k = dict.find(key);
    if (k == std::string::npos) return 0;
    size_t p = dict.find_first_of("0123456789", k + std::char_traits<char>::length(key));
    if (p == std::string::npos) return 0;
    long long n = 0;
    std::from_chars(dict.data() + p, dict.data() + dict.size(), n);
    return n;
  }

 private:
  long long number(size_t p) const {
    p = skipSpace(p);
    long long n = 0;
    std::from_chars(d_.data() + p, d_.data() + d_.size(), n);
    return n;
  }
  size_t skipSpace(size_t p) const {
    while (p < d_.size() && std::isspace(static_cast<unsigned char>(d_[p]))) ++p;
    return p;
  }
  size_t skipDigits(size_t p) const {
    p = skipSpace(p);
    while (p < d_.size() && std::isdigit(static_cast<unsigned char>(d_[p]))) ++p;
    return p;
  }

  std::string d_;
  // Object number to byte offset, filled by parse() alone; objects appended later are not entered,
  // so object() keeps returning Qt's text.
  std::map<long long, long long> offsets_;
  long long size_ = 0, root_ = 0, info_ = 0, prevXref_ = 0;
  std::string id_;
};

// Qt writes only a title and a creator: the other document texts and the
// page outline go in an incremental update, as PDF allows, which leaves
// everything Qt wrote as it was.
bool addDocumentInformation(PdfFile& pdf, const PdfSettings& s, int pageCount) {
  std::string& d = pdf.bytes();
  std::map<long long, long long> written;  // object number → offset
  // The trailer's /Size is one above the highest object number, hence the first free one. With a
  // size of 12 and three bookmarked pages, the information object becomes 12, the outline root 13,
  // the items 14 to 16, and the new size 17.
  long long next = pdf.size();
  auto add = [&](long long n, const std::string& body) {
    // The separating newline has to go in before the offset is taken, or the table would point at
    // it instead of the object's number.
    if (d.back() != '\n') d += '\n';
    written[n] = (long long)d.size();
    d += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
  };

  std::string info = "<<\n";
  auto text = [&](const char* key, const std::string& value) {
    if (!value.empty()) info += std::string(key) + " " + pdfText(value) + "\n";
  };
  text("/Title", s.title);
  text("/Author", s.author);
  text("/Subject", s.subject);
  text("/Keywords", s.keywords);
  text("/Creator", s.appName);
  text("/Producer", s.progName);
  // Qt's creation date stays.
  if (auto old = pdf.object(pdf.info())) {
    size_t c = old->find("/CreationDate");
    if (c != std::string::npos) {
      size_t end = old->find(')', c);
      if (end != std::string::npos) info += old->substr(c, end + 1 - c) + "\n";
    }
  }
  info += ">>";
  // This object takes the place of Qt's information through the new trailer, so an entry not
  // copied into it is no longer seen by readers.
  long long infoObject = next++;
  add(infoObject, info);

  if (s.pagesAsParentBookmark && pageCount > 0) {
    std::vector<long long> pages = pdf.pageObjects();
    auto catalog = pdf.object(pdf.root());
    // Each item needs its page's object number. If the page tree lists a different number of kids,
    // the outline is left out and the rest of the update still goes ahead.
    if (pages.size() == size_t(pageCount) && catalog) {
      long long outlines = next++;
      long long firstItem = next;
      next += pageCount;
      for (int i = 0; i < pageCount; ++i) {
        std::string item = "<<\n/Title " + pdfText(std::to_string(i + 1)) + "\n/Parent " +
                           std::to_string(outlines) + " 0 R\n";
        if (i > 0) item += "/Prev " + std::to_string(firstItem + i - 1) + " 0 R\n";
        if (i + 1 < pageCount) item += "/Next " + std::to_string(firstItem + i + 1) + " 0 R\n";
        item += "/Dest [" + std::to_string(pages[size_t(i)]) + " 0 R /XYZ null null null]\n>>";
        add(firstItem + i, item);
      }
      add(outlines, "<<\n/Type /Outlines\n/First " + std::to_string(firstItem) + " 0 R\n/Last " +
                        std::to_string(firstItem + pageCount - 1) + " 0 R\n/Count " +
                        std::to_string(pageCount) + "\n>>");
      std::string cat = *catalog;
      size_t close = cat.rfind(">>");
      if (close == std::string::npos) return false;
      cat.insert(close, "/Outlines " + std::to_string(outlines) + " 0 R\n/PageMode /UseOutlines\n");
      size_t b = cat.find("<<");
      // Written under the catalog's existing number, this copy overrides Qt's while carrying its
      // other entries along.
      add(pdf.root(), cat.substr(b == std::string::npos ? 0 : b));
    }
  }

  long long xref = (long long)d.size();
  d += "xref\n";
  // Subsections of consecutive object numbers.
  for (auto it = written.begin(); it != written.end();) {
    auto run = it;
    // The map is sorted by object number, so a run ends at the first gap. A catalog numbered 1
    // plus objects 12 to 16 gives the headers "1 1" and "12 5".
    long long first = it->first, n = 0;
    while (run != written.end() && run->first == first + n) ++run, ++n;
    d += std::to_string(first) + " " + std::to_string(n) + "\n";
    for (; it != run; ++it) {
      char line[24];
      // The space before the newline brings the row to the 20 bytes the format demands.
      std::snprintf(line, sizeof line, "%010lld 00000 n \n", it->second);
      d += line;
    }
  }
  // /Prev leads readers on to Qt's table for the objects that were not rewritten here.
  d += "trailer\n<<\n/Size " + std::to_string(next) + "\n/Root " + std::to_string(pdf.root()) +
       " 0 R\n/Info " + std::to_string(infoObject) + " 0 R\n/Prev " + std::to_string(pdf.prevXref()) + "\n";
  if (!pdf.id().empty()) d += pdf.id() + "\n";
  d += ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return true;
}

}  // namespace

std::string renderPdf(const PageList& pages, const PdfSettings& settings, std::string* error,
                      const ReportExporter::PageProgress& pageDone) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(kResolution);
    writer.setTitle(QString::fromStdString(settings.title));
    writer.setCreator(QString::fromStdString(settings.appName));
    QPainter painter;
    for (size_t i = 0; i < pages.size(); ++i) {
      Page page = pages[i].load();
      if (i == 0) {
        writer.setPageLayout(layoutFor(page));
        if (!painter.begin(&writer)) {
          if (error) *error = "the PDF could not be started";
          return {};
        }
        useMils(painter);
      } else {
        // The layout must be set before newPage(), since it applies to the page about to start;
        // the first page gets its layout before begin() for the same reason.
        writer.setPageLayout(layoutFor(page));
        writer.newPage();
      }
      drawPage(painter, page);
      if (pageDone) pageDone(int(i) + 1, int(pages.size()));
    }
    if (pages.empty()) {
      painter.begin(&writer);  // an empty report still gives a readable file
    }
    // Ending the painter completes the PDF in the buffer, so it has to happen before the bytes are
    // read below.
    painter.end();
  }
  PdfFile pdf(buffer.data().toStdString());
  if (!pdf.parse() || !addDocumentInformation(pdf, settings, int(pages.size()))) {
    if (error) *error = "the PDF could not be completed";
    return {};
  }
  return std::move(pdf.bytes());
}

bool PdfReportExporter::write(const PageList& pages, const std::string& path, std::string* error) {
  // Cleared first, so a failed export does not leave an earlier path listed as its output.
  outputs_.clear();
  std::string bytes = renderPdf(pages, settings, error, progress_);
  if (bytes.empty() || !writeFileAtomically(path, bytes, error)) return false;
  outputs_.push_back(path);
  return true;
}

}  // namespace report
