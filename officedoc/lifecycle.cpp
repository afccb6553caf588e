// Connection and document lifecycle: INIT and KILL bracket one private
// office; documents are loaded, stored and closed in it.

#include <filesystem>
#include <system_error>

#include "officedoc/call_path.h"
#include "officedoc/dispatcher.h"
#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

// Starts an office connection for an instance, loads, stores and closes documents in it, and takes
// it all down again. INIT creates CC, opens its dispatcher and fetches the service manager and the
// desktop; LoadComponent needs the desktop and sets the document and controller handles that the
// later methods work on. KILL lets the handles go while the dispatcher still exists, then closes
// it and deletes CC. A null CC means no connection, and KILL then returns 0 at once.
VantoOOClassType::VantoOOClassType() = default;

VantoOOClassType::~VantoOOClassType() {
  // Derived destructors have already ended a connection of theirs; this
  // catches an instance of the base class itself.
  if (CC) KILL(2);
}

// Ends the connection while the object is still a Writer instance; KILL leaves CC null, so the
// base destructor then finds nothing to do.
VantoWriterClassType::~VantoWriterClassType() {
  if (CC) KILL(2);
}

VantoCalcClassType::~VantoCalcClassType() {
  if (CC) KILL(2);
}

int16_t VantoOOClassType::INIT(uint8_t debug) {
  // An instance initialised twice would otherwise leave its first office behind.
  if (CC) KILL(2);
  CC = new OleDispatchClassType;
  CC->LASTHR = 0;
  CC->DEBUG = debug;
  CC->LCID = 0x0400;
  CC->dispatcher = makeDispatcher();

  Handle serviceManager = 0;
  // CC stays after this failure, so LASTHR can still be read; the next INIT or the destructor
  // clears it away.
  if (CheckResult(CC->dispatcher->open(serviceManager), "CoCreateInstance")) return -2;
  ISERVICEMANAGER = serviceManager;

  Handle desktop = 0;
  CallMethodObject(ISERVICEMANAGER, "createInstance", {Variant::str("com.sun.star.frame.Desktop")}, desktop);
  if (!desktop) {
    // No office is left running for a failed INIT: the program calls no KILL then.
    ISERVICEMANAGER = 0;
    // Closing drops every handle of the connection, so the service manager is only forgotten above
    // and not released.
    CC->dispatcher->close(CloseMode::Kill);
    return -2;
  }
  IDESKTOP = desktop;
  return 0;
}

// True when the office shows one of its windows to the user: only then is
// an office handed over instead of ended.
bool VantoOOClassType::ShowsDocument() {
  // An office that cannot show windows is ruled out first, without a call to it.
  if (!CC->dispatcher->canShow() || !IDESKTOP) return false;
  Handle frames = 0;
  if (CallMethodObject(IDESKTOP, "getFrames", {}, frames) || !frames) return false;
  ANY count;
  CallMethod(frames, "getCount", {}, count);
  bool shown = false;
  for (int32_t i = 0; i < count.toInteger() && !shown; ++i) {
    Handle frame = 0, window = 0;
    CallMethodObject(frames, "getByIndex", {Variant::i4(i)}, frame);
    if (frame) CallMethodObject(frame, "getContainerWindow", {}, window);
    ANY visible;
    // A window that gives no answer counts as not shown; the first visible one ends the loop.
    if (window && CallMethod(window, "isVisible", {}, visible) == 0) shown = visible.toInteger() != 0;
    Release(window);
    Release(frame);
  }
  Release(frames);
  return shown;
}

// Mode 1 asks the office to terminate, mode 2 ends it at once, and any other value leaves it
// running if it shows a window and ends it if not.
int16_t VantoOOClassType::KILL(uint8_t mode) {
  if (!CC) return 0;
  // This lets go of the handles without closing the document, so a visible window can still be
  // found by ShowsDocument below.
  RELEASEDOCUMENT();
  ClearParams(1);
  for (auto& kept : CC->dataSources) Release(kept.second);
  CC->dataSources.clear();
  Release(IDBCONTEXT);

  int16_t result = 0;
  CloseMode close = CloseMode::Kill;
  if (mode == 1) {
    if (IDESKTOP) {
      // Noted before the request: a lost connection counts as success only if the desktop was
      // alive until then. An office that was already gone still gives -1.
      const bool reached = CC->dispatcher && CC->dispatcher->alive(IDESKTOP);
      result = CallMethod(IDESKTOP, "terminate");
      // The office may end before its answer has crossed the pipe, and the
      // bridge then finds it gone: it ended as it was asked to.
      if (result != 0 && reached && CC->LASTHR == hr::ServerUnavailable) result = 0;
    }
    close = CloseMode::Terminate;
  } else if (mode != 2) {
    // Has to come before the desktop is released, since the search for windows starts from it.
    close = ShowsDocument() ? CloseMode::HandOver : CloseMode::Kill;
  }
  Release(IDESKTOP);
  Release(ISERVICEMANAGER);
  // Comes after the releases, which go through the dispatcher, and before CC is deleted, which
  // holds it.
  if (CC->dispatcher) CC->dispatcher->close(close);
  delete CC;
  CC = nullptr;
  return result;
}

int16_t VantoOOClassType::LoadComponent(uint8_t kind, uint8_t isNew, uint8_t hidden, const std::string& url,
                                        const std::string& filter) {
  if (!IsLive(IDESKTOP)) return -1;
  // The kind matters for a new document only: 1 gives a spreadsheet, any other value a text
  // document. An existing file is loaded from its URL whatever the kind.
  std::string factory = kind == 1 ? "scalc" : "swriter";
  std::string target = isNew ? "private:factory/" + factory : url;

  if (!ClipBlanks(filter).empty()) SETPARAM("FilterName", ANY(filter), VT_BSTR);
  // Queued in every case, so PQ is never null where it is dereferenced below.
  SETPARAM("Hidden", ANY(int(hidden)), VT_BOOL);
  std::vector<Handle> made;
  Variant properties = BuildPropertyArray(*PQ, made);

  Handle document = 0;
  int16_t r =
      CallMethodObject(IDESKTOP, "LoadComponentFromURL",
                       {Variant::str(target), Variant::str("_blank"), Variant::i2(0), properties}, document);
  // The earlier document's handles go only once a new one has arrived, so after a failed load the
  // earlier one stays current. It is released here, not closed.
  if (document) {
    Release(ICONTROLLER);
    Release(IDOCUMENT);
    // Both names hold the same handle, not two references, so it is released once, through
    // IDOCUMENT, and LPDOCUMENT is just zeroed.
    IDOCUMENT = LPDOCUMENT = document;
    Handle controller = 0;
    CallMethodObject(document, "getCurrentController", {}, controller);
    ICONTROLLER = controller;
  }
  for (Handle h : made) Release(h);
  ClearParams(0);
  if (r) return r;
  // A load answered with nothing loaded did not load.
  return document ? 0 : -1;
}

void VantoOOClassType::RELEASEDOCUMENT() {
  Release(ICONTROLLER);
  if (IDOCUMENT) {
    Release(IDOCUMENT);
    LPDOCUMENT = 0;
  }
}

// Gives the style's handle, which is not released here and is the caller's to let go, or 0 if any
// step on the way fails. The two containers are released in both cases.
int32_t VantoOOClassType::GETPAGESTYLE(const std::string& name) {
  if (!HasDocument()) return 0;
  Handle families = 0, styles = 0, style = 0;
  if (GetPropertyObject(IDOCUMENT, "StyleFamilies", families) || !families) return 0;
  if (CallMethodObject(families, "getByName", {Variant::str("PageStyles")}, styles) == 0 && styles)
    CallMethodObject(styles, "getByName", {Variant::str(name)}, style);
  Release(styles);
  Release(families);
  return style;
}

int16_t VantoOOClassType::CLOSEDOCUMENT() {
  if (!HasDocument()) return -2;
  int16_t r = CallMethod(IDOCUMENT, "close", {Variant::boolean(true)});
  // If the office refuses to close, the handles stay and the document remains current for another
  // try.
  if (r == 0) RELEASEDOCUMENT();
  return r;
}

int16_t VantoOOClassType::SAVE() {
  if (!HasDocument()) return -2;
  // Preset to the answers that forbid storing: a question that fails leaves its preset in place,
  // so SAVE gives -1 and does not store on a guess.
  ANY hasLocation(0), readOnly(1);
  CallMethod(IDOCUMENT, "hasLocation", {}, hasLocation);
  CallMethod(IDOCUMENT, "isReadOnly", {}, readOnly);
  if (hasLocation.toInteger() != 0 && readOnly.toInteger() == 0) return CallMethod(IDOCUMENT, "store");
  return -1;
}

int16_t VantoOOClassType::SAVEAS(const std::string& file, const std::string& filter,
                                 uint8_t /*flag: no effect*/) {
  if (!HasDocument()) return -2;
  std::string url = PathToFileUrl(file);
  Handle property = NewPropertyValue("FilterName", ANY(filter), VT_BSTR);
  Variant array = Variant::array({property ? Variant::object(property) : Variant()});
  // storeToURL writes a copy and leaves the document at its own location, so a later SAVE still
  // goes to the earlier file. StoreToFile uses storeAsURL, which moves the document to the new
  // file.
  int16_t r = CallMethod(IDOCUMENT, "storeToURL", {Variant::str(url), array});
  Release(property);
  return r;
}

int16_t VantoOOClassType::StoreToFile(const std::string& file, uint8_t overwrite) {
  if (!HasDocument()) return -2;
  std::error_code ec;
  // With the error code passed in, a failed check throws nothing and counts as "not there"; the
  // office then decides, with Overwrite sent as false.
  if (!overwrite && std::filesystem::exists(std::filesystem::path(file), ec)) return -1;
  std::string url = PathToFileUrl(file);
  Handle property = NewPropertyValue("Overwrite", ANY(int(overwrite)), VT_BOOL);
  Variant array = Variant::array({property ? Variant::object(property) : Variant()});
  int16_t r = CallMethod(IDOCUMENT, "storeAsURL", {Variant::str(url), array});
  Release(property);
  return r;
}

void VantoOOClassType::SETLOCALE(const std::string& language, const std::string& country) {
  // Gives exactly two characters: "deu" becomes "de", "e" becomes "e" and a blank, and an empty
  // text two blanks.
  auto two = [](const std::string& s) {
    std::string t = s.substr(0, 2);
    t.resize(2, ' ');
    return t;
  };
  SLOCALE.LANGUAGE = two(language);
  SLOCALE.COUNTRY = two(country);
}

int32_t VantoOOClassType::QIRDATETOSYSDATE(int32_t day) { return day - kOfficeDateOffset; }

// Hundredths of a second to a fraction of a day: 4320000 gives 0.5. The division is done in double
// and only its result is narrowed to float.
float VantoOOClassType::QIRTIMETOSYSTIME(int32_t time) { return float(double(time) / 8640000.0); }

std::string VantoOOClassType::PathToFileUrl(const std::string& path) {
  if (!CC || !CC->dispatcher) return {};
  std::error_code ec;
  std::filesystem::path p = std::filesystem::path(ClipBlanks(path));
  // A relative path is taken from the program's current directory, as the office may have another
  // one. In /tmp, "x/../b.odt" becomes "/tmp/b.odt"; the normalising works on the text alone, so
  // the file need not exist yet.
  std::filesystem::path absolute = std::filesystem::absolute(p, ec);
  if (ec) absolute = p;
  return CC->dispatcher->fileUrl(absolute.lexically_normal().string());
}
