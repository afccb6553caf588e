/*
 * Works the program's windows through the backend and reads them from its screen, and throws
 * DriverError when something is missing, refused or late. The waits for a window give its id,
 * which the other calls take; all waits run through waitUntil. Actions resolve a control's name
 * with controlId where they take one, and require turns a refusal into an error. Only dismiss
 * joins an action with a wait; after the others the caller waits for the effect it expects.
 */
#include "platform/ui/driver.h"

#include "platform/runtime/thread.h"
#include "platform/ui/display.h"

namespace ui {

// A window whose thread has ended stays on the screen until the GUI side has
// taken its closing, which on Qt comes later; found by its title it would be
// taken for the same window opened again.
static bool answerable(const WindowSpec& w) { return w.owner == 0 || threadAlive(w.owner); }

Driver::Driver(Backend& b, std::chrono::milliseconds timeout) : backend_(b), timeout_(timeout) {}

// Asks the condition at least once, whatever the timeout, and once more after the last sleep,
// since the deadline is looked at only after it. The cast to milliseconds rounds down: with 0.4 ms
// left the wait is over.
bool Driver::waitUntil(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + timeout_;
  for (;;) {
    // Taken before the condition runs: a change made meanwhile then differs from seen, and the
    // sleep does not miss it.
    uint64_t seen = backend_.screen().version();
    if (condition()) return true;
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= std::chrono::milliseconds(0)) return false;
    // Conditions may hang on the program's variables too (a window's thread
    // ending moves nothing on the screen): look again soon. A test waits on
    // such a change many times over, each wait up to this tick.
    backend_.waitChange(seen, std::min(left, std::chrono::milliseconds(2)));
  }
}

// find gives 0 for "not yet", so 0 can never be a valid answer; the id of the successful try is
// kept in found.
int Driver::waitFor(const std::function<int()>& find, const std::string& what) {
  int found = 0;
  if (!waitUntil([&] { return (found = find()) != 0; }))
    throw DriverError("no " + what + " within " + std::to_string(timeout_.count()) + " ms");
  return found;
}

// The windows are looked at in place: a wait looks at every change of the
// screen, and a copy of every window's declaration (a list's page of rows
// among them) each time would hold the screen from the threads filling it.
int Driver::waitFirst(const std::function<bool(const WindowSpec&)>& pick, const std::string& what) {
  return waitFor(
      [&] {
        return backend_.screen().firstWindow([&](const WindowSpec& w) { return pick(w) && answerable(w); });
      },
      what);
}

int Driver::waitWindow(std::string_view title) {
  // A message box may carry the same title as a window; it is left to waitMessage.
  return waitFirst([&](const WindowSpec& w) { return w.title == title && w.kind != WindowKind::Message; },
                   "window \"" + std::string(title) + "\"");
}

int Driver::waitMessage(std::string_view caption) {
  return waitFirst(
      [&](const WindowSpec& w) {
        // An empty caption takes whichever message box is found first.
        return w.kind == WindowKind::Message && (caption.empty() || w.title == caption);
      },
      "message box \"" + std::string(caption) + "\"");
}

int Driver::waitFileDialog() {
  return waitFirst(
      [](const WindowSpec& w) { return w.kind == WindowKind::FileOpen || w.kind == WindowKind::FileSave; },
      "file dialog");
}

int Driver::waitMenu() {
  return waitFirst([](const WindowSpec& w) { return w.kind == WindowKind::Menu; }, "popup menu");
}

void Driver::waitClosed(int window) {
  // A window that was never open counts as closed, so a wrong id passes at once.
  if (!waitUntil([&] { return !isOpen(window); }))
    throw DriverError("window " + std::to_string(window) + " (\"" + this->window(window).title +
                      "\") did not close");
}

bool Driver::isOpen(int window) const {
  return backend_.screen().read(window, [](const WindowSpec&) {});
}

bool Driver::isBlocked(int window) const { return backend_.screen().isBlocked(window); }

WindowSpec Driver::window(int id) const {
  auto w = backend_.screen().window(id);
  if (!w) throw DriverError("window " + std::to_string(id) + " is not open");
  return *w;
}

// The control as the driver finds it: by the program's label, then by its
// caption, then by its tip.
static const ControlSpec* findControl(const WindowSpec& w, std::string_view which) {
  // Three full passes, not one: a label on the last control beats a caption on the first. Within a
  // pass the first match wins. A caption is matched with or without its marks, so "&Да" is found
  // by "Да" and by "&Да". The pointer leads into w and is good only while w is.
  for (auto& c : w.controls)
    if (c.name == which) return &c;
  for (auto& c : w.controls)
    if (!c.text.empty() && (plainCaption(c.text) == which || c.text == which)) return &c;
  for (auto& c : w.controls)
    if (!c.tip.empty() && c.tip == which) return &c;
  return nullptr;
}

int Driver::controlId(int window, std::string_view which) const {
  int id = 0;
  // look throws when nothing matches, so 0 is not handed on for a missing control; that matters
  // because resize, key and hover pass 0 for the window itself or for no control.
  look(window, which, [&](const ControlSpec& c) {
    id = c.id;
    return true;
  });
  return id;
}

// Read in place: tests poll controls of windows holding whole pages of rows.
ControlSpec Driver::control(int window, std::string_view which) const {
  // The spec is copied out, so it may be used after the read is over; the title is kept for an
  // error thrown outside it.
  std::optional<ControlSpec> found;
  std::string title;
  bool open = backend_.screen().read(window, [&](const WindowSpec& w) {
    if (const ControlSpec* c = findControl(w, which)) found = *c;
    else title = w.title;
  });
  if (!open) throw DriverError("window " + std::to_string(window) + " is not open");
  if (!found) throw DriverError("no control \"" + std::string(which) + "\" in \"" + title + "\"");
  return *found;
}

// Like control, but without the copy: the callback sees the spec during the read and must not keep
// a reference to it. A missing window or control throws, so false can only be the callback's own
// answer.
bool Driver::look(int window, std::string_view which,
                  const std::function<bool(const ControlSpec&)>& look) const {
  bool answer = false, found = false;
  std::string title;
  bool open = backend_.screen().read(window, [&](const WindowSpec& w) {
    if (const ControlSpec* c = findControl(w, which)) {
      found = true;
      answer = look(*c);
    } else {
      title = w.title;
    }
  });
  if (!open) throw DriverError("window " + std::to_string(window) + " is not open");
  if (!found) throw DriverError("no control \"" + std::string(which) + "\" in \"" + title + "\"");
  return answer;
}

std::string Driver::text(int window, std::string_view which) const {
  ControlSpec c = control(window, which);
  // Text the screen holds as refused takes precedence over the value, for any kind of control.
  if (auto refused = backend_.screen().refusedText(window, c.id)) return *refused;
  switch (c.kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Spin:
    case ControlKind::Combo:
    case ControlKind::DropList:
    case ControlKind::TextBox: return displayText(c, c.value);
    default: return plainCaption(c.text);
  }
}

std::string Driver::value(int window, std::string_view which) const { return control(window, which).value; }

void Driver::waitText(int window, std::string_view which, std::string_view expected) {
  std::string seen;
  // text throws for a missing window or control, and that ends the wait at once instead of at the
  // timeout; seen keeps the last text for the message.
  if (!waitUntil([&] { return (seen = text(window, which)) == expected; }))
    throw DriverError("\"" + std::string(which) + "\" shows \"" + seen + "\", not \"" +
                      std::string(expected) + "\"");
}

// Compares the raw value where waitText compares what is shown: a date matches here by its stored
// value, not by its picture.
void Driver::waitValue(int window, std::string_view which, std::string_view expected) {
  std::string seen;
  if (!waitUntil([&] { return (seen = value(window, which)) == expected; }))
    throw DriverError("\"" + std::string(which) + "\" holds \"" + seen + "\", not \"" +
                      std::string(expected) + "\"");
}

// what is worded to follow "could not", as in: could not press "OK".
void Driver::require(bool done, const std::string& what) const {
  if (!done) throw DriverError("could not " + what);
}

void Driver::set(int window, std::string_view which, std::string_view typed) {
  require(backend_.edit(window, controlId(window, which), typed),
          "type \"" + std::string(typed) + "\" into \"" + std::string(which) + "\"");
}

void Driver::type(int window, std::string_view which, std::string_view typed) {
  require(backend_.type(window, controlId(window, which), typed),
          "type \"" + std::string(typed) + "\" key by key into \"" + std::string(which) + "\"");
}

void Driver::typeWithoutLeaving(int window, std::string_view which, std::string_view typed) {
  require(backend_.typeWithoutLeaving(window, controlId(window, which), typed),
          "type \"" + std::string(typed) + "\" key by key into \"" + std::string(which) + "\"");
}

void Driver::press(int window, std::string_view which) {
  require(backend_.press(window, controlId(window, which)), "press \"" + std::string(which) + "\"");
}

void Driver::key(int window, int code, std::string_view focus) {
  int f = focus.empty() ? 0 : controlId(window, focus);
  require(backend_.key(window, code, f), "press key " + std::to_string(code));
}

// Tabs, items and rows all go to the backend's choose; the three methods differ only in the words
// of their error.
void Driver::chooseTab(int window, std::string_view sheet, int tab) {
  require(backend_.choose(window, controlId(window, sheet), tab),
          "choose tab " + std::to_string(tab) + " of \"" + std::string(sheet) + "\"");
}

void Driver::chooseItem(int window, std::string_view which, int index) {
  require(backend_.choose(window, controlId(window, which), index),
          "choose item " + std::to_string(index) + " of \"" + std::string(which) + "\"");
}

void Driver::chooseRow(int window, std::string_view list, int row) {
  require(backend_.choose(window, controlId(window, list), row),
          "choose row " + std::to_string(row) + " of \"" + std::string(list) + "\"");
}

void Driver::activateRow(int window, std::string_view list, int row) {
  require(backend_.activate(window, controlId(window, list), row),
          "activate row " + std::to_string(row) + " of \"" + std::string(list) + "\"");
}

void Driver::expandRow(int window, std::string_view tree, int row, bool open) {
  // The one action that goes to the screen itself and not to the backend.
  require(backend_.screen().expand(window, controlId(window, tree), row, open),
          std::string(open ? "open" : "close") + " row " + std::to_string(row) + " of \"" +
              std::string(tree) + "\"");
}

void Driver::closeBox(int window) { require(backend_.closeBox(window), "close the window"); }

void Driver::editCell(int window, std::string_view list, std::string_view typed, int keyCode) {
  require(backend_.editCell(window, controlId(window, list), typed, keyCode),
          "type \"" + std::string(typed) + "\" into the cell editor of \"" + std::string(list) + "\"");
}

void Driver::clickCell(int window, std::string_view list, int row, int column,
                       std::optional<std::string_view> typed) {
  // shown has to outlive the block below, because typed becomes a view into it and is read by the
  // call at the end.
  std::string shown;
  if (!typed) {
    const ControlSpec c = control(window, list);
    const CellEditor& ed = c.page.editor;
    // Without a typed text the cell editor's own value is sent as its picture shows it, so the
    // click brings no change of text. A spec is filled from the editor only to reuse displayText;
    // with no editor open (row 0) the text is empty.
    ControlSpec as;
    as.kind = ControlKind::Entry;
    as.picture = ed.picture;
    as.valueKind = ed.valueKind;
    as.maxChars = ed.maxChars;
    shown = ed.row ? displayText(as, ed.value) : std::string();
    typed = shown;
  }
  require(backend_.clickCell(window, controlId(window, list), row, column, *typed),
          "click cell " + std::to_string(row) + ", " + std::to_string(column) + " of \"" + std::string(list) +
              "\"");
}

void Driver::clickHeader(int window, std::string_view list, int column) {
  require(backend_.headerClick(window, controlId(window, list), column),
          "click header " + std::to_string(column) + " of \"" + std::string(list) + "\"");
}

void Driver::typeInto(int window, std::string_view list, std::string_view typed, bool backspace) {
  require(backend_.locate(window, controlId(window, list), typed, backspace),
          "type into \"" + std::string(list) + "\"");
}

void Driver::scroll(int window, std::string_view list, int request) {
  require(backend_.scroll(window, controlId(window, list), request), "scroll \"" + std::string(list) + "\"");
}

void Driver::scrollTo(int window, std::string_view list, int thousandths) {
  require(backend_.scrollTo(window, controlId(window, list), thousandths),
          "drag the scroll bar of \"" + std::string(list) + "\"");
}

void Driver::arrangeColumns(int window, std::string_view list, const std::vector<ColumnState>& layout) {
  require(backend_.arrangeColumns(window, controlId(window, list), layout),
          "arrange the columns of \"" + std::string(list) + "\"");
}

void Driver::click(int window, std::string_view image, int x, int y, int button) {
  require(backend_.click(window, controlId(window, image), x, y, button),
          "click \"" + std::string(image) + "\" at " + std::to_string(x) + ", " + std::to_string(y));
}

void Driver::hover(int window, std::string_view which) {
  int id = which.empty() ? 0 : controlId(window, which);
  require(backend_.hover(window, id), "move the mouse over \"" + std::string(which) + "\"");
}

void Driver::focus(int window, std::string_view which) {
  require(backend_.focus(window, controlId(window, which)),
          "put the focus on \"" + std::string(which) + "\"");
}

int Driver::focused(int window) const { return backend_.screen().focused(window); }

void Driver::deactivate(int window) {
  require(backend_.deactivate(window), "take the focus from the window");
}

void Driver::drop(int window, std::string_view target, std::string_view dragId) {
  require(backend_.drop(window, controlId(window, target), dragId),
          "drop \"" + std::string(dragId) + "\" on \"" + std::string(target) + "\"");
}

void Driver::resize(int window, int width, int height) {
  // 0 stands for the window itself; the overload below passes an image's id.
  require(backend_.resize(window, 0, width, height), "resize the window");
}

void Driver::resize(int window, std::string_view image, int width, int height) {
  require(backend_.resize(window, controlId(window, image), width, height),
          "resize \"" + std::string(image) + "\"");
}

bool Driver::isShown(int window) const {
  bool hidden = false;
  // A hidden window is still open, so isOpen and isShown may differ; a closed one throws here
  // rather than answering false.
  if (!backend_.screen().read(window, [&](const WindowSpec& w) { hidden = w.hidden; }))
    throw DriverError("window " + std::to_string(window) + " is not open");
  return !hidden;
}

std::string Driver::messageText(int window) const {
  WindowSpec w = this->window(window);
  // The first prompt holds the message; its text is given with any hot-key marks left in, and
  // empty when there is no prompt.
  for (auto& c : w.controls)
    if (c.kind == ControlKind::Prompt) return c.text;
  return {};
}

// button is a control id and goes to press as it is, with no search by name.
void Driver::answer(int window, int button) {
  require(backend_.press(window, button), "answer the message box");
}

// Presses the last control of the box, so it must have one, and that one must be a button. Waiting
// for the close keeps a following waitMessage from finding the same box again.
void Driver::dismiss(int window) {
  answer(window, this->window(window).controls.back().id);
  waitClosed(window);
}

void Driver::answerFile(int window, std::string_view path) {
  require(backend_.answerFile(window, path), "answer the file dialog");
}

}  // namespace ui
