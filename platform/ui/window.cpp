#include "platform/ui/window.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <stdexcept>

#include "platform/ui/backend.h"
#include "platform/ui/column_state.h"
#include "platform/ui/events.h"
#include "platform/ui/hooks.h"
#include "platform/ui/procedure_failure.h"
#include "platform/ui/thread_events.h"
#include "platform/ui/write_lock_watch.h"

namespace ui {

// ---- Control ----

const ControlSpec& Control::spec() const { return window_->specOf(id_); }
ControlSpec& Control::mutableSpec() { return window_->specOf(id_); }

void Control::change(Prop prop, std::string text, int64_t number) {
  Change c;
  c.control = id_;
  c.prop = prop;
  c.text = std::move(text);
  c.number = number;
  window_->queue(std::move(c));
}

Control& Control::show(bool shown) {
  if (mutableSpec().hidden != !shown) {
    mutableSpec().hidden = !shown;
    change(Prop::Hidden, {}, !shown);
  }
  return *this;
}

Control& Control::enable(bool enabled) {
  if (mutableSpec().disabled != !enabled) {
    mutableSpec().disabled = !enabled;
    change(Prop::Disabled, {}, !enabled);
  }
  return *this;
}

Control& Control::setReadOnly(bool readOnly) {
  if (mutableSpec().readOnly != readOnly) {
    mutableSpec().readOnly = readOnly;
    change(Prop::ReadOnly, {}, readOnly);
  }
  return *this;
}

Control& Control::setRequired(bool required) {
  mutableSpec().required = required;
  change(Prop::Required, {}, required);
  return *this;
}

Control& Control::setText(std::string text) {
  if (mutableSpec().text != text) {
    mutableSpec().text = text;
    change(Prop::Text, std::move(text));
  }
  return *this;
}

Control& Control::setTip(std::string tip) {
  mutableSpec().tip = tip;
  change(Prop::Tip, std::move(tip));
  return *this;
}

Control& Control::setIcon(std::string icon) {
  mutableSpec().icon = icon;
  change(Prop::Icon, std::move(icon));
  return *this;
}

Control& Control::setColor(uint32_t color) {
  if (mutableSpec().color != color) {
    mutableSpec().color = color;
    change(Prop::Color, {}, color);
  }
  return *this;
}

Control& Control::setBackground(uint32_t color) {
  if (mutableSpec().background != color) {
    mutableSpec().background = color;
    change(Prop::Background, {}, color);
  }
  return *this;
}

Control& Control::setFont(Font font) {
  mutableSpec().font = font;
  Change c;
  c.control = id_;
  c.prop = Prop::Font;
  c.font = std::move(font);
  window_->queue(std::move(c));
  return *this;
}

Control& Control::focus() {
  change(Prop::Focus);
  return *this;
}

// ---- Container ----

ControlSpec& Container::specOf(Control& c) { return c.mutableSpec(); }

Window& Container::owner() {
  if (auto* w = dynamic_cast<Window*>(this)) return *w;
  return dynamic_cast<Control*>(this)->window();
}

Control& Container::prompt(std::string text, ControlOptions o) {
  return owner().add<Control>(ControlKind::Prompt, containerId(), std::move(text), {}, std::move(o));
}

Control& Container::text(Use use, std::string picture, ControlOptions o) {
  auto& c = owner().add<Control>(ControlKind::Text, containerId(), {}, std::move(use), std::move(o));
  specOf(c).picture = std::move(picture);
  return c;
}

Control& Container::entry(Use use, std::string picture, ControlOptions o) {
  auto& c = owner().add<Control>(ControlKind::Entry, containerId(), {}, std::move(use), std::move(o));
  specOf(c).picture = std::move(picture);
  return c;
}

Control& Container::textBox(Use use, ControlOptions o) {
  return owner().add<Control>(ControlKind::TextBox, containerId(), {}, std::move(use), std::move(o));
}

Control& Container::check(std::string text, Use use, ControlOptions o) {
  return owner().add<Control>(ControlKind::Check, containerId(), std::move(text), std::move(use),
                              std::move(o));
}

Options& Container::options(std::string caption, Use use, ControlOptions o) {
  return owner().add<Options>(ControlKind::Options, containerId(), std::move(caption), std::move(use),
                              std::move(o));
}

Spin& Container::spin(Use use, Range range, std::string picture, ControlOptions o) {
  auto& c = owner().add<Spin>(ControlKind::Spin, containerId(), {}, std::move(use), std::move(o));
  auto& s = specOf(c);
  s.picture = std::move(picture);
  s.min = std::move(range.min);
  s.max = std::move(range.max);
  s.step = std::move(range.step);
  s.steps = std::move(range.steps);
  return c;
}

DropList& Container::dropList(Use use, std::vector<Item> items, ControlOptions o) {
  auto& c = owner().add<DropList>(ControlKind::DropList, containerId(), {}, std::move(use), std::move(o));
  specOf(c).items = std::move(items);
  for (auto& item : specOf(c).items)
    if (!item.text2.empty()) specOf(c).itemColumns = 2;
  return c;
}

DropList& Container::combo(Use use, std::vector<Item> items, ControlOptions o) {
  auto& c = dropList(std::move(use), std::move(items), std::move(o));
  specOf(c).kind = ControlKind::Combo;
  return c;
}

Control& Container::button(std::string text, ControlOptions o) {
  return owner().add<Control>(ControlKind::Button, containerId(), std::move(text), {}, std::move(o));
}

Sheet& Container::sheet(Use use, ControlOptions o) {
  auto& s = owner().add<Sheet>(ControlKind::Sheet, containerId(), {}, std::move(use), std::move(o));
  if (specOf(s).value.empty() || specOf(s).value == "0") specOf(s).value = "1";
  return s;
}

Group& Container::group(std::string caption, ControlOptions o) {
  return owner().add<Group>(ControlKind::Group, containerId(), std::move(caption), {}, std::move(o));
}

Group& Container::row(ControlOptions o) {
  return owner().add<Group>(ControlKind::Row, containerId(), {}, {}, std::move(o));
}

Group& Container::column(ControlOptions o) {
  return owner().add<Group>(ControlKind::Column, containerId(), {}, {}, std::move(o));
}

Grid& Container::grid(ControlOptions o) {
  return owner().add<Grid>(ControlKind::Grid, containerId(), {}, {}, std::move(o));
}

Progress& Container::progress(ControlOptions o) {
  auto& p = owner().add<Progress>(ControlKind::Progress, containerId(), {}, {}, std::move(o));
  specOf(p).value = "0";
  return p;
}

ListControl& Container::list(std::vector<Column> columns, ControlOptions o) {
  auto& l = owner().add<ListControl>(ControlKind::List, containerId(), {}, {}, std::move(o));
  specOf(l).columns = std::move(columns);
  return l;
}

ListControl& Container::tree(std::vector<Column> columns, ControlOptions o) {
  auto& l = list(std::move(columns), std::move(o));
  specOf(l).kind = ControlKind::Tree;
  return l;
}

ImageControl& Container::image(std::string icon, ControlOptions o) {
  o.icon = std::move(icon);
  return owner().add<ImageControl>(ControlKind::Image, containerId(), {}, {}, std::move(o));
}

ChartControl& Container::chart(ControlOptions o) {
  return owner().add<ChartControl>(ControlKind::Chart, containerId(), {}, {}, std::move(o));
}

void Container::stretch() { owner().add<Control>(ControlKind::Stretch, containerId(), {}, {}, {}); }

// ---- the kinds ----

// Every control declared in a grid first takes a row of its own across it
// (Window::add); a field then moves up beside its caption.
void Grid::caption(Control& c) { specOf(c).gridSpan = 1; }

void Grid::beside(Control& c) {
  ControlSpec& s = specOf(c);
  s.gridRow = --rows_ - 1;
  s.gridColumn = 1;
  s.gridSpan = 1;
}

Control& Grid::field(std::string prompt, Use use, std::string picture, ControlOptions o) {
  caption(Container::prompt(std::move(prompt)));
  Control& c = entry(std::move(use), std::move(picture), std::move(o));
  beside(c);
  return c;
}

Control& Grid::value(std::string prompt, Use use, std::string picture, ControlOptions o) {
  caption(Container::prompt(std::move(prompt)));
  Control& c = text(std::move(use), std::move(picture), std::move(o));
  beside(c);
  return c;
}

DropList& Grid::dropList(std::string prompt, Use use, std::vector<Item> items, ControlOptions o) {
  caption(Container::prompt(std::move(prompt)));
  DropList& c = Container::dropList(std::move(use), std::move(items), std::move(o));
  beside(c);
  return c;
}

Spin& Grid::spin(std::string prompt, Use use, Range range, std::string picture, ControlOptions o) {
  caption(Container::prompt(std::move(prompt)));
  Spin& c = Container::spin(std::move(use), std::move(range), std::move(picture), std::move(o));
  beside(c);
  return c;
}

Group& Grid::line(std::string prompt, ControlOptions o) {
  caption(Container::prompt(std::move(prompt)));
  Group& g = Container::row(std::move(o));
  beside(g);
  return g;
}

Control& Grid::check(std::string text, Use use, ControlOptions o) {
  Control& c = Container::check(std::move(text), std::move(use), std::move(o));
  specOf(c).gridColumn = 1;
  specOf(c).gridSpan = 1;
  return c;
}

Control& Options::radio(std::string text, std::string value, ControlOptions o) {
  auto& r = window().add<Control>(ControlKind::Radio, id_, std::move(text), {}, std::move(o));
  specOf(r).optionValue = std::move(value);
  return r;
}

Group& Sheet::tab(std::string text, ControlOptions o) {
  return window().add<Group>(ControlKind::Tab, id_, std::move(text), {}, std::move(o));
}

void Sheet::select(int tab) {
  mutableSpec().value = std::to_string(tab);
  const Use& u = window().use(id_);
  if (u.bound()) u.set(mutableSpec().value);
  change(Prop::Select, {}, tab);
}

int Sheet::selected() const { return std::atoi(spec().value.c_str()); }

void ImageControl::setFile(std::string path) {
  mutableSpec().file = path;
  mutableSpec().bitmap.reset();
  change(Prop::Image, std::move(path));
}

void ImageControl::setBitmap(Bitmap bitmap) {
  auto shared = std::make_shared<const Bitmap>(std::move(bitmap));
  mutableSpec().file.clear();
  mutableSpec().bitmap = shared;
  Change c;
  c.control = id_;
  c.prop = Prop::Image;
  c.bitmap = std::move(shared);
  window().queue(std::move(c));
}

void ImageControl::setFit(ImageFit fit, int zoom) {
  zoom = std::clamp(zoom, 1, 1000);
  if (spec().fit == fit && spec().zoom == zoom) return;
  mutableSpec().fit = fit;
  mutableSpec().zoom = zoom;
  change(Prop::Fit, std::to_string(zoom), int64_t(fit));
}

void ImageControl::scrollTo(int xPercent, int yPercent) {
  mutableSpec().scrollX = std::clamp(xPercent, 0, 100);
  mutableSpec().scrollY = std::clamp(yPercent, 0, 100);
  change(Prop::Scroll, std::to_string(spec().scrollX) + " " + std::to_string(spec().scrollY));
}

void ImageControl::scrollBy(int dx, int dy) {
  change(Prop::ScrollBy, std::to_string(dx) + " " + std::to_string(dy));
}

void ChartControl::setChart(Chart chart) {
  auto shared = std::make_shared<const Chart>(std::move(chart));
  mutableSpec().chart = shared;
  Change c;
  c.control = id_;
  c.prop = Prop::Chart;
  c.chart = std::move(shared);
  window().queue(std::move(c));
}

Control& Menu::item(std::string text, ControlOptions o) {
  return window().add<Control>(ControlKind::MenuItem, id_, std::move(text), {}, std::move(o));
}

Control& Menu::check(std::string text, Use use, ControlOptions o) {
  auto& item =
      window().add<Control>(ControlKind::MenuItem, id_, std::move(text), std::move(use), std::move(o));
  window().specOf(item.id()).optionValue = "check";
  return item;
}

Menu& Menu::menu(std::string text, ControlOptions o) {
  return window().add<Menu>(ControlKind::Menu, id_, std::move(text), {}, std::move(o));
}

void Menu::separator() { window().add<Control>(ControlKind::MenuItem, id_, "-", {}, {}); }

void Spin::setRange(Range range) {
  auto& s = mutableSpec();
  s.min = range.min;
  s.max = range.max;
  s.step = range.step;
  change(Prop::Range, s.min + " " + s.max + " " + s.step);
}

void DropList::setItems(std::vector<Item> items) {
  mutableSpec().items = items;
  Change c;
  c.control = id_;
  c.prop = Prop::Items;
  c.items = std::make_shared<const std::vector<Item>>(std::move(items));
  window().queue(std::move(c));
}

void Progress::setPercent(int percent) {
  percent = std::clamp(percent, 0, 100);
  std::string v = std::to_string(percent);
  if (mutableSpec().value == v) return;
  mutableSpec().value = v;
  change(Prop::Value, v);
}

void ListControl::setPage(ListPage page) {
  mutableSpec().page = std::move(page);
  showPage();
}

namespace {

// A page the screen let go of, kept for the next page this thread shows:
// written over, its rows' and cells' strings keep their room, where a new
// copy of every page cost an allocation a cell and the screen's old page
// as many frees. The screen takes a page sent to it by swapping it with the
// one it showed (Screen::apply), so that one comes back here when the
// change that carried the page is dropped, on whichever thread drops it.
struct SparePage {
  std::atomic<ListPage*> page{nullptr};
  ~SparePage() { delete page.load(); }
};

std::shared_ptr<ListPage> pageToSend(const ListPage& shown) {
  thread_local const auto spare = std::make_shared<SparePage>();
  ListPage* page = spare->page.exchange(nullptr);
  if (page) *page = shown;
  else page = new ListPage(shown);
  return std::shared_ptr<ListPage>(page,
                                   [spare = spare](ListPage* back) { delete spare->page.exchange(back); });
}

}  // namespace

void ListControl::showPage() {
  // Not yet on the screen, the page goes with the declaration.
  if (!window().isOpen() || window().held()) return;
  Change c;
  c.control = id_;
  c.prop = Prop::Page;
  c.page = pageToSend(spec().page);
  window().queue(std::move(c));
}

void ListControl::select(int row) {
  mutableSpec().page.selected = row;
  change(Prop::Select, {}, row);
}

void ListControl::setLayout(std::vector<ColumnState> layout) {
  if (layout == declaredLayout(spec().columns)) layout.clear();
  if (mutableSpec().layout == layout) return;
  mutableSpec().layout = layout;
  change(Prop::Layout, layoutText(layout.empty() ? declaredLayout(spec().columns) : layout));
}

std::vector<ColumnState> ListControl::layout() const {
  return spec().layout.empty() ? declaredLayout(spec().columns) : spec().layout;
}

// ---- Window ----

Window::Window(std::string title, WindowOptions options) : options_(std::move(options)) {
  spec_.id = newWindowId();
  spec_.title = std::move(title);
  spec_.procedure = options_.procedure;
  spec_.icon = options_.icon;
  spec_.help = options_.help;
  spec_.font = options_.font;
  spec_.minSize = options_.minSize;
  spec_.atMouse = options_.atMouse;
  spec_.noKeyboard = options_.noKeyboard;
  spec_.resizable = options_.resizable;
  spec_.focusHighlighter = options_.focusHighlighter;
  spec_.showAfterMs = options_.showAfterMs;
  spec_.kind = options_.dialog ? WindowKind::Dialog : WindowKind::Window;
  // Room for a list window's controls at once, rather than moving every
  // declaration made so far each time the room doubles.
  constexpr size_t kControlsAtOnce = 32;
  spec_.controls.reserve(kControlsAtOnce);
  uses_.reserve(kControlsAtOnce);
  controls_.reserve(kControlsAtOnce);
}

Window::~Window() {
  if (open_ && std::uncaught_exceptions() > 0) detail::windowLost(spec_.title);
  close();
}

template <class T>
T& Window::add(ControlKind kind, int parent, std::string text, Use use, ControlOptions o) {
  if (open_) throw std::logic_error("controls are declared before the window opens");
  std::unique_ptr<T> control(new T);
  control->window_ = this;
  control->id_ = int(controls_.size()) + 1;
  // Made in its place in the declaration: a control's declaration is large,
  // and a window declares dozens.
  ControlSpec& s = spec_.controls.emplace_back();
  s.id = control->id_;
  s.parent = parent;
  s.kind = kind;
  s.text = std::move(text);
  s.name = std::move(o.name);
  s.tip = std::move(o.tip);
  s.icon = std::move(o.icon);
  s.key = o.key;
  s.hidden = o.hidden;
  s.disabled = o.disabled;
  s.readOnly = o.readOnly;
  s.required = o.required;
  s.isDefault = o.isDefault;
  s.isCancel = o.isCancel;
  s.flat = o.flat;
  s.password = o.password;
  s.immediate = o.immediate;
  s.trackMouse = o.trackMouse;
  s.align = o.align;
  s.picker = o.picker;
  s.font = std::move(o.font);
  s.color = o.color;
  s.background = o.background;
  s.width = o.width;
  s.height = o.height;
  s.dragId = std::move(o.dragId);
  s.dropIds = std::move(o.dropIds);
  if (use.bound()) {
    s.valueKind = use.kind();
    s.maxChars = use.maxChars();
    s.value = use.get();
  }
  // Declared in a grid: a row of its own across it (the grid's own calls
  // place it again).
  if (parent > 0 && spec_.controls[size_t(parent - 1)].kind == ControlKind::Grid) {
    auto& grid = static_cast<Grid&>(*controls_[size_t(parent - 1)]);
    s.gridRow = grid.rows_++;
    s.gridSpan = 2;
  }
  uses_.push_back(std::move(use));
  T& ref = *control;
  controls_.push_back(std::move(control));
  return ref;
}

// Whether the declaration itself keeps what a change says, so that a window
// sent later shows it without the change: all but the focus and a scroll
// from where the user left the picture.
static bool keptByDeclaration(const Change& c) {
  return c.control == 0 || (c.prop != Prop::Focus && c.prop != Prop::ScrollBy);
}

void Window::queue(Change c) {
  if (!open_ || (held_ && keptByDeclaration(c))) return;
  pending_.push_back(std::move(c));
}

void Window::setTitle(std::string title) {
  spec_.title = title;
  Change c;
  c.prop = Prop::Title;
  c.text = std::move(title);
  queue(std::move(c));
}

void Window::toggleMaximized() {
  spec_.maximized = !spec_.maximized;
  Change c;
  c.prop = Prop::Zoom;
  queue(std::move(c));
}

Menu& Window::menu(std::string text, ControlOptions o) {
  return add<Menu>(ControlKind::Menu, 0, std::move(text), {}, std::move(o));
}

void Window::show(bool shown) {
  if (spec_.hidden == !shown) return;
  spec_.hidden = !shown;
  Change c;
  c.prop = Prop::Hidden;
  c.number = !shown;
  queue(std::move(c));
}

void Window::setMinSize(Size least) {
  if (open_) throw std::logic_error("a window's least size is set before it opens");
  spec_.minSize = least;
}

void Window::setIcon(std::string icon) {
  spec_.icon = icon;
  Change c;
  c.prop = Prop::Icon;
  c.text = std::move(icon);
  queue(std::move(c));
}

void Window::alertKey(int code) {
  if (std::find(spec_.alertKeys.begin(), spec_.alertKeys.end(), code) != spec_.alertKeys.end()) return;
  spec_.alertKeys.push_back(code);
  Change c;
  c.prop = Prop::AlertKeys;
  c.keys = spec_.alertKeys;
  queue(std::move(c));
}

void Window::removeAlertKey(int code) {
  std::erase(spec_.alertKeys, code);
  Change c;
  c.prop = Prop::AlertKeys;
  c.keys = spec_.alertKeys;
  queue(std::move(c));
}

void Window::setToolbar(std::vector<int> commands) {
  if (spec_.toolbar == commands) return;
  spec_.toolbar = commands;
  Change c;
  c.prop = Prop::Toolbar;
  c.keys = std::move(commands);
  queue(std::move(c));
}

void Window::open() {
  openHeld();
  showHeld();
}

void Window::openHeld() {
  if (open_) return;
  if (currentThread() == 0)
    throw std::logic_error("windows are opened on runtime threads, never on the GUI thread");
  spec_.owner = currentThread();
  checkWriteLockFree("the window", spec_.title);
  detail::tellProcedureFailures();
  detail::windowOpening();
  pushProcedure(spec_.procedure);
  spec_.opening = detail::windowOpened(spec_.id);
  open_ = held_ = true;
  detail::holdBack([this] { showHeld(); });
}

void Window::showHeld() {
  if (!held_) return;
  held_ = false;
  detail::holdBack(nullptr);
  for (size_t i = 0; i < uses_.size(); ++i)
    if (uses_[i].bound()) spec_.controls[i].value = uses_[i].get();
  backend().open(spec_);
}

void Window::close() {
  if (!open_) return;
  // A window closed before it was shown still reaches the screen, as one
  // opened at once would have: what waits for it sees it come and go.
  showHeld();
  pending_.clear();
  backend().close(spec_.id);
  detail::windowClosed(spec_.id);
  open_ = false;
  popProcedure();
}

void Window::flush() {
  if (!open_) return;
  showHeld();
  for (size_t i = 0; i < uses_.size(); ++i) {
    if (!uses_[i].bound()) continue;
    std::string raw = uses_[i].get();
    ControlSpec& s = spec_.controls[i];
    if (raw == s.value) continue;
    s.value = raw;
    Change c;
    c.control = s.id;
    c.prop = s.kind == ControlKind::Sheet ? Prop::Select : Prop::Value;
    c.text = raw;
    c.number = std::atoll(raw.c_str());
    pending_.push_back(std::move(c));
  }
  if (pending_.empty()) return;
  backend().apply(spec_.id, std::move(pending_));
  pending_.clear();
}

void Window::display() {
  for (size_t i = 0; i < uses_.size(); ++i)
    if (uses_[i].bound()) spec_.controls[i].value = "\x01";  // differs from any raw value
  flush();
}

bool Window::take(const Event& e) {
  refusedChar_.clear();
  refusedValue_.clear();
  if (e.code == event::Sized) {
    if (e.control == 0) clientSize_ = sizeOf(e);
    else if (auto* image = dynamic_cast<ImageControl*>(control(e.control))) image->room_ = sizeOf(e);
    return true;
  }
  if (e.control < 1 || e.control > int(controls_.size())) return true;
  ControlSpec& s = spec_.controls[size_t(e.control - 1)];
  switch (e.code) {
    case event::Accepted:
    case event::NewSelection: {
      if (s.kind == ControlKind::List || s.kind == ControlKind::Tree) {
        s.page.selected = int(e.param);
        return true;
      }
      if (s.kind == ControlKind::Button) return true;
      if (s.kind == ControlKind::MenuItem && s.optionValue.empty()) return true;
      const Use& use = uses_[size_t(e.control - 1)];
      if (use.bound()) {
        refusedChar_ = use.foreignChar(e.value);
        // A number the variable cannot hold (wider than its field or its
        // integer) is refused as such a character is: shown stored, it
        // would not be.
        if (refusedChar_.empty() && !use.set(e.value) && use.kind() == ValueKind::Number &&
            Decimal::parse(e.value))
          refusedValue_ = e.value;
        if (!refusedChar_.empty() || !refusedValue_.empty()) {
          // The control shows the variable's value again.
          s.value = use.get();
          Change c;
          c.control = e.control;
          c.prop = Prop::Value;
          c.text = s.value;
          queue(std::move(c));
          return false;
        }
      }
      s.value = e.value;
      return true;
    }
    case event::ColumnsMoved: s.layout = parseLayout(e.value, int(s.columns.size())); return true;
    default: return true;
  }
}

Control* Window::control(int id) {
  if (id < 1 || id > int(controls_.size())) return nullptr;
  return controls_[size_t(id - 1)].get();
}

ListControl* Window::listControl(int id) { return dynamic_cast<ListControl*>(control(id)); }

const Use& Window::use(int id) const {
  static const Use none;
  if (id < 1 || id > int(uses_.size())) return none;
  return uses_[size_t(id - 1)];
}

}  // namespace ui
