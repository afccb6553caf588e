#pragma once
// What a window is made of, as the program side declares it and the GUI side
// (Qt or headless) builds it: plain data, copied between threads.
//
// Values travel as raw text: a number as Decimal::toString ("-12.50"), a date
// as its day number, a time as its clock value, a text as UTF-8, a check box
// as "1"/"0", a sheet as its tab number, an option group as the chosen
// option's value. The GUI side formats raw values with the control's picture
// for display and parses what the user types back into raw values.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/decimal.h"
#include "platform/runtime/use.h"

namespace ui {

enum class ControlKind {
  Prompt,   // a caption
  Text,     // a value shown read-only, formatted by its picture
  Entry,    // a one-line entry with a picture
  TextBox,  // a multi-line text
  Check,
  Options,  // an option group; its Radio children carry the values
  Radio,
  Spin,
  DropList,  // choose one of the items
  Combo,     // type or choose
  Button,
  Sheet,  // tabs; its Tab children are containers
  Tab,
  Group,   // a framed container with a caption
  Row,     // a container laying its children out side by side
  Column,  // a container laying its children out one under another
  Grid,    // a container laying its children out in rows of cells: captions
           // in the first column, the fields they name lined up beside them
  Progress,
  List,
  Tree,
  Image,
  Chart,     // columns of values by position, one per series
  Stretch,   // empty room that takes the slack of a row or column
  Menu,      // a menu of the window's menu bar, or a submenu of one
  MenuItem,  // an item of a menu; text "-" is a separator line
};

using ::Use;
using ::ValueKind;
enum class Align { Default, Left, Center, Right };
// What the right mouse button and the keypad plus do in an entry: open the
// calendar or the calculator, nothing, or come to the procedure as the
// entry's alert key (a lookup of its own, as a person picked from a list).
enum class Picker { Auto, None, Calendar, Calculator, Lookup };
// How an image control shows its picture in the room it has.
enum class ImageFit {
  Natural,  // at its own size times the zoom; scroll bars when it does not fit
  Whole,    // the whole picture fitted into the room, keeping its shape
  Width,    // the room's width, keeping its shape; scrolled up and down
};

constexpr uint32_t kNoColor = 0xffffffff;  // colours are 0x00BBGGRR

struct Font {
  std::string family = {};
  int size = 0;  // points; 0 = the window's
  bool bold = false;
  bool italic = false;
  bool operator==(const Font&) const = default;
};

// A picture handed over in memory: 0xAARRGGBB pixels, row by row from the top.
struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels = {};
};

// What a chart control draws: at each position of the horizontal axis one
// column per series, side by side.
struct ChartSeries {
  std::string name = {};
  uint32_t color = kNoColor;
  std::vector<Decimal> values = {};  // one per position
  bool operator==(const ChartSeries&) const = default;
};
struct Chart {
  std::vector<std::string> positions = {};  // the horizontal axis' labels
  std::vector<ChartSeries> series = {};
  std::string xTitle = {}, yTitle = {};  // the axes' titles
  std::string signature = {};            // a small text in a corner; none when empty
  Font font = {};                        // the chart's texts
  Font axisFont = {};                    // the axes' titles
  bool operator==(const Chart&) const = default;
};

struct Item {  // a row of a drop list or combo
  std::string text = {};
  std::string text2 = {};  // second column, if any
  std::string icon = {};
  std::string value = {};  // raw value given to the use variable; text when empty
};

struct Column {  // a column of a list or tree
  std::string title = {};
  int width = 0;  // dialog units; 0 = fitted
  Align align = Align::Left;
  std::string picture = {};
  std::string group = {};  // title of the column group over it, if any
  bool icon = false;       // cells may carry an icon
};

// Where a list's column stands: its number in the declaration (1-based), its
// width in dialog units and whether it is shown. A list's layout names its
// columns in the order they are shown; the user arranges it with the mouse
// and a column layout keeps it.
struct ColumnState {
  int column = 0;
  int width = 0;
  bool hidden = false;
  bool operator==(const ColumnState&) const = default;
};

struct Cell {
  std::string text = {};  // already formatted
  std::string icon = {};
  uint32_t color = kNoColor, background = kNoColor;
  uint32_t selectedColor = kNoColor, selectedBackground = kNoColor;
  bool bold = false;
};

struct Row {
  std::vector<Cell> cells = {};
  int level = 0;  // tree lists: depth, 1 = top; negative = shown collapsed
  bool hasChildren = false;
};

// The in-place editor open on one cell of a list.
struct CellEditor {
  int row = 0, column = 0;  // 1-based; row 0: no editor
  bool spin = false;
  std::string picture;
  ValueKind valueKind = ValueKind::Text;
  int maxChars = 0;
  std::string value;     // raw
  std::string min, max;  // spin range
};

// A page of a list: the rows the user sees, and where they stand in the
// whole (for the scroll bar of a paged list).
struct ListPage {
  std::vector<Row> rows = {};
  int selected = 0;  // 1-based row of the page; 0 none
  // A paged list's scroll bar: where the page stands in the whole and how
  // much of it the page shows, both in thousandths (estimated from the key
  // values, as counting a large view would take long); thumb 0: no bar.
  int position = 0;
  int thumb = 0;
  bool paged = false;  // rows come a page at a time from the program
  int sortColumn = 0;  // the header's sort mark: 1-based column, 0 none
  bool sortDescending = false;
  CellEditor editor;
};

struct ControlSpec {
  int id = 0;
  int parent = 0;  // containing control; 0 = the window
  ControlKind kind = ControlKind::Prompt;
  std::string name = {};  // the program's label, for the driver ("?LOC:DATE")
  std::string text = {};  // caption; '&' marks the hot key
  std::string picture = {};
  std::string tip = {};  // tool tip; "\n" starts its second line
  std::string icon = {};
  int key = 0;  // hot key code
  ValueKind valueKind = ValueKind::Text;
  int maxChars = 0;        // entries of texts: the width of the use variable
  std::string value = {};  // raw
  bool hidden = false, disabled = false, readOnly = false, required = false;
  bool isDefault = false;  // Enter presses it
  bool isCancel = false;   // Esc presses it
  bool flat = false;
  bool password = false;
  bool immediate = false;  // entries: report every change (NewSelection)
  Align align = Align::Default;
  Picker picker = Picker::Auto;
  Font font = {};
  uint32_t color = kNoColor, background = kNoColor;
  int width = 0, height = 0;  // dialog units; 0 = natural size
  // Where a child of a grid stands: its row and column (0-based) and the
  // columns it takes.
  int gridRow = 0, gridColumn = 0, gridSpan = 1;
  // Spin boxes: range and step as raw numbers; steps, when given, are the
  // only values the box offers.
  std::string min = {}, max = {}, step = {};
  std::vector<std::string> steps = {};
  std::vector<Item> items = {};  // drop lists, combos
  int itemColumns = 1;
  std::vector<Column> columns = {};      // lists, trees
  std::vector<ColumnState> layout = {};  // lists: as arranged; empty = as declared
  ListPage page = {};
  std::string optionValue = {};  // Radio: the value it gives its group
  bool trackMouse = false;       // reports the mouse entering and leaving it
  // Drag and drop between controls: what the user can drag from this one,
  // and what may be dropped on it (the program's own identifiers).
  std::string dragId = {};
  std::vector<std::string> dropIds = {};
  // Images: a picture file, else pixels in memory, else the icon; how the
  // picture is fitted to its room, and where it was last asked scrolled to
  // (percent of each scroll bar's range).
  std::string file = {};
  std::shared_ptr<const Bitmap> bitmap = {};
  ImageFit fit = ImageFit::Natural;
  int zoom = 100;
  int scrollX = 0, scrollY = 0;
  std::shared_ptr<const Chart> chart = {};  // charts
};

struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

enum class WindowKind { Window, Dialog, Message, FileOpen, FileSave, Menu };

struct WindowSpec {
  int id = 0;
  int owner = 0;    // thread that receives its events
  int opening = 0;  // its opening's number on that thread (detail::windowOpened)
  WindowKind kind = WindowKind::Window;
  std::string title = {};
  std::string procedure = {};  // window position key; empty = not kept
  std::string icon = {};
  std::string help = {};  // help topic
  Font font = {};
  Size minSize = {};        // dialog units
  bool atMouse = false;     // open where the mouse is
  bool noKeyboard = false;  // shown without taking the keyboard from the active window
  bool resizable = true;
  bool hidden = false;            // opened hidden, or hidden for a while since
  bool maximized = false;         // zoomed by the program (Prop::Zoom)
  bool focusHighlighter = false;  // a form that marks the control holding the focus
  int showAfterMs = 0;            // shown only once it has stayed open this long
  std::vector<int> alertKeys = {};
  std::vector<ControlSpec> controls = {};
  // Message boxes: the icon kind; file dialogs: filter and start path.
  std::string messageIcon = {};  // "information", "warning", "question", "error"
  std::string filter = {};
  std::string path = {};
  // The frame's standard toolbar buttons (3001-3010) the window offers now.
  std::vector<int> toolbar = {};
};

// A change of one property of one control (control 0: the window).
enum class Prop {
  Value,
  Text,
  Hidden,
  Disabled,
  ReadOnly,
  Color,
  Background,
  Font,
  Icon,
  Tip,
  Items,
  Page,
  Range,
  Focus,
  Select,
  Title,
  AlertKeys,
  Required,
  Toolbar,   // the window's standard toolbar buttons: keys the commands
  Layout,    // a list's column layout: text as layoutText() gives it
  Image,     // an image's picture: text the file, else bitmap
  Fit,       // an image's fit: number the ImageFit, text the zoom
  Scroll,    // an image scrolled: text "x y", percent of each scroll bar's range
  ScrollBy,  // an image scrolled on from where it stands: text "dx dy", 255ths of the ranges
  Chart,     // a chart's data
  Zoom,      // the window: maximized if it is not, else back to its normal size
};

struct Change {
  int control = 0;
  Prop prop = Prop::Value;
  std::string text = {};  // Value, Text, Icon, Tip, Title; Range: "min max step"
  int64_t number = 0;     // flags, colours, Select (row or tab)
  Font font = {};
  std::shared_ptr<const std::vector<Item>> items = {};
  // A list's page: whoever holds it alone when applying it takes its rows
  // over rather than copying them.
  std::shared_ptr<ListPage> page = {};
  std::shared_ptr<const Bitmap> bitmap = {};
  std::shared_ptr<const Chart> chart = {};
  std::vector<int> keys = {};
};

}  // namespace ui
