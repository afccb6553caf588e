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

  Handle document = 0;
  r = GetPropertyObject(source, "DatabaseDocument", document);
  if (document) {
    std::string url = PathToFileUrl(AddFileExtension(odbFile, "odb"));
    CallMethod(document, "storeAsURL", {Variant::str(url), Variant::array({})});
    CallMethod(IDBCONTEXT, "registerObject", {Variant::str(name), Variant::object(source)});

    PutProperty(source, "URL", ANY("sdbc:" + ClipBlanks(driver) + ":" + ClipBlanks(location)), VT_BSTR);
    PutProperty(source, "IsPasswordRequired", ANY(0), VT_BOOL);
    PutProperty(source, "TableFilter", Variant::array({Variant::str(ClipBlanks(tableFilter))}));
    if (PQ && !PQ->empty()) {
      std::vector<Handle> made;
      PutProperty(source, "Info", BuildPropertyArray(*PQ, made));
      for (Handle h : made) Release(h);
    }
    CallMethod(document, "store");
    r = CallMethod(document, "close", {Variant::boolean(false)});
    Release(document);
  } else if (r == 0) {
    r = -1;  // a data source without its database document cannot be stored
  }
  Release(source);
  ClearParams(0);
  return r;
}
