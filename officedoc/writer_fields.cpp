// The Writer class's fields: user fields, page number and count, date and
// time, database fields; the texts of the page header and footer; and the
// mail merge over a registered data source.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "officedoc/dispatcher.h"
#include "officedoc/values.h"
#include "officedoc/vantodoc.h"

using namespace vantodoc;

namespace {

const std::string kUserMaster = "com.sun.star.text.FieldMaster.User.";

}  // namespace

// --- fields ------------------------------------------------------------------

// A name that has its master already gets no second one (the office refuses
// it, and the field would stay out of the text): the new field joins that
// master, so that fields of one name show one value, as CHANGEUSERFIELD
// expects.
int16_t VantoWriterClassType::INSERTUSERFIELD(const std::string& name, const ANY& value) {
  if (!HasDocument()) return -2;
  Handle field = 0, masters = 0, master = 0;
  int16_t r = CallMethodObject(IDOCUMENT, "createInstance",
                               {Variant::str("com.sun.star.text.TextField.User")}, field);
  if (!field) return r;
  CallMethodObject(IDOCUMENT, "getTextFieldMasters", {}, masters);
  if (masters) {
    ANY known;
    CallMethod(masters, "hasByName", {Variant::str(kUserMaster + ClipBlanks(name))}, known);
    if (known.toInteger())
      CallMethodObject(masters, "getByName", {Variant::str(kUserMaster + ClipBlanks(name))}, master);
    Release(masters);
  }
  if (!master) {
    r = CallMethodObject(IDOCUMENT, "createInstance", {Variant::str("com.sun.star.text.FieldMaster.User")},
                         master);
    if (!master) {
      Release(field);
      return r;
    }
    PutProperty(master, "Name", ANY(name), VT_BSTR);
  }
  PutProperty(master, "Content", ANY(value.toText()), VT_BSTR);
  CallMethod(field, "attachTextFieldMaster", {Variant::object(master)});
  r = IsLive(ITEXT) ? InsertTextContent(ITEXT, field) : -2;
  Release(master);
  Release(field);
  return r;
}

int16_t VantoWriterClassType::CHANGEUSERFIELD(const std::string& name, const ANY& value) {
  if (!HasDocument()) return -2;
  Handle masters = 0, fields = 0, master = 0;
  CallMethodObject(IDOCUMENT, "getTextFieldMasters", {}, masters);
  int16_t r = CallMethodObject(IDOCUMENT, "getTextFields", {}, fields);
  if (masters) {
    r = CallMethodObject(masters, "getByName", {Variant::str(kUserMaster + ClipBlanks(name))}, master);
    if (master) {
      PutProperty(master, "Content", ANY(value.toText()), VT_BSTR);
      if (fields) r = CallMethod(fields, "refresh");
    }
  }
  for (Handle h : {master, fields, masters}) Release(h);
  return r;
}

int16_t VantoWriterClassType::INSERTPAGENUMBERFIELD(int32_t target) {
  if (!HasDocument()) return -2;
  Handle text = target ? target : ITEXT;
  if (!IsLive(text)) return -2;
  return AddPageNumberField(text);
}

int16_t VantoWriterClassType::INSERTPAGECOUNTFIELD(int32_t target) {
  if (!HasDocument()) return -2;
  Handle text = target ? target : ITEXT;
  if (!IsLive(text)) return -2;
  Handle field = 0;
  int16_t r = CallMethodObject(IDOCUMENT, "createInstance",
                               {Variant::str("com.sun.star.text.TextField.PageCount")}, field);
  if (!field) return r;
  PutProperty(field, "NumberingType", ANY(7), VT_I2);  // the page style's numbering
  r = InsertTextContent(text, field);
  Release(field);
  return r;
}

int16_t VantoWriterClassType::INSERTDATETIMEFIELD(uint8_t isDate, uint8_t isFixed) {
  if (!HasDocument()) return -2;
  if (!IsLive(ITEXT)) return -2;
  Handle field = 0;
  int16_t r = CallMethodObject(IDOCUMENT, "createInstance",
                               {Variant::str("com.sun.star.text.TextField.DateTime")}, field);
  if (!field) return r;
  PutProperty(field, "IsDate", ANY(int(isDate)), VT_BOOL);
  PutProperty(field, "IsFixed", ANY(int(isFixed)), VT_BOOL);
  r = InsertTextContent(ITEXT, field);
  Release(field);
  return r;
}

// The option is accepted and has no effect.
int16_t VantoWriterClassType::INSERTDBFIELD(const std::string& database, const std::string& table,
                                            const std::string& column, int16_t /*option*/) {
  if (!HasDocument()) return -2;
  if (!IsLive(ITEXT) || !IsLive(LPTEXTCURSOR)) return -2;
  Handle field = 0, master = 0;
  int16_t r = CallMethodObject(IDOCUMENT, "createInstance",
                               {Variant::str("com.sun.star.text.TextField.Database")}, field);
  if (!field) return r;
  r = CallMethodObject(IDOCUMENT, "createInstance", {Variant::str("com.sun.star.text.FieldMaster.Database")},
                       master);
  if (!master) {
    Release(field);
    return r;
  }
  PutProperty(master, "DataBaseName", ANY(database), VT_BSTR);
  PutProperty(master, "DataTableName", ANY(table), VT_BSTR);
  PutProperty(master, "DataColumnName", ANY(column), VT_BSTR);
  CallMethod(field, "attachTextFieldMaster", {Variant::object(master)});
  // A text cursor inserts no content of its own: the body text puts the
  // field at the cursor.
  r = CallMethod(ITEXT, "insertTextContent",
                 {Variant::object(LPTEXTCURSOR), Variant::object(field), Variant::boolean(false)});
  Release(master);
  Release(field);
  return r;
}

// --- page header and footer texts ---------------------------------------------

// A cursor made in a header text stands at its start; moved to its end, the
// pieces written one after another read in the order written ("Страница ",
// the page number, " из ", the page count), as fields inserted there do.
int16_t VantoWriterClassType::WriteHeaderFooterContent(uint8_t which, int16_t kind, const std::string& text) {
  if (!HasDocument()) return -2;
  Handle style = GETPAGESTYLE();
  if (!style) return -1;
  Handle target = 0, cursor = 0;
  int16_t r = GetPropertyObject(style, which == 1 ? "HeaderText" : "FooterText", target);
  Release(style);
  if (!target) return r ? r : -1;  // switched off: there is no text to write into
  r = CallMethodObject(target, "createTextCursor", {}, cursor);
  if (cursor) {
    r = CallMethod(cursor, "gotoEnd", {Variant::boolean(false)});
    switch (kind) {
      case 0: r = InsertString(target, cursor, text, 0); break;
      case 1: r = INSERTPAGENUMBERFIELD(target); break;
      case 2: r = INSERTPAGECOUNTFIELD(target); break;
      case 3: r = WRITECONTROLCHAR(int16_t(ANY(text).toInteger()), 0, target); break;
      default: break;
    }
  }
  Release(cursor);
  Release(target);
  return r;
}

int16_t VantoWriterClassType::WRITEPAGEHEADER(int16_t kind, const std::string& text) {
  if (!HasDocument()) return -2;
  return WriteHeaderFooterContent(1, kind, text);
}

int16_t VantoWriterClassType::WRITEPAGEFOOTER(int16_t kind, const std::string& text) {
  if (!HasDocument()) return -2;
  return WriteHeaderFooterContent(2, kind, text);
}

// --- mail merge ----------------------------------------------------------------

// This office's mail merge job reads its form letter from a file
// ("DocumentURL"; the job's own document is an empty one), so the open
// document goes there as a copy, with what was written since it was last
// stored. The copy lies in the office's own folder where there is one.
std::string VantoWriterClassType::StoreMergeCopy() {
  std::error_code ec;
  std::filesystem::path folder = CC->dispatcher->officeFolder();
  if (folder.empty() || !std::filesystem::is_directory(folder, ec))
    folder = std::filesystem::temp_directory_path(ec);
  std::string path = (folder / "vantodoc-merge-XXXXXX.odt").string();
  int fd = mkstemps(path.data(), 4);
  if (fd < 0) return {};
  ::close(fd);
  Handle filter = NewPropertyValue("FilterName", ANY("writer8"), VT_BSTR);
  Handle overwrite = NewPropertyValue("Overwrite", ANY(1), VT_BOOL);
  int16_t r = CallMethod(IDOCUMENT, "storeToURL",
                         {Variant::str(PathToFileUrl(path)),
                          Variant::array({Variant::object(filter), Variant::object(overwrite)})});
  Release(filter);
  Release(overwrite);
  if (r) {
    std::filesystem::remove(path, ec);
    return {};
  }
  return path;
}

// A data source the database context does not know answers -1: nothing is
// merged. The job runs with no arguments of "execute": its properties carry
// everything, and this office refuses the nameless value an argument list
// would hold.
int16_t VantoWriterClassType::MAILMERGE(const std::string& dataSource, const std::string& command,
                                        int16_t outputType, int32_t commandType) {
  if (!HasDocument()) return -2;
  if (int16_t r = GetDatabaseContext()) return r;
  if (!IsLive(IDBCONTEXT)) return -2;

  Handle source = 0, connection = 0, job = 0;
  ANY known;
  int16_t r = CallMethod(IDBCONTEXT, "hasByName", {Variant::str(dataSource)}, known);
  if (known.toInteger()) r = CallMethodObject(IDBCONTEXT, "getByName", {Variant::str(dataSource)}, source);
  if (!source) {
    ClearParams(0);
    return -1;
  }
  auto done = [&](int16_t result) {
    for (Handle h : {job, connection, source}) Release(h);
    ClearParams(0);
    return result;
  };
  r = CallMethodObject(source, "getConnection", {Variant::str(""), Variant::str("")}, connection);
  if (r) return done(r);
  r = CallMethodObject(ISERVICEMANAGER, "createInstance", {Variant::str("com.sun.star.text.MailMerge")}, job);
  if (!job) return done(r ? r : -1);

  PutProperty(job, "ActiveConnection", Variant::object(connection));
  PutProperty(job, "DataSourceName", ANY(dataSource), VT_BSTR);
  PutProperty(job, "CommandType", ANY(commandType), VT_I4);
  PutProperty(job, "Command", ANY(command), VT_BSTR);
  PutProperty(job, "OutputType", ANY(int(outputType)), VT_I2);
  std::string letter = StoreMergeCopy();
  if (!letter.empty()) PutProperty(job, "DocumentURL", ANY(PathToFileUrl(letter)), VT_BSTR);
  if (PQ) {
    for (const ParamEntry& e : *PQ) {
      ANY value = e.CONV2URL ? ANY(PathToFileUrl(e.VAL.toText())) : e.VAL;
      PutProperty(job, ClipBlanks(e.PARM), value, e.DATATYPE);
    }
  }
  r = CallMethod(job, "execute", {Variant::array({})});
  r = done(r);
  if (!letter.empty()) {
    std::error_code ec;
    std::filesystem::remove(letter, ec);
  }
  return r;
}
