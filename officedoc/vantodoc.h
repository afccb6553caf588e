#pragma once
// vantodoc: the office library. Its three exported classes create, fill,
// format, save and print LibreOffice Writer and Calc documents in an office
// of their own: INIT starts a private office (its own profile and pipe),
// KILL ends it. Only these classes leave the library.
//
// Result convention of the methods: 0 success; -1 a called office operation
// or the method's own precondition failed; -2 no document, no connection, or
// an object handle that is no live object of this instance; 254 a failed
// property read or write passed on. Texts are UTF-8 both ways. Objects are
// handles (LONG) into the instance's own object table, never pointers.
//
// An instance belongs to the thread that called its INIT.

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "officedoc/any.h"
#include "officedoc/variant.h"

#define VANTODOC_API __attribute__((visibility("default")))

namespace vantodoc {
class Dispatcher;
}

// A parameter the caller may leave out.
template <class T>
using Omit = std::optional<T>;

// One entry of the parameter queue PQ.
struct ParamEntry {
  std::string PARM;       // the property name
  ANY VAL;                // its value
  uint16_t DATATYPE = 0;  // the type the value is sent as
  uint8_t CONV2URL = 0;   // 1: a file path the consumer turns into a URL
};
using ParamQueue = std::vector<ParamEntry>;

struct LocaleGroup {
  std::string LANGUAGE = "  ";
  std::string COUNTRY = "  ";
};

// Where the office is and how long it may take; process-wide.
struct OfficeOptions {
  std::string programFolder = "/usr/lib/libreoffice/program";
  // The template profile's folder; empty: $XDG_CACHE_HOME (or ~/.cache)
  // followed by Tallix/Work.
  std::string cacheFolder;
  // A call the office has not answered by then ends it: the call fails.
  std::chrono::milliseconds callDeadline{std::chrono::minutes(2)};
  // Starting and connecting to the office, the template profile included.
  std::chrono::milliseconds startDeadline{std::chrono::minutes(2)};
  // KILL(1): how long an office asked to terminate may take before it is ended.
  std::chrono::milliseconds terminateGrace{std::chrono::seconds(10)};
};

// The instance's call path (field CC): made by INIT, destroyed by KILL.
struct OleDispatchClassType {
  uint8_t DEBUG = 0;  // 1: every failed call shows a box through the message hook
  uint8_t INITOLE = 0;
  int32_t LCID = 0x0400;
  int32_t LASTHR = 0;                       // the bridge's HRESULT of the last call checked
  std::vector<vantodoc::Variant> VTVECTOR;  // one row of cells
  std::unique_ptr<vantodoc::Dispatcher> dispatcher;
  // The data sources registered through this instance, by name, held while
  // its office runs: a registered source whose last reference is let go is
  // taken down by the office while a lookup by its name may be handing it
  // out, disposed, to the next caller.
  std::map<std::string, vantodoc::Handle> dataSources;
  ~OleDispatchClassType();
};

class VANTODOC_API VantoOOClassType {
 public:
  // A box the library shows: the debug box of a failed call (with DEBUG 1)
  // and the failure to end the office. The program sets one at start.
  using MessageHook = std::function<void(const std::string& caption, const std::string& text)>;
  static void SetMessageHook(MessageHook hook);
  static void SetOptions(const OfficeOptions& options);
  static OfficeOptions Options();

  VantoOOClassType();
  // An instance still connected ends its office as KILL(2) does.
  virtual ~VantoOOClassType();
  VantoOOClassType(const VantoOOClassType&) = delete;
  VantoOOClassType& operator=(const VantoOOClassType&) = delete;

  // Fields.
  OleDispatchClassType* CC = nullptr;
  int32_t ISERVICEMANAGER = 0;
  int32_t IDESKTOP = 0;
  int32_t IDOCUMENT = 0;
  int32_t LPDOCUMENT = 0;
  LocaleGroup SLOCALE;
  int32_t ICONTROLLER = 0;
  int32_t IGRAPHIC = 0;
  int32_t IDBCONTEXT = 0;
  std::unique_ptr<ParamQueue> PQ;

  virtual void RELEASEDOCUMENT();
  virtual int32_t GETPAGESTYLE(const std::string& name = {});

  int16_t INIT(uint8_t debug);
  int16_t KILL(uint8_t mode);
  int16_t CLOSEDOCUMENT();
  int16_t SAVE();
  int16_t SAVEAS(const std::string& file, const std::string& filter, uint8_t flag = 0);
  void SETLOCALE(const std::string& language = {}, const std::string& country = {});
  int32_t QIRDATETOSYSDATE(int32_t day);
  float QIRTIMETOSYSTIME(int32_t time);

  int16_t SETPAGEMARGINS(Omit<int32_t> left = {}, Omit<int32_t> right = {}, Omit<int32_t> top = {},
                         Omit<int32_t> bottom = {});
  int16_t SETPAGEPROPS(Omit<uint8_t> landscape = {});

  int16_t SETSCREENUPDATING(uint8_t on);
  int16_t EXECUTEDISPATCH(const std::string& command);
  int16_t PASTETEXT();
  int16_t COPYTEXT();
  int16_t PRINTDOCUMENT(uint8_t wait);
  int16_t SETPARAM(const std::string& name, const ANY& value, uint16_t type, uint8_t conv2url = 0,
                   uint8_t clearFirst = 0);
  int16_t INSERTDATASOURCE(const std::string& name, const std::string& location, const std::string& driver,
                           const std::string& odbFile, const std::string& tableFilter);

 protected:
  using Handle = vantodoc::Handle;
  using Variant = vantodoc::Variant;

  // Documents (kind 1 Calc, any other Writer).
  int16_t LoadComponent(uint8_t kind, uint8_t isNew, uint8_t hidden, const std::string& url,
                        const std::string& filter);
  int16_t StoreToFile(const std::string& file, uint8_t overwrite);
  // True while the instance has a live document (IDOCUMENT).
  bool HasDocument() const;
  // True when `h` is a live object of this instance.
  bool IsLive(Handle h) const;

  // The call path.
  int16_t InvokeByName(Handle object, std::string_view name, std::vector<Variant> args, uint16_t kind,
                       Variant& result);
  int16_t PutProperty(Handle object, std::string_view name, const ANY& value, uint16_t type);
  int16_t PutProperty(Handle object, std::string_view name, const Variant& value);
  int16_t GetProperty(Handle object, std::string_view name, ANY& target);
  int16_t GetPropertyObject(Handle object, std::string_view name, Handle& target);
  int16_t GetPropertyVariant(Handle object, std::string_view name, Variant& target);
  int16_t CallMethod(Handle object, std::string_view name, std::vector<Variant> args = {});
  int16_t CallMethod(Handle object, std::string_view name, std::vector<Variant> args, ANY& target);
  int16_t CallMethodObject(Handle object, std::string_view name, std::vector<Variant> args, Handle& target);
  int16_t CallMethodVariant(Handle object, std::string_view name, std::vector<Variant> args, Variant& target);
  int16_t CheckResult(int32_t hresult, const std::string& description);
  void Release(Handle& h);  // releases and clears

  // Values, structs and the parameter queue.
  void ClearParams(uint8_t destroy);
  // The queue as a property array; the structs' handles are added to `made`
  // for the caller to release once the call is done.
  Variant BuildPropertyArray(const ParamQueue& queue, std::vector<Handle>& made);
  Handle NewStruct(std::string_view type);
  Handle NewPropertyValue(const std::string& name, const ANY& value, uint16_t type);
  Handle NewNamedValue();
  Handle NewLocale();
  Handle NewSize(int32_t width, int32_t height);
  Handle NewTableBorder(int32_t sides, int32_t inner, int32_t outer, int32_t colour, int32_t distance);
  Handle NewBorderLine(int32_t colour, int32_t inner, int32_t outer, int32_t distance);
  int32_t AddCell(const ANY& value, Omit<uint16_t> type = {}, std::vector<Variant>* queue = nullptr);
  int32_t SplitToVector(const std::string& text, const std::string& delimiter, uint8_t asText);
  void FreeVector();
  std::string PathToFileUrl(const std::string& path);

  // Shared text and style routines.
  int16_t InsertString(Handle text, Handle range, const std::string& s, uint8_t absorb);
  int16_t InsertTextContent(Handle text, Handle content);
  int16_t AddPageNumberField(Handle text);
  int16_t SetFontStyleProps(Handle object, double weight, uint8_t posture, int16_t underline, int32_t colour);
  int16_t SetFontNameProps(Handle object, const std::string& fontName, int16_t height);
  int16_t GetDatabaseContext();

 private:
  int16_t ConsumeParamsAsArray(Variant& array, std::vector<Handle>& made);
  bool ShowsDocument();
};

class VANTODOC_API VantoWriterClassType : public VantoOOClassType {
 public:
  ~VantoWriterClassType() override;

  // Releases the Writer references, then the base ones.
  void RELEASEDOCUMENT() override;
  // The page style in force at the text cursor; the name is not used.
  int32_t GETPAGESTYLE(const std::string& name = {}) override;

  int16_t NEWDOCUMENT(uint8_t hidden);
  int16_t OPENDOCUMENT(const std::string& fileName, const std::string& filterName = {}, uint8_t hidden = 0);
  using VantoOOClassType::SAVE;
  int16_t SAVE(const std::string& fileName, uint8_t overwrite);  // as ".odt"

  int16_t SETPAGEHEADER(uint8_t on, int16_t distance, uint8_t adjust);
  int16_t SETPAGEFOOTER(uint8_t on, int16_t distance, uint8_t adjust);
  int16_t SETPAGEBREAK(int16_t breakType);
  int16_t SETVIEWSETTINGS();

  int16_t WRITESTRING(const std::string& text, uint8_t absorb, uint8_t followView);
  int16_t WRITEMULTILINE(const std::string& text, uint8_t breakMode, uint8_t absorb, uint8_t followView);
  int16_t WRITECONTROLCHAR(int16_t code, uint8_t absorb, int32_t target);
  int16_t MOVECURSOR(int16_t kind, uint8_t expand, uint8_t followView, Omit<int16_t> count = {},
                     int32_t cursor = 0);
  int16_t COLLAPSECURSOR(uint8_t toStart, uint8_t followView);
  int16_t ADJUSTTEXT(uint8_t adjust);
  int16_t SETCHARFONT(const std::string& fontName = {}, int16_t height = 0);
  int16_t WRITETABLE(int32_t row, int32_t column, const ANY& value, uint8_t absorb, uint8_t followView);
  int16_t ADDGRAPHIC(const std::string& fileName, int32_t anchorType, uint8_t embed, int32_t width,
                     int32_t height);

  // Character style of the current cursor and of the current cell range.
  int16_t SETFONTSTYLE(double weight, uint8_t posture, int16_t underline, int32_t colour);
  int16_t SETCELLFONTSTYLE(double weight, uint8_t posture, int16_t underline, int32_t colour);
  int16_t SETCELLFONT(const std::string& fontName = {}, int16_t height = 0);

  // Tables. Rows, columns, counts and positions are 32-bit: a table may pass
  // 32767 rows.
  int16_t CREATETABLE(int32_t rows, int32_t columns, const std::string& name = {});
  int16_t SELECTTABLE(const std::string& nameOrNumber);
  int16_t GETTABLENAME(std::string& name);
  int16_t SETTABLERANGE(const std::string& range);
  int16_t RANGEINDEXTONAME(std::string& name, int32_t row, int32_t column);
  int16_t RANGEINDEXTONAME(std::string& name, int32_t row1, int32_t column1, int32_t row2, int32_t column2);
  // The number of rows, or a negative result code.
  int32_t GETTABLEROWSCOUNT();
  int16_t INSERTTABLEROWS(int32_t count, Omit<int32_t> position = {});
  int16_t WRITEQUEUE(uint8_t newTable, const QUEUE& records, const std::string& rawColumns = {},
                     const std::string& columns = {}, const std::string& dateColumns = {},
                     const std::string& timeColumns = {});
  int16_t MERGETABLECELLS(const std::string& range);
  int16_t SETBORDERS(int32_t sides, int32_t innerWidth, int32_t outerWidth, int32_t distance, int32_t colour);

  // Mail merge and database fields.
  int16_t MAILMERGE(const std::string& dataSource, const std::string& command, int16_t outputType,
                    int32_t commandType);
  int16_t INSERTDBFIELD(const std::string& database, const std::string& table, const std::string& column,
                        int16_t option = 0);

  // Page header and footer texts: kind 0 text, 1 page number, 2 page count,
  // 3 a control character (its code as the text).
  int16_t WRITEPAGEHEADER(int16_t kind, const std::string& text = {});
  int16_t WRITEPAGEFOOTER(int16_t kind, const std::string& text = {});

  // Fields; a target is a text object (0: the body text).
  int16_t INSERTUSERFIELD(const std::string& name, const ANY& value);
  int16_t CHANGEUSERFIELD(const std::string& name, const ANY& value);
  int16_t INSERTPAGENUMBERFIELD(int32_t target = 0);
  int16_t INSERTPAGECOUNTFIELD(int32_t target = 0);
  int16_t INSERTDATETIMEFIELD(uint8_t isDate, uint8_t isFixed);

  // Search and replace: FINDFIRST and FINDNEXT answer 1 for a hit, which
  // becomes the text cursor.
  int16_t FINDFIRST(const std::string& searchText, uint8_t caseSensitive, uint8_t wholeWords,
                    uint8_t backwards, uint8_t followView);
  int16_t FINDNEXT(uint8_t followView);
  int16_t REPLACEALL(const std::string& searchText, const std::string& replaceText, uint8_t caseSensitive,
                     uint8_t wholeWords, uint8_t reserved = 0);

  int32_t ITEXT = 0;
  int32_t ITEXTCURSOR = 0;
  int32_t LPTEXTCURSOR = 0;
  int32_t IVIEWCURSOR = 0;
  int32_t ITEXTTABLE = 0;
  int32_t LPCURRENTCURSOR = 0;
  int32_t ISEARCHDESCR = 0;
  int32_t LPFOUND = 0;
  int32_t ITEXTTABLECURSOR = 0;

 protected:
  int16_t AttachDocumentText();
  int16_t SyncViewCursor(uint8_t expand);
  int16_t InsertTextAt(Handle target, uint8_t intoBody, Handle range, uint8_t followView, uint8_t absorb,
                       const std::string& text);
  void ReleaseTextCursor();
  void ReleaseTableCursor();
  void ReleaseSearch();
  int16_t SetParaAdjust(uint8_t adjust, Handle range);
  int16_t SetHeaderFooterOn(uint8_t which, uint8_t on, int16_t distance, uint8_t adjust);
  // The cell at a position counted from 1; 0 when none, -2 without a table.
  Handle GetTableCell(int32_t row, int32_t column);
  void SetCurrentCursor(Handle range);
  int16_t WriteHeaderFooterContent(uint8_t which, int16_t kind, const std::string& text);
  // A search hit becomes the text cursor and the current cursor.
  int16_t TakeSearchHit(Handle hit, uint8_t followView);
  // The open document stored to a temporary file for the mail merge job.
  std::string StoreMergeCopy();
};

// Rows, columns and sheets count from 1 and are given row first; a text
// that holds a decimal number names a sheet, column or line by position.
class VANTODOC_API VantoCalcClassType : public VantoOOClassType {
 public:
  ~VantoCalcClassType() override;

  // Releases the current range and the Calc references, then the base ones.
  void RELEASEDOCUMENT() override;
  // The page style of the current sheet; the name is not used.
  int32_t GETPAGESTYLE(const std::string& name = {}) override;

  // Documents and sheets.
  int16_t NEWDOCUMENT(uint8_t hidden);
  int16_t OPENDOCUMENT(const std::string& fileName, const std::string& filterName = {}, uint8_t hidden = 0);
  using VantoOOClassType::SAVE;
  int16_t SAVE(const std::string& fileName, uint8_t overwrite);  // as ".ods"
  int16_t SELECTSHEET(const std::string& sheet);
  // Position counted from 1; omitted: after the last sheet.
  int16_t INSERTSHEET(const std::string& name, Omit<int32_t> position = {});

  // The current range; select 1 also selects it in the view.
  int16_t SETCELL(int32_t row, int32_t column, uint8_t select = 0);
  int16_t SETRANGE(int32_t row1, int32_t column1, int32_t row2, int32_t column2, uint8_t select = 0);
  int16_t SETRANGE(const std::string& name, uint8_t select = 0);
  int16_t SETROW(int32_t row, uint8_t select = 0);
  int16_t SETCOLUMN(const std::string& column, uint8_t select = 0);  // letters or number
  int16_t SETROWS(const std::string& span, uint8_t select = 0);      // "2:4", "3"
  int16_t SETCOLUMNS(const std::string& span, uint8_t select = 0);   // "A:C", "1:3"
  int16_t SETUSEDRANGE(uint8_t select = 0);
  // The bounds counted from 1 into the variables given (null: not asked).
  int16_t GETCURRENTRANGE(ANY* startRow = nullptr, ANY* startColumn = nullptr, ANY* endRow = nullptr,
                          ANY* endColumn = nullptr);

  // Cell values, rows and queues. Modes: GETCELL 0 by content, 1 value,
  // 2 text, 3 formula; WRITECELL 0 automatic, 1 number, 2 text, 3 formula,
  // 4 a day number as a date, 5 a time value as a time.
  int16_t GETCELL(int32_t row, int32_t column, ANY& value, uint8_t mode);
  int16_t WRITECELL(int32_t row, int32_t column, const ANY& value, uint8_t mode);
  // The number of values in the row buffer, -1 without a sheet.
  int16_t ADDROWBUFFER(const ANY& value, uint8_t asText);
  // Values omitted: the row buffer; an empty delimiter: ",".
  int16_t WRITEROW(int32_t row, int32_t column, Omit<std::string> values = {},
                   const std::string& delimiter = {}, uint8_t asText = 0, uint8_t select = 0);
  int16_t WRITEQUEUE(int32_t row, int32_t column, const QUEUE& records, const std::string& rawColumns = {},
                     const std::string& columns = {}, const std::string& dateColumns = {},
                     const std::string& timeColumns = {});
  // A block of rows in one call each way, a record a row; both leave the
  // block current. GETRANGE reads the cells from (row1, column1) to (row2,
  // column2) by content, as GETCELL's mode 0 reads one: a number its value,
  // a text its text, a formula its formula, an empty cell nothing.
  // WRITERANGE writes the records from (row, column) on, each value as it
  // is held: a number a number cell, a text a text cell (never read as a
  // number, a tab in it kept), nothing an empty cell; a shorter record
  // leaves the rest of its row empty.
  int16_t GETRANGE(int32_t row1, int32_t column1, int32_t row2, int32_t column2, QUEUE& records);
  int16_t WRITERANGE(int32_t row, int32_t column, const QUEUE& records);

  // Formats of the current range; colours 0x00BBGGRR.
  int16_t SETFONTSTYLE(double weight, uint8_t posture, int16_t underline, int32_t colour);
  int16_t SETCHARFONT(const std::string& fontName = {}, int16_t height = 0);
  int16_t SETRANGEBACKCOLOUR(int32_t colour);
  int16_t SETTEXTWRAP(uint8_t wrap);
  int16_t SETVERTALIGN(uint8_t align);
  int16_t SETHORIZALIGN(uint8_t align);
  int16_t MERGECELLS(uint8_t merge, Omit<int32_t> horizontal = {}, Omit<int32_t> vertical = {},
                     Omit<uint8_t> wrap = {});
  int16_t SETBORDERS(int32_t sides, int32_t innerWidth, int32_t outerWidth, int32_t distance, int32_t colour);
  // Omitted: the optimal width (height).
  int16_t SETCOLUMNWIDTH(Omit<int32_t> width = {});
  int16_t SETROWHEIGHT(Omit<int32_t> height = {});
  int16_t FREEZEPANES(int32_t rowCount, int32_t columnCount);

  // Page header and footer of the current sheet's page style; an omitted
  // part is left as it is.
  int16_t SETPAGEHEADER(uint8_t on, int16_t distance);
  int16_t SETPAGEFOOTER(uint8_t on, int16_t distance);
  int16_t WRITEPAGEHEADER(Omit<std::string> left = {}, Omit<std::string> centre = {},
                          Omit<std::string> right = {});
  int16_t WRITEPAGEFOOTER(Omit<std::string> left = {}, Omit<std::string> centre = {},
                          Omit<std::string> right = {});

  // Number formats in the locale of SETLOCALE. Keys are 32-bit: a
  // document's later locales get keys past 32767.
  int32_t GETFORMATNUM(const std::string& formatCode, uint8_t add);
  int16_t SETFORMAT(int32_t kind, uint8_t thousands, uint8_t red, int16_t decimals, int16_t leading);
  int16_t SETFORMAT(const std::string& format);  // a format code, or a kind as a number

  int32_t ISHEETS = 0;
  int32_t ISHEET = 0;
  int32_t ISHEETVIEW = 0;
  int32_t IRANGE = 0;
  int32_t LPRANGE = 0;
  int32_t INUMBERFORMATS = 0;

 protected:
  int16_t LoadSheets();
  int16_t LoadNumberFormats();
  int16_t SetCurrentRange(Handle range, uint8_t select);
  void ReleaseRange();
  // kind 1 rows, 2 columns.
  int16_t SelectLine(uint8_t kind, uint8_t select, const std::string& line);
  int16_t SelectLineRange(uint8_t select, uint8_t kind, const std::string& span);
  int16_t WriteRowBuffer(int32_t row, int32_t column, uint8_t select);
  int16_t SetLinesSize(uint8_t kind, int32_t size, uint8_t optimal);
  // which 1 header, 2 footer.
  int16_t SetSheetHeaderFooterOn(uint8_t which, uint8_t on, int16_t distance);
  int16_t WriteSheetHeaderFooterText(uint8_t which, const Omit<std::string>& left,
                                     const Omit<std::string>& centre, const Omit<std::string>& right);

 private:
  void ReleaseCalcObjects();
};
