// The Calc class's page header and footer: switched on and off and
// written in the page style of the current sheet.

#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

// Works on the page style of the current sheet, so other sheets that use the same style change
// too. The distance is written only when switching on, and its code is then the one returned.
int16_t VantoCalcClassType::SetSheetHeaderFooterOn(uint8_t which, uint8_t on, int16_t distance) {
  if (!HasDocument()) return -2;
  Handle style = GETPAGESTYLE();
  if (!style) return -1;
  const bool header = which == 1;
  int16_t r = PutProperty(style, header ? "HeaderIsOn" : "FooterIsOn", ANY(int(on)), VT_BOOL);
  if (on)
    r = PutProperty(style, header ? "HeaderBodyDistance" : "FooterBodyDistance", ANY(int(distance)), VT_I4);
  Release(style);
  return r;
}

int16_t VantoCalcClassType::SETPAGEHEADER(uint8_t on, int16_t distance) {
  if (!HasDocument()) return -2;
  return SetSheetHeaderFooterOn(1, on, distance);
}

int16_t VantoCalcClassType::SETPAGEFOOTER(uint8_t on, int16_t distance) {
  if (!HasDocument()) return -2;
  return SetSheetHeaderFooterOn(2, on, distance);
}

// Each part given is a full round: fetch the content, edit one text, set the content back. The
// next round fetches again and so starts from a content that already holds the part before; with
// left and right given, the second write keeps the new left text. An omitted part is skipped and
// keeps its text.
int16_t VantoCalcClassType::WriteSheetHeaderFooterText(uint8_t which, const Omit<std::string>& left,
                                                       const Omit<std::string>& centre,
                                                       const Omit<std::string>& right) {
  if (!HasDocument()) return -2;
  Handle style = GETPAGESTYLE();
  if (!style) return -1;
  const char* property = which == 1 ? "RightPageHeaderContent" : "RightPageFooterContent";
  // Pointers to the arguments spare a copy: *part is the optional, tested for omission, and **part
  // is its text.
  const std::pair<const Omit<std::string>*, const char*> parts[] = {
      {&left, "getLeftText"}, {&centre, "getCenterText"}, {&right, "getRightText"}};
  int16_t r = 0;
  for (auto [part, getter] : parts) {
    if (!*part) continue;
    Handle content = 0, text = 0, cursor = 0;
    r = GetPropertyObject(style, property, content);
    if (content) r = CallMethodObject(content, getter, {}, text);
    if (text) r = CallMethodObject(text, "createTextCursor", {}, cursor);
    if (cursor) {
      CallMethod(cursor, "setString", {Variant::str("")});
      InsertString(text, cursor, **part, 0);
      // The content is a copy: the style takes the change only when it is set back.
      r = PutProperty(style, property, Variant::object(content));
    } else if (r == 0) {
      r = -1;  // the part's content or text was not there
    }
    // Fresh handles are taken every round, so they go back inside the loop; those not reached are
    // still 0.
    Release(cursor);
    Release(text);
    Release(content);
  }
  Release(style);
  return r;
}

// With no part given there is nothing to write, and 0 comes back without looking up the page
// style.
int16_t VantoCalcClassType::WRITEPAGEHEADER(Omit<std::string> left, Omit<std::string> centre,
                                            Omit<std::string> right) {
  if (!HasDocument()) return -2;
  if (!left && !centre && !right) return 0;
  return WriteSheetHeaderFooterText(1, left, centre, right);
}

int16_t VantoCalcClassType::WRITEPAGEFOOTER(Omit<std::string> left, Omit<std::string> centre,
                                            Omit<std::string> right) {
  if (!HasDocument()) return -2;
  if (!left && !centre && !right) return 0;
  return WriteSheetHeaderFooterText(2, left, centre, right);
}
