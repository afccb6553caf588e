// The Writer class's search and replace: a hit becomes the text cursor, so
// that the writing methods then work on the found text (a placeholder
// replaced by WRITESTRING with absorb).

#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

int16_t VantoWriterClassType::TakeSearchHit(Handle hit, uint8_t followView) {
  ReleaseTextCursor();
  SetCurrentCursor(hit);
  ITEXTCURSOR = LPTEXTCURSOR = hit;
  if (followView) SyncViewCursor(0);
  return 1;
}

int16_t VantoWriterClassType::FINDFIRST(const std::string& searchText, uint8_t caseSensitive,
                                        uint8_t wholeWords, uint8_t backwards, uint8_t followView) {
  if (!HasDocument()) return -2;
  LPFOUND = 0;
  Handle descriptor = 0;
  if (int16_t r = CallMethodObject(IDOCUMENT, "createSearchDescriptor", {}, descriptor)) return r;
  if (!descriptor) return -1;
  ReleaseSearch();
  ISEARCHDESCR = descriptor;
  CallMethod(ISEARCHDESCR, "setSearchString", {Variant::str(searchText)});
  PutProperty(ISEARCHDESCR, "SearchCaseSensitive", ANY(int(caseSensitive)), VT_BOOL);
  PutProperty(ISEARCHDESCR, "SearchWords", ANY(int(wholeWords)), VT_BOOL);
  PutProperty(ISEARCHDESCR, "SearchBackwards", ANY(int(backwards)), VT_BOOL);
  Handle hit = 0;
  if (backwards) {
    // This office's findFirst starts a backward search at the start of the
    // text and finds nothing; searched on from the text's end it finds the
    // last occurrence first.
    Handle end = 0;
    if (int16_t r = IsLive(ITEXT) ? CallMethodObject(ITEXT, "getEnd", {}, end) : -2) return r;
    if (!end) return -1;
    int16_t r =
        CallMethodObject(IDOCUMENT, "findNext", {Variant::object(end), Variant::object(ISEARCHDESCR)}, hit);
    Release(end);
    if (r) return r;
  } else if (int16_t r = CallMethodObject(IDOCUMENT, "findFirst", {Variant::object(ISEARCHDESCR)}, hit)) {
    return r;
  }
  LPFOUND = hit;
  if (!hit) return 0;
  return TakeSearchHit(hit, followView);
}

// A backward search goes on from the start of the last hit: from its end it
// would find that hit again, and a caller's loop to the last hit would never
// end.
int16_t VantoWriterClassType::FINDNEXT(uint8_t followView) {
  if (!IsLive(ISEARCHDESCR) || !IsLive(LPFOUND)) return -2;
  ANY backwards;
  GetProperty(ISEARCHDESCR, "SearchBackwards", backwards);
  Handle end = 0;
  if (int16_t r = CallMethodObject(LPFOUND, backwards.toInteger() ? "getStart" : "getEnd", {}, end)) return r;
  if (!end) return -1;
  Handle hit = 0;
  int16_t r =
      CallMethodObject(IDOCUMENT, "findNext", {Variant::object(end), Variant::object(ISEARCHDESCR)}, hit);
  Release(end);
  if (r) return r;
  LPFOUND = hit;
  if (!hit) return 0;
  return TakeSearchHit(hit, followView);
}

// The number of replacements the office gives back is not passed on.
int16_t VantoWriterClassType::REPLACEALL(const std::string& searchText, const std::string& replaceText,
                                         uint8_t caseSensitive, uint8_t wholeWords, uint8_t /*reserved*/) {
  if (!HasDocument()) return -2;
  LPFOUND = 0;
  Handle descriptor = 0;
  if (int16_t r = CallMethodObject(IDOCUMENT, "createReplaceDescriptor", {}, descriptor)) return r;
  if (!descriptor) return -1;  // nothing was replaced
  ReleaseSearch();
  ISEARCHDESCR = descriptor;
  CallMethod(ISEARCHDESCR, "setSearchString", {Variant::str(searchText)});
  CallMethod(ISEARCHDESCR, "setReplaceString", {Variant::str(replaceText)});
  PutProperty(ISEARCHDESCR, "SearchCaseSensitive", ANY(int(caseSensitive)), VT_BOOL);
  PutProperty(ISEARCHDESCR, "SearchWords", ANY(int(wholeWords)), VT_BOOL);
  return CallMethod(IDOCUMENT, "replaceAll", {Variant::object(ISEARCHDESCR)});
}
