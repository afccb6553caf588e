#include "documents/rules/print_marks.h"

#include <algorithm>

#include "platform/runtime/codepage.h"

const char* ToggleMark(std::set<Long>& marks, const ShetRecord& document) {
  if (document.CALCREC == 0) return " В документе нет выписанных позиций !";
  if (marks.erase(document.NUMBER) != 0) return nullptr;
  if (marks.size() >= kMostMarks) return " Для печати можно отметить не более 99 документов !";
  marks.insert(document.NUMBER);
  return nullptr;
}

std::string MarksString(const std::set<Long>& marks) {
  if (marks.empty()) return {};
  std::string s = "ZX" + utf8Padded(std::to_string(std::min(marks.size(), kMostMarks)), 8);
  size_t n = 0;
  for (Long m : marks) {
    if (++n > kMostMarks) break;
    s += utf8Padded(std::to_string(m), 10);
  }
  return s;
}
