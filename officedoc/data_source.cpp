// Registration of a database with the office under a name, so that
// database fields and mail merges find it. The registration lives in the
// instance's private profile and ends with its office; the .odb stays.

#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

int16_t VantoOOClassType::INSERTDATASOURCE(const std::string& name, const std::string& location,
                                           const std::string& driver, const std::string& odbFile,
                                           const std::string& tableFilter) {
  if (!HasDocument()) return -2;
  if (int16_t r = GetDatabaseContext()) return r;
  if (!IDBCONTEXT) return 0;

  Handle source = 0;
  int16_t r = CallMethodObject(IDBCONTEXT, "createInstance", {}, source);
  if (!source) return r;

  ANY registered;
  CallMethod(IDBCONTEXT, "hasByName", {Variant::str(name)}, registered);
  if (registered.toInteger() != 0) CallMethod(IDBCONTEXT, "revokeObject", {Variant::str(name)});
  auto earlier = CC->dataSources.find(name);
  if (earlier != CC->dataSources.end()) {
    Release(earlier->second);
    CC->dataSources.erase(earlier);
  }

  Handle document = 0;
  bool made = false;
  r = GetPropertyObject(source, "DatabaseDocument", document);
  if (document) {
    // A file not written or a name not registered leaves the caller's fields
    // and mail merges nothing to find: that failure is the call's, and the
    // failed call's error stays in LASTHR past the closing below.
    std::string url = PathToFileUrl(AddFileExtension(odbFile, "odb"));
    r = CallMethod(document, "storeAsURL", {Variant::str(url), Variant::array({})});
    if (r == 0) r = CallMethod(IDBCONTEXT, "registerObject", {Variant::str(name), Variant::object(source)});
    if (r == 0) {
      made = true;
      PutProperty(source, "URL", ANY("sdbc:" + ClipBlanks(driver) + ":" + ClipBlanks(location)), VT_BSTR);
      PutProperty(source, "IsPasswordRequired", ANY(0), VT_BOOL);
      PutProperty(source, "TableFilter", Variant::array({Variant::str(ClipBlanks(tableFilter))}));
      if (PQ && !PQ->empty()) {
        std::vector<Handle> built;
        PutProperty(source, "Info", BuildPropertyArray(*PQ, built));
        for (Handle h : built) Release(h);
      }
      r = CallMethod(document, "store");
    }
    const int32_t failure = CC->LASTHR;
    int16_t closed = CallMethod(document, "close", {Variant::boolean(false)});
    if (r == 0) r = closed;
    else CC->LASTHR = failure;
    Release(document);
  } else if (r == 0) {
    r = -1;  // a data source without its database document cannot be stored
  }
  if (made) CC->dataSources[name] = source;
  else Release(source);
  ClearParams(0);
  return r;
}
