// The frame's standard toolbar buttons in list windows: what a list offers
// as its rows and buttons allow, the buttons pressing the list's own
// buttons, the moves, a form completed by a move and called again on the row
// reached, two lists in one window, and the frame's buttons following the
// active list.
#include <algorithm>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/events.h"
#include "platform/ui/frame_driver.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/toolbar_dispatcher.h"
#include "tests/platform/ui/list_fixture.h"

using namespace ui;

namespace {

const std::vector<int> kMoves = {toolbar::Bottom, toolbar::Top,  toolbar::PageDown,
                                 toolbar::PageUp, toolbar::Down, toolbar::Up};

std::vector<int> with(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

// A standard button pressed in the frame reaches the thread as this.
void press(int thread, int command) {
  Event e;
  e.code = event::Accepted;
  e.control = command;
  post(thread, e);
}

// The requests a form was called with and the item it was called on.
struct FormCall {
  int request;
  std::string name;
  bool operator==(const FormCall&) const = default;
  friend std::ostream& operator<<(std::ostream& os, const FormCall& c) {
    return os << c.request << " " << c.name;
  }
};

class Toolbar : public ListTest {
 protected:
  std::vector<int> offered(int win) { return driver.window(win).toolbar; }
  bool waitOffered(int win, const std::vector<int>& expected) {
    return driver.waitUntil([&] { return offered(win) == expected; });
  }
  std::vector<FormCall> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  void called(int request, std::string name) {
    std::lock_guard lock(mutex_);
    calls_.push_back({request, std::move(name)});
  }

  // The item list whose update buttons go through a form: a window
  // "Карточка" whose "Да" saves (a new item as "Новый") and whose close box
  // cancels; the toolbar's
  // moves and Insert complete it as "Да" does. Delete deletes at once.
  int startListWithForm() {
    return startList([this](ItemList& l) {
      l.list.updateButtons(&l.insert, &l.change, &l.remove);
      l.list.navigation(&navigation_);
      l.list.setForm([this, &l](int request) {
        called(request, l.items.rec.NAME.str());
        if (request == request::Delete)
          return l.items.relations.deleteRecord(false) == TableRelationsBase::Outcome::Done
                     ? response::Completed
                     : response::Cancelled;
        WindowController form("Карточка", {.dialog = true});
        auto& yes = form.button("Да", {.name = "?OK"});
        int answer = response::Cancelled;
        auto save = [&] {
          if (l.items.rec.NAME.isBlank()) l.items.rec.NAME = "Новый";
          Status s = request == request::Insert ? l.items.access.insert() : l.items.access.update();
          if (s != Status::Ok) return false;
          answer = response::Completed;
          form.close();
          return true;
        };
        form.onAccepted(yes, [&] { save(); });
        form.toolbar().formNavigation(&navigation_, save);
        form.run();
        return answer;
      });
    });
  }

  thread_local static int32_t navigation_;

 private:
  std::mutex mutex_;
  std::vector<FormCall> calls_;
};

thread_local int32_t Toolbar::navigation_ = 0;

// ---- what a list offers ----

struct Offer {
  const char* name;
  bool rows;
  bool viewOnly;
  bool picker;  // a select button, opened for a selection
  std::vector<int> expected;
  friend std::ostream& operator<<(std::ostream& os, const Offer& o) { return os << o.name; }
};

class ListOffers : public Toolbar, public ::testing::WithParamInterface<Offer> {};

TEST_P(ListOffers, TheButtonsItsRowsAndButtonsAllow) {
  const Offer& o = GetParam();
  if (o.rows) addItems({"Альфа", "Бета"});
  int thread = startList([&o](ItemList& l) {
    l.list.updateButtons(&l.insert, &l.change, &l.remove, {.viewOnly = o.viewOnly});
    if (o.picker) l.list.selectButton(l.w.button("Выбрать", {.name = "?SELECT"}), request::Select);
  });
  int win = waitList();
  EXPECT_TRUE(waitOffered(win, o.expected)) << ::testing::PrintToString(offered(win));
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListOffers,
    ::testing::Values(Offer{"EmptyOffersInsertAlone", false, false, false, {toolbar::Insert}},
                      Offer{"RowsOfferUpdatesAndMoves", true, false, false,
                            with({toolbar::Insert, toolbar::Change, toolbar::Delete}, kMoves)},
                      Offer{"ViewOnlyOffersMovesAlone", true, true, false, with({}, kMoves)},
                      Offer{
                          "PickerOffersSelectToo", true, false, true,
                          with({toolbar::Insert, toolbar::Change, toolbar::Delete, toolbar::Select}, kMoves)},
                      Offer{"EmptyViewOnlyOffersNothing", false, true, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what the buttons do ----

TEST_F(Toolbar, UpdateButtonsGoThroughTheListsFormDeleteToo) {
  addItems({"Альфа", "Бета", "Гамма"});
  int thread = startListWithForm();
  int win = waitList();
  ASSERT_TRUE(driver.waitUntil([&] { return names(win).size() == 3; }));
  driver.chooseRow(win, "?BROWSE:1", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return selectedName(win) == "Бета"; }));

  press(thread, toolbar::Change);
  int form = driver.waitWindow("Карточка");
  driver.closeBox(form);  // cancelled
  driver.waitClosed(form);
  press(thread, toolbar::Delete);
  ASSERT_TRUE(driver.waitUntil([&] { return names(win).size() == 2; }));
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Альфа", "Гамма"}));
  EXPECT_EQ(calls(), (std::vector<FormCall>{{request::Change, "Бета"}, {request::Delete, "Бета"}}));
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

TEST_F(Toolbar, MovesWalkTheListAcrossItsPages) {
  std::vector<std::string> all;
  for (int i = 0; i < 40; ++i) all.push_back("Пункт " + std::to_string(100 + i));
  addItems(all);
  int thread = startList();
  int win = waitList();
  struct Step {
    int command;
    const char* selected;
  };
  const Step steps[] = {
      {toolbar::Down, "Пункт 101"},     {toolbar::Up, "Пункт 100"},
      {toolbar::Up, "Пункт 100"},  // nothing above the first
      {toolbar::PageDown, "Пункт 116"}, {toolbar::PageUp, "Пункт 100"},
      {toolbar::Bottom, "Пункт 139"},   {toolbar::Down, "Пункт 139"},
      {toolbar::Up, "Пункт 138"},       {toolbar::Top, "Пункт 100"},
  };
  for (const Step& s : steps) {
    press(thread, s.command);
    EXPECT_TRUE(driver.waitUntil([&] { return selectedName(win) == s.selected; }))
        << s.command << " gave " << selectedName(win) << ", not " << s.selected;
  }
  // Down past the page's last row reads the next row on.
  press(thread, toolbar::PageDown);
  ASSERT_TRUE(driver.waitUntil([&] { return selectedName(win) == "Пункт 116"; }));
  for (int i = 0; i < 16; ++i) press(thread, toolbar::Down);
  EXPECT_TRUE(driver.waitUntil([&] { return selectedName(win) == "Пункт 132"; }));
  EXPECT_EQ(names(win).back(), "Пункт 132");
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

// A move pressed while the list's form is open saves the form; the list
// moves and opens the form again on the row it reached; Insert goes on with
// a new record.
TEST_F(Toolbar, AMoveCompletesTheFormAndTheListCallsItAgainOnTheNextRow) {
  addItems({"Альфа", "Бета", "Гамма"});
  int thread = startListWithForm();
  int win = waitList();
  driver.press(win, "?CHANGE");
  int form = driver.waitWindow("Карточка");
  EXPECT_TRUE(waitOffered(form, with({toolbar::Insert}, kMoves)));
  press(thread, toolbar::Down);
  driver.waitClosed(form);
  form = driver.waitWindow("Карточка");
  press(thread, toolbar::Bottom);
  driver.waitClosed(form);
  form = driver.waitWindow("Карточка");
  press(thread, toolbar::Insert);
  driver.waitClosed(form);
  form = driver.waitWindow("Карточка");
  driver.closeBox(form);  // the new record is given up
  driver.waitClosed(form);
  EXPECT_TRUE(driver.waitUntil([&] { return calls().size() == 4; }));
  EXPECT_EQ(calls(), (std::vector<FormCall>{{request::Change, "Альфа"},
                                            {request::Change, "Бета"},
                                            {request::Change, "Гамма"},
                                            {request::Insert, ""}}));
  EXPECT_EQ(storedNames(), (std::vector<std::string>{"Альфа", "Бета", "Гамма"}));
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

// A form that no list called has no list to move: it offers no moves.
TEST_F(Toolbar, AFormNoListCalledOffersNoMoves) {
  int thread = startThread([] {
    int32_t navigation = 0;
    WindowController form("Карточка", {.dialog = true});
    form.toolbar().formNavigation(&navigation, [] { return true; });
    form.run();
  });
  int form = driver.waitWindow("Карточка");
  EXPECT_TRUE(driver.waitUntil([&] { return driver.window(form).toolbar.empty(); }));
  driver.closeBox(form);
  EXPECT_TRUE(ended(thread));
}

TEST_F(Toolbar, TheButtonsGoToTheListWorkedInLast) {
  addItems({"Альфа", "Бета", "Гамма"});
  int thread = startList([](ItemList& l) {
    static thread_local std::unique_ptr<BrowseListManager> second;
    second = std::make_unique<BrowseListManager>(
        l.w, l.items.access, nullptr,
        std::vector<BrowseColumn>{{.title = "Наименование", .field = ITM::NAME, .picture = "s30"}},
        std::vector<BrowseOrder>{{.tab = "По сумме", .key = ITM::BY_SUM}},
        ControlOptions{.name = "?BROWSE:2"});
    l.w.onClosed([] { second.reset(); });
  });
  int win = waitList();
  ASSERT_TRUE(driver.waitUntil([&] { return names(win, "?BROWSE:2").size() == 3; }));
  press(thread, toolbar::Down);  // the first list until another is worked in
  ASSERT_TRUE(driver.waitUntil([&] { return selectedName(win) == "Бета"; }));
  driver.chooseRow(win, "?BROWSE:2", 1);
  press(thread, toolbar::Down);
  EXPECT_TRUE(driver.waitUntil([&] { return selectedName(win, "?BROWSE:2") == "Бета"; }));
  EXPECT_EQ(selectedName(win), "Бета");
  EXPECT_EQ(names(win, "?BROWSE:2"), (std::vector<std::string>{"Гамма", "Бета", "Альфа"}));
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

// ---- the frame follows the active list ----

class FrameOverList : public Toolbar {
 protected:
  FrameOverList() : frameDriver(frame, backend) { setFrameBackend(&frame); }
  ~FrameOverList() override { setFrameBackend(nullptr); }
  void TearDown() override {
    if (frameThread && frameDriver.isOpen()) {
      post(frameThread, event::CloseDown);
      frameDriver.waitClosed();
    }
    ended(frameThread);
    Toolbar::TearDown();
  }
  // A frame with the four standard buttons, forwarding them as the
  // program's frame does.
  void startFrame() {
    frameThread = startThread([] {
      FrameWindow f("Рамка");
      const std::pair<int, const char*> standard[] = {{toolbar::Select, "Выбрать"},
                                                      {toolbar::Insert, "Добавить"},
                                                      {toolbar::Change, "Изменить"},
                                                      {toolbar::Delete, "Удалить"}};
      for (auto [id, tip] : standard) {
        f.tool({.id = id, .tip = tip, .forwarded = true});
        f.onCommand(id, [](const Event& e) {
          if (e.param) press(int(e.param), e.control);
        });
      }
      f.run();
    });
    frameDriver.waitFrame();
  }
  bool enabled(const char* tip) { return !frameDriver.button(tip).disabled; }

  HeadlessFrameBackend frame;
  FrameDriver frameDriver;
  int frameThread = 0;
};

TEST_F(FrameOverList, ButtonsFollowWhatTheActiveListOffersAndReachIt) {
  startFrame();
  EXPECT_FALSE(enabled("Добавить"));  // no list yet
  int thread = startListWithForm();
  int win = waitList();
  ASSERT_TRUE(frameDriver.waitUntil([&] { return enabled("Добавить"); }));
  EXPECT_FALSE(enabled("Изменить"));  // an empty list
  EXPECT_FALSE(enabled("Удалить"));
  EXPECT_FALSE(enabled("Выбрать"));  // no select button

  frameDriver.press("Добавить");
  int form = driver.waitWindow("Карточка");
  EXPECT_FALSE(enabled("Удалить"));  // the form on top offers no delete
  driver.press(form, "Да");
  driver.waitClosed(form);
  ASSERT_TRUE(frameDriver.waitUntil([&] { return enabled("Удалить"); }));
  EXPECT_TRUE(enabled("Изменить"));

  frameDriver.press("Удалить");
  ASSERT_TRUE(frameDriver.waitUntil([&] { return !enabled("Удалить"); }));
  EXPECT_TRUE(storedNames().empty());
  EXPECT_EQ(calls(), (std::vector<FormCall>{{request::Insert, ""}, {request::Delete, "Новый"}}));
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
  EXPECT_TRUE(frameDriver.waitUntil([&] { return !enabled("Добавить"); }));
}

}  // namespace
