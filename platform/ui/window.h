#pragma once
// The program side of a window: a proxy that a procedure thread declares,
// opens and changes, while the widgets live on the GUI side.
//
// A window is declared as a tree of controls, each with its use variable,
// caption, picture, tip, keys and attributes; containers (groups, rows,
// columns, tabs) lay their children out. Opening sends the declaration; a
// property change is sent with the next flush, and so is every use variable
// that the procedure changed since (the loop flushes before it waits, so a
// procedure simply changes its variables). A user's action arrives as an
// event whose value the window writes into the use variable first.

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/thread.h"
#include "platform/ui/spec.h"
#include "platform/runtime/use.h"

namespace ui {

class Window;
class Container;
class Group;
class Grid;
class Options;
class Sheet;
class Spin;
class DropList;
class Progress;
class ListControl;
class ImageControl;
class ChartControl;
class Menu;

struct ControlOptions {
  std::string name = {};  // the program's label, for the driver
  std::string tip = {};   // "\n" starts the tip's second line
  std::string icon = {};
  int key = 0;  // hot key
  bool hidden = false, disabled = false, readOnly = false, required = false;
  bool isDefault = false;  // Enter presses it
  bool isCancel = false;   // Esc presses it
  bool flat = false, password = false;
  bool immediate = false;   // entries: every keystroke is a new selection
  bool trackMouse = false;  // the mouse entering and leaving it come as events
  Align align = Align::Default;
  Picker picker = Picker::Auto;
  Font font = {};
  uint32_t color = kNoColor, background = kNoColor;
  int width = 0, height = 0;  // dialog units
  // What the user can drag from the control, and what it takes when
  // dropped on it (the Drop event, whose value is the drag's identifier).
  std::string dragId = {};
  std::vector<std::string> dropIds = {};
};

struct Range {
  std::string min = {}, max = {}, step = "1";
  std::vector<std::string> steps = {};  // when given, the only values offered
};

// A control of a window; procedures keep references to the controls they
// declared and change them through these calls.
class Control {
 public:
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control() = default;

  int id() const { return id_; }
  Window& window() const { return *window_; }
  const ControlSpec& spec() const;

  Control& show(bool shown = true);
  Control& hide() { return show(false); }
  Control& enable(bool enabled = true);
  Control& disable() { return enable(false); }
  Control& setReadOnly(bool readOnly = true);
  Control& setRequired(bool required = true);
  Control& setText(std::string text);
  Control& setTip(std::string tip);
  Control& setIcon(std::string icon);
  Control& setColor(uint32_t color);
  Control& setBackground(uint32_t color);
  Control& setFont(Font font);
  Control& focus();

  bool hidden() const { return spec().hidden; }
  bool enabled() const { return !spec().disabled; }
  const std::string& caption() const { return spec().text; }

 protected:
  friend class Window;
  friend class Container;
  Control() = default;
  ControlSpec& mutableSpec();
  void change(Prop prop, std::string text = {}, int64_t number = 0);

  Window* window_ = nullptr;
  int id_ = 0;
};

// Controls that hold others.
class Container {
 public:
  virtual ~Container() = default;

  Control& prompt(std::string text, ControlOptions o = {});
  // A value shown read-only through its picture.
  Control& text(Use use, std::string picture = {}, ControlOptions o = {});
  Control& entry(Use use, std::string picture = {}, ControlOptions o = {});
  Control& textBox(Use use, ControlOptions o = {});
  Control& check(std::string text, Use use, ControlOptions o = {});
  Options& options(std::string caption, Use use, ControlOptions o = {});
  Spin& spin(Use use, Range range, std::string picture = {}, ControlOptions o = {});
  DropList& dropList(Use use, std::vector<Item> items = {}, ControlOptions o = {});
  DropList& combo(Use use, std::vector<Item> items = {}, ControlOptions o = {});
  Control& button(std::string text, ControlOptions o = {});
  Sheet& sheet(Use use = {}, ControlOptions o = {});
  Group& group(std::string caption, ControlOptions o = {});
  Group& row(ControlOptions o = {});
  Group& column(ControlOptions o = {});
  // Captions and the fields they name, lined up in two columns.
  Grid& grid(ControlOptions o = {});
  Progress& progress(ControlOptions o = {});
  ListControl& list(std::vector<Column> columns, ControlOptions o = {});
  ListControl& tree(std::vector<Column> columns, ControlOptions o = {});
  // A program icon; or, given a file or pixels later, a picture (ImageControl).
  ImageControl& image(std::string icon, ControlOptions o = {});
  // Columns of values by position (ChartControl); empty until given data.
  ChartControl& chart(ControlOptions o = {});
  void stretch();

 protected:
  Window& owner();
  static ControlSpec& specOf(Control& c);
  virtual int containerId() const = 0;
};

class Group : public Control, public Container {
 protected:
  int containerId() const override { return id_; }
};

// A form's fields under one another, each with its caption beside it:
//
//   auto& g = tab.grid();
//   g.field("&Наименование", &s.NAME, "s40");
//   g.dropList("&Предприятие", &s.PAY, enterprises);
//   g.spin("Статус", &s.STATUS, {.min = "0", .max = "99"}, "n02b");
//   g.check("Проверять реквизиты", &s.CHECKBANK);
//
// A field's caption takes the first column and the field the second; a
// check box stands in the second column, under the fields; anything else
// declared in a grid (a group, a row, an option group) takes a row of its
// own across both columns.
class Grid : public Control, public Container {
 public:
  using Container::check;
  using Container::dropList;
  using Container::spin;

  Control& field(std::string prompt, Use use, std::string picture = {}, ControlOptions o = {});
  // A value shown read-only through its picture.
  Control& value(std::string prompt, Use use, std::string picture = {}, ControlOptions o = {});
  DropList& dropList(std::string prompt, Use use, std::vector<Item> items = {}, ControlOptions o = {});
  Spin& spin(std::string prompt, Use use, Range range, std::string picture = {}, ControlOptions o = {});
  Control& check(std::string text, Use use, ControlOptions o = {});
  // A caption and a row beside it, for a field with its buttons or several
  // short fields on one line.
  Group& line(std::string prompt, ControlOptions o = {});

 protected:
  int containerId() const override { return id_; }

 private:
  friend class Window;
  void caption(Control& c);
  void beside(Control& c);
  int rows_ = 0;
};

class Options : public Control, public Container {
 public:
  // A radio button that gives the group `value`.
  Control& radio(std::string text, std::string value, ControlOptions o = {});

 protected:
  int containerId() const override { return id_; }
};

class Sheet : public Control {
 public:
  Group& tab(std::string text, ControlOptions o = {});
  void select(int tab);  // 1-based
  int selected() const;  // 1-based
};

class Spin : public Control {
 public:
  void setRange(Range range);
};

class DropList : public Control {
 public:
  void setItems(std::vector<Item> items);
  const std::vector<Item>& items() const { return spec().items; }
};

class Progress : public Control {
 public:
  void setPercent(int percent);  // 0..100
};

// A list or tree over rows the program hands it a page at a time.
class ListControl : public Control {
 public:
  void setPage(ListPage page);
  const ListPage& page() const { return spec().page; }
  // The page kept for the GUI, built in place by the list's owner and then
  // handed over with showPage(): its rows are copied once, for the GUI
  // thread, rather than into the control and again for the GUI.
  ListPage& editPage() { return mutableSpec().page; }
  void showPage();
  void select(int row);  // 1-based row of the page
  int selected() const { return spec().page.selected; }
  // The columns as shown: order, widths and hidden ones, as the user or a
  // column layout left them; the declaration's until then.
  void setLayout(std::vector<ColumnState> layout);
  std::vector<ColumnState> layout() const;
};

// A picture: a file or pixels in memory, fitted to the room it has as asked.
// Clicks on it come as event::Clicked with the point in the picture's own
// pixels; its room's size comes as event::Sized whenever it changes.
class ImageControl : public Control {
 public:
  void setFile(std::string path);
  void setBitmap(Bitmap bitmap);
  void setFit(ImageFit fit, int zoom = 100);
  // Scrolls the picture so that each scroll bar stands at that percent of
  // its range.
  void scrollTo(int xPercent, int yPercent);
  // Scrolls on from wherever the user left the picture, by 255ths of each
  // scroll bar's range (the runtime's scroll positions run 0 to 255).
  void scrollBy(int dx, int dy);
  // The room the picture has on screen in pixels, as the GUI side last
  // reported it; 0 × 0 before it has.
  Size room() const { return room_; }

 private:
  friend class Window;
  Size room_;
};

// A column chart: the program hands it all its data at once; the GUI side
// draws it in the room it has, and the headless back end keeps it for the
// test driver.
class ChartControl : public Control {
 public:
  void setChart(Chart chart);
  const Chart* chart() const { return spec().chart.get(); }
};

// A menu of the window's menu bar, or a submenu. Its items are controls:
// choosing one is an accepted event, as pressing a button is.
class Menu : public Control {
 public:
  Control& item(std::string text, ControlOptions o = {});
  // An item with a check mark that follows its flag; choosing it flips the flag.
  Control& check(std::string text, Use use, ControlOptions o = {});
  Menu& menu(std::string text, ControlOptions o = {});
  void separator();
};

struct WindowOptions {
  std::string procedure = {};  // window position key and error-reporter name
  std::string icon = {};
  std::string help = {};  // help topic
  Font font = {};
  Size minSize = {};     // dialog units
  bool dialog = false;   // a dialog rather than a child of the frame
  bool atMouse = false;  // open where the mouse is
  // Shown without taking the keyboard: the window that has it keeps it (a
  // notice over the frame that the user's first keys must not miss).
  bool noKeyboard = false;
  bool resizable = true;
  bool focusHighlighter = false;  // a form that marks the control holding the focus
  // A window of work that is mostly over at once: shown only once it has
  // stayed open this long, since one open for less is a flash no one reads.
  int showAfterMs = 0;
};

class Window : public Container {
 public:
  Window(std::string title, WindowOptions options = {});
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int id() const { return spec_.id; }
  const std::string& title() const { return spec_.title; }
  const WindowOptions& windowOptions() const { return options_; }
  bool isOpen() const { return open_; }

  void setTitle(std::string title);
  void setIcon(std::string icon);
  // The least size the user may make the window (dialog units); before it
  // opens.
  void setMinSize(Size least);
  // A menu of the window's menu bar.
  Menu& menu(std::string text, ControlOptions o = {});
  // Hides the window for a while (its procedure goes on) and shows it again.
  void show(bool shown = true);
  void hide() { show(false); }
  // Maximized if it is not, else back to its normal size, as a double
  // click on its title bar does.
  void toggleMaximized();
  bool shown() const { return !spec_.hidden; }
  // The client area's size in pixels, as the GUI side last reported it;
  // 0 × 0 before it has.
  Size clientSize() const { return clientSize_; }
  // Keys that come to the procedure as alert-key events.
  void alertKey(int code);
  void removeAlertKey(int code);
  // The frame's standard toolbar buttons the window offers now (its
  // ToolbarDispatcher keeps this up to date).
  void setToolbar(std::vector<int> commands);
  const std::vector<int>& toolbar() const { return spec_.toolbar; }

  void open();
  // Opens the window while the procedure is still filling it (a list's
  // first page): it reaches the screen once, whole, at the first of
  // showHeld(), a flush, its close, or its thread opening another window or
  // box or waiting for an event. Until then a change goes into the
  // declaration alone.
  void openHeld();
  // Sends a window opened held to the screen as it stands now.
  void showHeld();
  bool held() const { return held_; }
  void close();
  // Sends the pending property changes and every changed use variable.
  void flush();
  // Sends every use variable again, changed or not (the runtime's DISPLAY).
  void display();

  // Writes an event's value into the use variable of its control and keeps
  // the GUI side's state that the event reports (sheet, list row). False
  // when the variable cannot hold the value (a character its code page
  // lacks, `refusedChar()`, or a number too large for it, `refusedValue()`):
  // the variable and what the control shows stay as they were.
  bool take(const Event& e);
  const std::string& refusedChar() const { return refusedChar_; }
  const std::string& refusedValue() const { return refusedValue_; }

  Control* control(int id);
  ListControl* listControl(int id);
  const Use& use(int id) const;

 protected:
  int containerId() const override { return 0; }

 private:
  friend class Control;
  friend class Container;
  friend class Options;
  friend class Sheet;
  friend class DropList;
  friend class ListControl;
  friend class ImageControl;
  friend class ChartControl;
  friend class Menu;
  template <class T>
  T& add(ControlKind kind, int parent, std::string text, Use use, ControlOptions o);
  ControlSpec& specOf(int id) { return spec_.controls[size_t(id - 1)]; }
  void queue(Change c);

  WindowOptions options_;
  WindowSpec spec_;
  std::vector<std::unique_ptr<Control>> controls_;  // index id - 1
  std::vector<Use> uses_ = {};                      // index id - 1
  std::vector<Change> pending_ = {};
  Size clientSize_ = {};
  std::string refusedChar_;
  std::string refusedValue_;
  bool open_ = false;
  bool held_ = false;  // open, not yet sent to the screen
};

}  // namespace ui
