// The Calc class: its documents and sheets, the page style of the current
// sheet, and the release of its objects.

#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

void VantoCalcClassType::ReleaseCalcObjects() {
  ReleaseRange();
  Release(ISHEETVIEW);
  Release(ISHEET);
  Release(ISHEETS);
  Release(INUMBERFORMATS);
}

void VantoCalcClassType::RELEASEDOCUMENT() {
  if (!IDOCUMENT) return;
  ReleaseCalcObjects();
  VantoOOClassType::RELEASEDOCUMENT();
}

int32_t VantoCalcClassType::GETPAGESTYLE(const std::string& /*name*/) {
  if (!HasDocument() || !IsLive(ISHEET)) return 0;
  ANY name;
  if (GetProperty(ISHEET, "PageStyle", name)) return 0;
  // The whole name: a name cut short would find another style, or none.
  return VantoOOClassType::GETPAGESTYLE(name.toText());
}

int16_t VantoCalcClassType::LoadSheets() {
  if (!HasDocument()) return -2;
  Handle sheets = 0;
  int16_t r = CallMethodObject(IDOCUMENT, "getSheets", {}, sheets);
  if (!sheets) return r ? r : -1;
  ISHEETS = sheets;
  return SELECTSHEET("1");
}

int16_t VantoCalcClassType::LoadNumberFormats() {
  if (!HasDocument()) return -2;
  Handle formats = 0;
  int16_t r = CallMethodObject(IDOCUMENT, "getNumberFormats", {}, formats);
  if (r == 0 && formats) INUMBERFORMATS = formats;
  return r;
}

int16_t VantoCalcClassType::NEWDOCUMENT(uint8_t hidden) {
  int32_t before = IDOCUMENT;
  if (int16_t r = LoadComponent(1, 1, hidden, "", "")) return r;
  // The sheets, view and range of a document loaded before belong to it:
  // kept, they would send this document's cells into that one.
  if (before) ReleaseCalcObjects();
  LoadSheets();
  return LoadNumberFormats();
}

int16_t VantoCalcClassType::OPENDOCUMENT(const std::string& fileName, const std::string& filterName,
                                         uint8_t hidden) {
  int32_t before = IDOCUMENT;
  if (int16_t r = LoadComponent(1, 0, hidden, PathToFileUrl(fileName), filterName)) return r;
  if (before) ReleaseCalcObjects();
  LoadSheets();
  return LoadNumberFormats();
}

int16_t VantoCalcClassType::SAVE(const std::string& fileName, uint8_t overwrite) {
  if (!HasDocument()) return -2;
  return StoreToFile(AddFileExtension(fileName, "ods"), overwrite);
}

int16_t VantoCalcClassType::SELECTSHEET(const std::string& sheet) {
  if (!IsLive(ISHEETS)) return -2;
  Handle found = 0;
  ANY number(sheet);
  if (number.isNumeric())
    CallMethodObject(ISHEETS, "getByIndex", {Variant::i4(int32_t(number.toInteger() - 1))}, found);
  else CallMethodObject(ISHEETS, "getByName", {Variant::str(ClipBlanks(sheet))}, found);
  if (!found) return -1;
  Release(ISHEET);
  ISHEET = found;
  Handle view = 0;
  CallMethodObject(IDOCUMENT, "getCurrentController", {}, view);
  if (!view) return -1;
  Release(ISHEETVIEW);
  ISHEETVIEW = view;
  return CallMethod(ISHEETVIEW, "setActiveSheet", {Variant::object(ISHEET)});
}

int16_t VantoCalcClassType::INSERTSHEET(const std::string& name, Omit<int32_t> position) {
  if (!IsLive(ISHEETS)) return -2;
  int32_t at = 0;
  if (position) {
    at = *position;
  } else {
    ANY count;
    if (int16_t r = CallMethod(ISHEETS, "getCount", {}, count)) return r;
    at = int32_t(count.toInteger()) + 1;  // after the last sheet
  }
  if (int16_t r =
          CallMethod(ISHEETS, "insertNewByName", {Variant::str(ClipBlanks(name)), Variant::i4(at - 1)}))
    return r;
  return SELECTSHEET(name);
}
