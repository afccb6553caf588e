#pragma once
// The XML loader: a whole document read once and held, then walked by paths
// of node names and read into rows ("queues") of named fields.
//
//   xml::XmlLoader x;
//   if (!x.loadFromFile(file)) …                       // not well-formed
//   x.goToTop();
//   if (x.findNextNode({"ToTallix", "Body", "BIK"})) {
//     std::vector<xml::XmlLoader::Row> rows;
//     x.loadQueue({"Num", "KS", "Town", "Bank"}, rows);  // one row per <BIK>
//   }
//   x.free();
//
// Names are compared exactly (case matters). Values are UTF-8 as the file
// holds them (blanks kept). A document declared in windows-1251, cp866 or
// koi8-r is converted with the program's code-page tables first; one that
// declares nothing and is not UTF-8 is taken as windows-1251, the code page
// such files come in. Documents are parsed without any DTD processing, so no
// entity can expand into more than it says.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

class XmlLoader {
 public:
  using Row = std::vector<std::string>;
  // Loading progress: bytes done of the file's bytes, on the calling thread.
  using Progress = std::function<void(uint64_t done, uint64_t total)>;

  XmlLoader();
  ~XmlLoader();
  XmlLoader(const XmlLoader&) = delete;
  XmlLoader& operator=(const XmlLoader&) = delete;

  void setProgress(Progress progress) { progress_ = std::move(progress); }

  // Reads and parses the whole file; false when it cannot be read or is not
  // a well-formed document (errorText() says why, for the log). A document
  // loaded before is freed first.
  bool loadFromFile(const std::filesystem::path& file);
  bool loaded() const;
  const std::string& errorText() const { return error_; }

  // The next search starts at the beginning of the document.
  void goToTop();
  // Finds the next element, in document order after the current one, whose
  // path from the document's root element is `names` (one to five names,
  // outermost first) and makes it the current one; false when there is none.
  bool findNextNode(std::initializer_list<std::string_view> names);
  bool findNextNode(const std::vector<std::string_view>& names);

  // Appends one row for the current element and one for every later sibling
  // of the same name; each field of a row is the element's attribute of
  // that name, else the text of its child element of that name, else empty.
  // Returns the number of rows added (0 without a current element).
  size_t loadQueue(const std::vector<std::string_view>& fields, std::vector<Row>& rows);

  // Releases the document.
  void free();

 private:
  struct Document;
  std::unique_ptr<Document> doc_;
  Progress progress_;
  std::string error_;
};

}  // namespace xml
