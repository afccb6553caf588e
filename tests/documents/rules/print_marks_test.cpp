// Marking documents for the print sets: what is marked, unmarked and
// refused, from none marked to as many as a set takes.
#include <gtest/gtest.h>

#include <string>

#include "documents/rules/print_marks.h"

namespace {

// `count` documents marked, numbered 1 to count.
std::set<Long> marked(Long count) {
  std::set<Long> marks;
  for (Long n = 1; n <= count; ++n) marks.insert(n);
  return marks;
}

TEST(PrintMarks, SpaceMarksUnmarksOrRefuses) {
  const Long full = Long(kMostMarks);
  struct Case {
    const char* name;
    Long alreadyMarked;  // documents 1 … this
    Long document;
    bool withLines;
    const char* refusal;  // null when done
    bool markedAfter;
  } cases[] = {
      {"FirstMark", 0, 7, true, nullptr, true},
      {"AnotherMark", 3, 7, true, nullptr, true},
      {"MarkedIsUnmarked", 3, 2, true, nullptr, false},
      {"TheLastRoomTaken", full - 1, 500, true, nullptr, true},
      {"OneTooMany", full, 500, true, " Для печати можно отметить не более 99 документов !", false},
      // A full set still lets a mark go.
      {"UnmarkedWhenFull", full, 5, true, nullptr, false},
      {"NoLinesNoMark", 0, 7, false, " В документе нет выписанных позиций !", false},
      // Nor unmarked: the document is left as it was.
      {"NoLinesStaysMarked", 3, 2, false, " В документе нет выписанных позиций !", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<Long> marks = marked(c.alreadyMarked);
    ShetRecord d{};
    d.NUMBER = c.document;
    d.CALCREC = c.withLines ? 3 : 0;
    const char* refusal = ToggleMark(marks, d);
    EXPECT_EQ(refusal ? std::string(refusal) : "", c.refusal ? std::string(c.refusal) : "");
    EXPECT_EQ(marks.count(c.document) == 1, c.markedAfter);
    std::set<Long> others = marks;
    others.erase(c.document);
    std::set<Long> before = marked(c.alreadyMarked);
    before.erase(c.document);
    EXPECT_EQ(others, before) << "other marks untouched";
    EXPECT_LE(marks.size(), kMostMarks);
  }
}

}  // namespace
