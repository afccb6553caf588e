// Text and style routines that the Writer and Calc classes share.

#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

int16_t VantoOOClassType::InsertString(Handle text, Handle range, const std::string& s, uint8_t absorb) {
  if (!HasDocument()) return -2;
  return CallMethod(text, "insertString",
                    {Variant::object(range), Variant::str(ClipBlanks(s)), Variant::boolean(absorb)});
}

// The content goes to the end of the text. This office puts a content given
// the text itself as its range at the text's start (a table before the first
// paragraph, a field before what was written), so the text's end is sent.
int16_t VantoOOClassType::InsertTextContent(Handle text, Handle content) {
  if (!HasDocument()) return -2;
  Handle end = 0;
  CallMethodObject(text, "getEnd", {}, end);
  int16_t r =
      CallMethod(text, "insertTextContent",
                 {Variant::object(end ? end : text), Variant::object(content), Variant::boolean(false)});
  Release(end);
  return r;
}

int16_t VantoOOClassType::AddPageNumberField(Handle text) {
  if (!HasDocument()) return -2;
  Handle field = 0;
  int16_t r = CallMethodObject(IDOCUMENT, "createInstance",
                               {Variant::str("com.sun.star.text.TextField.PageNumber")}, field);
  if (!field) return r;
  PutProperty(field, "NumberingType", ANY(7), VT_I2);  // the page style's numbering
  PutProperty(field, "SubType", ANY(1), VT_I2);        // the current page
  r = InsertTextContent(text, field);
  Release(field);
  return r;
}

int16_t VantoOOClassType::SetFontStyleProps(Handle object, double weight, uint8_t posture, int16_t underline,
                                            int32_t colour) {
  if (!HasDocument()) return -2;
  if (!object) return 0;
  int16_t r = 0;
  if (weight != -1.0) r = PutProperty(object, "CharWeight", ANY(weight), VT_R8);
  if (posture != 0) r = PutProperty(object, "CharPosture", ANY(int(posture)), VT_I2);
  if (underline != -1) r = PutProperty(object, "CharUnderline", ANY(int(underline)), VT_I2);
  if (colour != -1) r = PutProperty(object, "CharColor", ANY(SwapRgb(colour)), VT_I4);
  return r;
}

int16_t VantoOOClassType::SetFontNameProps(Handle object, const std::string& fontName, int16_t height) {
  if (!HasDocument()) return -2;
  if (!object) return 0;
  int16_t r = 0;
  if (!ClipBlanks(fontName).empty()) r = PutProperty(object, "CharFontName", ANY(fontName), VT_BSTR);
  if (height != 0) r = PutProperty(object, "CharHeight", ANY(int(height)), VT_I2);
  return r;
}

int16_t VantoOOClassType::GetDatabaseContext() {
  if (IDBCONTEXT) return 0;
  Handle context = 0;
  int16_t r = CallMethodObject(ISERVICEMANAGER, "createInstance",
                               {Variant::str("com.sun.star.sdb.DatabaseContext")}, context);
  if (context) IDBCONTEXT = context;
  return r;
}
