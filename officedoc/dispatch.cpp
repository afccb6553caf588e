// The parameter queue and its consumers: printing and the dispatch
// framework (".uno:" commands, the clipboard); screen updating.

#include "officedoc/dispatcher.h"
#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

// Collects named parameters in a queue that the next consuming call turns into an array of
// property objects for the office. PRINTDOCUMENT and EXECUTEDISPATCH build that array, make their
// call, release the handles made for it and then call ClearParams(0). COPYTEXT and PASTETEXT go
// through EXECUTEDISPATCH, so they send queued parameters along too. SETSCREENUPDATING uses no
// queue and pairs two locks on the document.
int16_t VantoOOClassType::SETPARAM(const std::string& name, const ANY& value, uint16_t type, uint8_t conv2url,
                                   uint8_t clearFirst) {
  if (!PQ) PQ = std::make_unique<ParamQueue>();
  else if (clearFirst) PQ->clear();
  ParamEntry e;
  e.PARM = name.substr(0, 64);
  e.VAL = value;
  e.DATATYPE = type;
  int16_t r = 0;
  if (conv2url && type != VT_BSTR) r = -1;  // kept, without the flag
  else e.CONV2URL = conv2url;
  PQ->push_back(std::move(e));
  return r;
}

int16_t VantoOOClassType::PRINTDOCUMENT(uint8_t wait) {
  if (!HasDocument()) return -2;
  // Appended to what the caller has queued; it also makes sure that PQ exists before it is
  // dereferenced below.
  SETPARAM("Wait", ANY(int(wait)), VT_BOOL);
  std::vector<Handle> made;
  Variant properties = BuildPropertyArray(*PQ, made);
  int16_t r = CallMethod(IDOCUMENT, "print", {properties});
  for (Handle h : made) Release(h);
  ClearParams(0);
  return r;
}

int16_t VantoOOClassType::EXECUTEDISPATCH(const std::string& command) {
  if (!IsLive(ISERVICEMANAGER)) return -1;
  if (!HasDocument() || !IsLive(ICONTROLLER)) return -2;
  Handle helper = 0, frame = 0;
  int16_t r = CallMethodObject(ISERVICEMANAGER, "createInstance",
                               {Variant::str("com.sun.star.frame.DispatchHelper")}, helper);
  if (!helper) {
    ClearParams(0);
    return r;
  }
  CallMethodObject(ICONTROLLER, "getFrame", {}, frame);
  std::vector<Handle> made;
  // An empty queue goes as a void value, not as an array without elements.
  Variant arguments = PQ && !PQ->empty() ? BuildPropertyArray(*PQ, made) : Variant();
  r = CallMethod(
      helper, "executeDispatch",
      {Variant::object(frame), Variant::str(command), Variant::str(""), Variant::i2(0), arguments});
  for (Handle h : made) Release(h);
  Release(frame);
  Release(helper);
  ClearParams(0);
  return r;
}

int16_t VantoOOClassType::COPYTEXT() {
  if (!HasDocument()) return -2;
  return EXECUTEDISPATCH(".uno:Copy");
}

int16_t VantoOOClassType::PASTETEXT() {
  if (!HasDocument()) return -2;
  return EXECUTEDISPATCH(".uno:Paste");
}

int16_t VantoOOClassType::SETSCREENUPDATING(uint8_t on) {
  if (!HasDocument()) return -2;
  // A Writer document of this office has no action lock: its controllers'
  // lock alone stops the redrawing there.
  auto noActionLock = [&] { return CC->LASTHR == hr::UnknownName; };
  if (on == 0) {
    // An unknown addActionLock is passed over; any other failure returns before the controllers
    // are locked.
    if (int16_t r = CallMethod(IDOCUMENT, "addActionLock"); r && !noActionLock()) return r;
    return CallMethod(IDOCUMENT, "LockControllers");
  }
  int16_t r = CallMethod(IDOCUMENT, "UnlockControllers");
  // Must stay the last call before the return, because noActionLock reads the LASTHR it leaves.
  // Both locks are undone whatever the first call gave, and the first result counts only where the
  // document has no action lock.
  int16_t unlock = CallMethod(IDOCUMENT, "removeActionLock");
  return unlock && noActionLock() ? r : unlock;
}
