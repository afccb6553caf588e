// The Writer class: its document text and cursors, page style, header and
// footer switches, page breaks and view settings; text, control
// characters, cursor moves, alignment and fonts at the cursor; table cells;
// pictures.

#include <chrono>
#include <thread>

#include "officedoc/dispatcher.h"
#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

// --- the document's text and cursors ---------------------------------------

int16_t VantoWriterClassType::AttachDocumentText() {
  if (!HasDocument()) return -2;
  Handle text = 0;
  int16_t r = CallMethodObject(IDOCUMENT, "getText", {}, text);
  // No text object ends the attach with the call's own result. Otherwise the result below is that
  // of the view cursor step, and ITEXT and the text cursor stay set even when that step fails.
  if (!text) return r;
  ITEXT = text;
  Handle cursor = 0;
  CallMethodObject(ITEXT, "createTextCursor", {}, cursor);
  // One object goes under three names. ITEXTCURSOR is the name it is released by, so the other two
  // must be cleared with it and never released separately.
  if (cursor) ITEXTCURSOR = LPTEXTCURSOR = LPCURRENTCURSOR = cursor;
  Handle view = 0;
  r = IsLive(ICONTROLLER) ? CallMethodObject(ICONTROLLER, "getViewCursor", {}, view) : -2;
  if (view) IVIEWCURSOR = view;
  return r;
}

// Puts the visible cursor where the text cursor is. With expand the view's selection grows to that
// place instead of jumping there.
int16_t VantoWriterClassType::SyncViewCursor(uint8_t expand) {
  if (!IsLive(ITEXTCURSOR) || !IsLive(IVIEWCURSOR)) return -2;
  return CallMethod(IVIEWCURSOR, "gotoRange", {Variant::object(LPTEXTCURSOR), Variant::boolean(expand)});
}

// The current cursor moves to `range`; a cell cursor it held before goes,
// so that a long run of table cells does not pile up objects.
void VantoWriterClassType::SetCurrentCursor(Handle range) {
  // The text cursor and a search hit are still named by other fields, so they are spared. A range
  // equal to the one held is spared too, or it would be released just as it becomes current.
  if (LPCURRENTCURSOR && LPCURRENTCURSOR != range && LPCURRENTCURSOR != LPTEXTCURSOR &&
      LPCURRENTCURSOR != LPFOUND) {
    Handle old = LPCURRENTCURSOR;
    Release(old);
  }
  LPCURRENTCURSOR = range;
}

// Inserts into the body or into another text such as a table cell's. For the body `target` is
// ignored. Otherwise the method takes over both handles: it releases `target` and keeps `range` as
// the current cursor.
int16_t VantoWriterClassType::InsertTextAt(Handle target, uint8_t intoBody, Handle range, uint8_t followView,
                                           uint8_t absorb, const std::string& text) {
  if (!IsLive(ITEXT)) return -2;
  // Trailing blanks are cut here for every caller, so "Total:  " arrives as "Total:". With absorb
  // the new text replaces what the range covers, without it the text is added.
  std::vector<Variant> args = {Variant::object(range), Variant::str(ClipBlanks(text)),
                               Variant::boolean(absorb)};
  int16_t r;
  if (intoBody) {
    r = CallMethod(ITEXT, "insertString", args);
    // Back in the body, a cell cursor left by WRITETABLE is let go, so later alignment and font
    // calls act on the body again.
    SetCurrentCursor(LPTEXTCURSOR);
  } else {
    r = CallMethod(target, "insertString", args);
    // The cell's cursor outlives the call, so that ADJUSTTEXT, SETFONTSTYLE and SETCHARFONT reach
    // the cell just written.
    SetCurrentCursor(range);
    Release(target);
  }
  if (followView) return SyncViewCursor(0);
  return r;
}

// A separate current cursor, such as a cell's, must go first: once ITEXTCURSOR is cleared, the
// comparison could no longer tell that LPCURRENTCURSOR is the same object, and it would be
// released twice.
void VantoWriterClassType::ReleaseTextCursor() {
  if (!ITEXTCURSOR) return;
  if (LPCURRENTCURSOR && LPCURRENTCURSOR != ITEXTCURSOR && LPCURRENTCURSOR != LPFOUND) {
    Handle old = LPCURRENTCURSOR;
    Release(old);
  }
  Release(ITEXTCURSOR);
  LPTEXTCURSOR = LPCURRENTCURSOR = 0;
}

void VantoWriterClassType::ReleaseTableCursor() { Release(ITEXTTABLECURSOR); }

void VantoWriterClassType::ReleaseSearch() {
  Release(ISEARCHDESCR);
  // LPFOUND only remembers a handle and is cleared without a release. A hit serves as the text
  // cursor as well and is let go under that name.
  LPFOUND = 0;
}

void VantoWriterClassType::RELEASEDOCUMENT() {
  if (!IDOCUMENT) return;
  // The search goes first: with LPFOUND cleared, ReleaseTextCursor spares no current cursor but
  // the text cursor itself, which it releases right after.
  ReleaseSearch();
  Release(IGRAPHIC);
  ReleaseTableCursor();
  Release(ITEXTTABLE);
  ReleaseTextCursor();
  Release(ITEXT);
  Release(IVIEWCURSOR);
  VantoOOClassType::RELEASEDOCUMENT();
}

// The page style in force at the text cursor, whatever name is given.
int32_t VantoWriterClassType::GETPAGESTYLE(const std::string& /*name*/) {
  // The return value is a handle, so failures answer 0 and not a negative code. A handle received
  // belongs to the caller, as SetHeaderFooterOn shows by releasing it.
  if (!HasDocument() || !IsLive(ITEXTCURSOR)) return 0;
  ANY name;
  if (GetProperty(ITEXTCURSOR, "PageStyleName", name)) return 0;
  // The whole name: a name cut short would find another style, or none.
  return VantoOOClassType::GETPAGESTYLE(name.toText());
}

int16_t VantoWriterClassType::SetParaAdjust(uint8_t adjust, Handle range) {
  if (!HasDocument()) return -2;
  // Without a range there is nothing to align, which counts as success.
  if (!range) return 0;
  return PutProperty(range, "ParaAdjust", ANY(int(adjust)), VT_I2);
}

// Works on the page style at the text cursor, so the change shows on all pages using that style.
// `which` is 1 for the header; any other value means the footer.
int16_t VantoWriterClassType::SetHeaderFooterOn(uint8_t which, uint8_t on, int16_t distance, uint8_t adjust) {
  if (!HasDocument()) return -2;
  Handle style = GETPAGESTYLE();
  if (!style) return -1;
  const bool header = which == 1;
  int16_t r = PutProperty(style, header ? "HeaderIsOn" : "FooterIsOn", ANY(int(on)), VT_BOOL);
  // The switch has to come before this block, because a page style has no header or footer text
  // while that part is off. An adjust of 0 leaves the alignment as it is.
  if (on) {
    r = PutProperty(style, header ? "HeaderBodyDistance" : "FooterBodyDistance", ANY(int(distance)), VT_I4);
    if (adjust) {
      Handle text = 0, cursor = 0;
      r = GetPropertyObject(style, header ? "HeaderText" : "FooterText", text);
      if (text) {
        r = CallMethodObject(text, "createTextCursor", {}, cursor);
        if (cursor) r = SetParaAdjust(adjust, cursor);
      }
      Release(cursor);
      Release(text);
    }
  }
  Release(style);
  return r;
}

int16_t VantoWriterClassType::SETPAGEHEADER(uint8_t on, int16_t distance, uint8_t adjust) {
  if (!HasDocument()) return -2;
  return SetHeaderFooterOn(1, on, distance, adjust);
}

int16_t VantoWriterClassType::SETPAGEFOOTER(uint8_t on, int16_t distance, uint8_t adjust) {
  if (!HasDocument()) return -2;
  return SetHeaderFooterOn(2, on, distance, adjust);
}

VantoOOClassType::Handle VantoWriterClassType::GetTableCell(int32_t row, int32_t column) {
  if (!IsLive(ITEXTTABLE)) return -2;
  Handle cell = 0;
  // The office counts from 0 and wants the column first: row 3, column 2 becomes
  // getCellByPosition(1, 2). A position outside the table leaves the handle 0.
  CallMethodObject(ITEXTTABLE, "getCellByPosition", {Variant::i4(column - 1), Variant::i4(row - 1)}, cell);
  return cell;
}

int16_t VantoWriterClassType::SETPAGEBREAK(int16_t breakType) {
  if (!HasDocument() || !IsLive(ITEXTCURSOR)) return -2;
  return PutProperty(ITEXTCURSOR, "BreakType", ANY(int(breakType)), VT_I2);
}

int16_t VantoWriterClassType::SETVIEWSETTINGS() {
  if (!HasDocument() || !IsLive(ICONTROLLER)) return -2;
  Handle settings = 0;
  int16_t r = CallMethodObject(ICONTROLLER, "getViewSettings", {}, settings);
  if (!settings) return -1;
  if (PQ) {
    // Each queued parameter names one view setting. The queue is then cleared, so the entries do
    // not leak into the next method that reads PQ. The result is that of the last property set.
    for (const ParamEntry& e : *PQ) r = PutProperty(settings, ClipBlanks(e.PARM), e.VAL, e.DATATYPE);
    ClearParams(0);
  }
  Release(settings);
  return r;
}

// --- documents ---------------------------------------------------------------

int16_t VantoWriterClassType::NEWDOCUMENT(uint8_t hidden) {
  if (int16_t r = LoadComponent(2, 1, hidden, "", "")) return r;
  return AttachDocumentText();
}

int16_t VantoWriterClassType::OPENDOCUMENT(const std::string& fileName, const std::string& filterName,
                                           uint8_t hidden) {
  if (int16_t r = LoadComponent(2, 0, hidden, PathToFileUrl(fileName), filterName)) return r;
  return AttachDocumentText();
}

int16_t VantoWriterClassType::SAVE(const std::string& fileName, uint8_t overwrite) {
  if (!HasDocument()) return -2;
  // "report" becomes "report.odt" and "report.ODT" stays, but "report.doc" becomes
  // "report.doc.odt".
  return StoreToFile(AddFileExtension(fileName, "odt"), overwrite);
}

// --- text at the cursor ------------------------------------------------------

int16_t VantoWriterClassType::WRITESTRING(const std::string& text, uint8_t absorb, uint8_t followView) {
  if (!IsLive(ITEXT)) return -2;
  return InsertTextAt(0, 1, LPTEXTCURSOR, followView, absorb, text);
}

int16_t VantoWriterClassType::WRITEMULTILINE(const std::string& text, uint8_t breakMode, uint8_t absorb,
                                             uint8_t followView) {
  if (!HasDocument()) return -2;
  // JoinLines works in place, hence the copy. An empty line followed by "Hello" and "World" gives
  // "Hello World" in mode 1, while mode 0 keeps a line feed at the start.
  std::string joined = text;
  JoinLines(joined, breakMode);
  return WRITESTRING(joined, absorb, followView);
}

int16_t VantoWriterClassType::WRITECONTROLCHAR(int16_t code, uint8_t absorb, int32_t target) {
  if (!IsLive(ITEXT)) return -2;
  if (target && !IsLive(target)) return -2;
  // A text object is also a range in the office's interface, so a given target serves as both.
  // Without one the character goes to the body at the text cursor.
  Handle text = target ? target : ITEXT;
  Handle range = target ? target : LPTEXTCURSOR;
  return CallMethod(text, "insertControlCharacter",
                    {Variant::object(range), Variant::i2(code), Variant::boolean(absorb)});
}

int16_t VantoWriterClassType::MOVECURSOR(int16_t kind, uint8_t expand, uint8_t followView,
                                         Omit<int16_t> count, int32_t cursor) {
  if (!IsLive(ITEXT)) return -2;
  if (cursor && !IsLive(cursor)) return -2;
  Handle moved = cursor ? cursor : LPTEXTCURSOR;
  // The order is the numbering callers use, kind 1 being the first word: 1 calls gotoNextWord, 16
  // gotoEnd. A word put in between would shift the kinds after it.
  static const char* const words[] = {
      "NextWord",         "PreviousWord",   "StartOfWord", "EndOfWord", "NextSentence",  "PreviousSentence",
      "StartOfSentence",  "EndOfSentence",  "StartOfLine", "EndOfLine", "NextParagraph", "PreviousParagraph",
      "StartOfParagraph", "EndOfParagraph", "Start",       "End"};
  int16_t r;
  if (kind >= 1 && kind <= 16) {
    r = CallMethod(moved, std::string("goto") + words[kind - 1], {Variant::boolean(expand)});
  } else {
    // Kind 17 goes left and any other kind outside 1 to 16 goes right. An omitted count is 0,
    // which moves nothing.
    r = CallMethod(moved, kind == 17 ? "goLeft" : "goRight",
                   {Variant::i2(count.value_or(0)), Variant::boolean(expand)});
  }
  if (followView) return SyncViewCursor(expand);
  return r;
}

int16_t VantoWriterClassType::COLLAPSECURSOR(uint8_t toStart, uint8_t followView) {
  if (!IsLive(ITEXTCURSOR)) return -2;
  ANY collapsed;
  int16_t r = CallMethod(ITEXTCURSOR, "isCollapsed", {}, collapsed);
  // Nothing is selected, so the call ends here and the view is not moved either. A failed query
  // does not stop the collapse. Testing for non-zero accepts true as 1 or as -1.
  if (r == 0 && collapsed.toInteger() != 0) return 0;
  r = CallMethod(ITEXTCURSOR, toStart ? "collapseToStart" : "collapseToEnd");
  if (followView) r = SyncViewCursor(0);
  return r;
}

int16_t VantoWriterClassType::ADJUSTTEXT(uint8_t adjust) {
  if (!HasDocument()) return -2;
  if (adjust == 0) return 0;
  // The current cursor is the cell's after WRITETABLE and the text cursor after WRITESTRING. One
  // that is no longer live becomes 0, which SetParaAdjust answers with success and no change.
  return SetParaAdjust(adjust, IsLive(LPCURRENTCURSOR) ? LPCURRENTCURSOR : 0);
}

// The current cursor is collapsed after what was written into it, so the
// style applies to the text written there next, as a typist's would.
int16_t VantoWriterClassType::SETFONTSTYLE(double weight, uint8_t posture, int16_t underline,
                                           int32_t colour) {
  if (!HasDocument()) return -2;
  return SetFontStyleProps(IsLive(LPCURRENTCURSOR) ? LPCURRENTCURSOR : 0, weight, posture, underline, colour);
}

int16_t VantoWriterClassType::SETCHARFONT(const std::string& fontName, int16_t height) {
  if (!HasDocument()) return -2;
  return SetFontNameProps(IsLive(LPCURRENTCURSOR) ? LPCURRENTCURSOR : 0, fontName, height);
}

int16_t VantoWriterClassType::WRITETABLE(int32_t row, int32_t column, const ANY& value, uint8_t absorb,
                                         uint8_t followView) {
  if (!IsLive(ITEXTTABLE)) return -2;
  Handle cell = GetTableCell(row, column);
  if (cell <= 0) return -1;  // no cell at that position
  Handle text = 0, cursor = 0;
  int16_t r = CallMethodObject(cell, "getText", {}, text);
  if (text) r = CallMethodObject(text, "createTextCursor", {}, cursor);
  // InsertTextAt takes over text and cursor, so they are not released here. Only a text for which
  // no cursor could be made is still this method's to release.
  if (text && cursor) r = InsertTextAt(text, 0, cursor, followView, absorb, value.toText());
  else Release(text);
  Release(cell);
  return r;
}

// --- pictures ----------------------------------------------------------------

// Pictures come through the office's graphic provider and are set as the
// picture object's "Graphic", a link to the file when asked ("LoadAsLink"):
// this office no longer reads a file URL set on its picture objects as a
// link, and takes the picture data in at once, so one object does what the
// loader shape and its copy did.
int16_t VantoWriterClassType::ADDGRAPHIC(const std::string& fileName, int32_t anchorType, uint8_t embed,
                                         int32_t width, int32_t height) {
  if (!HasDocument() || !IsLive(ITEXT)) return -2;
  std::string url = PathToFileUrl(fileName);
  Handle graphic = 0;
  // The picture object must come from the document it will be inserted into, whereas the graphic
  // provider below is a general service from the service manager.
  int16_t r = CallMethodObject(IDOCUMENT, "createInstance",
                               {Variant::str("com.sun.star.text.TextGraphicObject")}, graphic);
  if (!graphic) return -1;
  PutProperty(graphic, "AnchorType", ANY(anchorType), VT_I4);
  Handle provider = 0, picture = 0;
  CallMethodObject(ISERVICEMANAGER, "createInstance", {Variant::str("com.sun.star.graphic.GraphicProvider")},
                   provider);
  Handle location = NewPropertyValue("URL", ANY(url), VT_BSTR);
  // Embedding simply leaves the property out, so the picture's data goes into the document.
  Handle link = embed ? 0 : NewPropertyValue("LoadAsLink", ANY(1), VT_BOOL);
  std::vector<Variant> media = {Variant::object(location)};
  if (link) media.push_back(Variant::object(link));
  if (provider && location) CallMethodObject(provider, "queryGraphic", {Variant::array(media)}, picture);
  if (picture) PutProperty(graphic, "Graphic", Variant::object(picture));
  // The media array carries handles and not copies, so these objects must live until queryGraphic
  // and the "Graphic" property are done with them.
  for (Handle h : {link, location, picture, provider}) Release(h);
  // Only when both sides are 0 is the size left to the office; 5000 by 0 still sets one.
  if (width || height) {
    Handle size = NewSize(width, height);
    if (size) {
      if (embed) {  // both sides set: a side given as 0 stays 0
        PutProperty(size, "Width", ANY(width), VT_I4);
        PutProperty(size, "Height", ANY(height), VT_I4);
      }
      // A struct is handed over by value, so its sides have to be filled in before this; later
      // changes to it would not reach the picture object.
      PutProperty(graphic, "Size", Variant::object(size));
    }
    Release(size);
  }
  // The object goes in at the text cursor, and false keeps text selected there from being
  // replaced. The document then holds the picture object itself, so the handle can go.
  r = CallMethod(ITEXT, "insertTextContent",
                 {Variant::object(LPTEXTCURSOR), Variant::object(graphic), Variant::boolean(false)});
  Release(graphic);
  return r;
}
