// Several event interceptors on one widget: their slots, finding each again
// from the widget, and detaching them in any order.
#include <algorithm>
#include <array>
#include <memory>
#include <ostream>
#include <vector>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "look_fixture.h"
#include "app/theme/callback.h"

using namespace theme;

namespace {

// Counts the events of one kind it sees and passes them on.
class Counter : public XPCallbackClass {
 public:
  // Only QEvent::User is counted, because Qt sends a widget events of its own, such as the one for
  // each change of a dynamic property, and those would upset the exact numbers the tests expect.
  int seen = 0;

 protected:
  // Returning false lets the event travel on, so several counters on one widget can each see the
  // same event.
  bool WindowProc(QObject*, QEvent* event) override {
    if (event->type() == QEvent::User) ++seen;
    return false;
  }
};

// sendEvent delivers before it returns, so the counters can be read on the next line without
// running an event loop.
void sendUserEvent(QObject* to) {
  QEvent e(QEvent::User);
  QCoreApplication::sendEvent(to, &e);
}

TEST(CallbackSlots, PropertyNamesHaveNoDigitForSlotZero) {
  EXPECT_EQ(XPCallbackClass::slotProperty(0), "xCallBackClassProp");
  EXPECT_EQ(XPCallbackClass::slotProperty(1), "xCallBackClassProp1");
  EXPECT_EQ(XPCallbackClass::slotProperty(7), "xCallBackClassProp7");
}

TEST_F(LookTest, FirstFreeSlotIsTaken) {
  QWidget w;
  // Slots 0 and 2 are occupied by plain numbers, which leaves a gap at 1. A property that merely
  // exists keeps its slot busy, whatever it holds.
  w.setProperty("xCallBackClassProp", 1);
  w.setProperty("xCallBackClassProp2", 1);
  Counter c;
  ASSERT_TRUE(c.Init(&w));
  EXPECT_EQ(c.slot(), 1);
  EXPECT_EQ(XPCallbackClass::find(&w, 1), &c);
  EXPECT_EQ(XPCallbackClass::find(&w, 0), nullptr);  // a property that holds no object
}

TEST_F(LookTest, AttachThenDetachLeavesTheWidgetAsItWasAndTheSlotFree) {
  QWidget w;
  const auto before = w.dynamicPropertyNames();
  Counter c;
  ASSERT_TRUE(c.Init(&w));
  EXPECT_EQ(c.slot(), 0);
  c.Kill();
  // A property name left behind would keep slot 0 busy, and the second Init below would then land
  // in slot 1.
  EXPECT_EQ(w.dynamicPropertyNames(), before);
  sendUserEvent(&w);
  EXPECT_EQ(c.seen, 0);
  ASSERT_TRUE(c.Init(&w));
  EXPECT_EQ(c.slot(), 0);
}

TEST_F(LookTest, NinthObjectIsRefusedAndTakesNoSlot) {
  QWidget w;
  std::array<Counter, 9> counters;
  // Eight objects fill slots 0 to 7; the ninth must fail without displacing the one in slot 0.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(counters[i].Init(&w)) << i;
  EXPECT_FALSE(counters[8].Init(&w));
  EXPECT_FALSE(counters[8].attached());
  EXPECT_EQ(XPCallbackClass::find(&w, 0), &counters[0]);
  sendUserEvent(&w);
  EXPECT_EQ(counters[8].seen, 0);
  EXPECT_EQ(counters[0].seen, 1);
}

// Four objects on one widget, detached in the given order.
struct DetachCase {
  // Slot numbers in the order of detaching; the position in the array is the step at which that
  // object goes.
  std::array<int, 4> order;
};

std::ostream& operator<<(std::ostream& os, const DetachCase& c) {
  return os << "detach " << c.order[0] << c.order[1] << c.order[2] << c.order[3];
}

class DetachOrder : public LookTest, public ::testing::WithParamInterface<DetachCase> {};

TEST_P(DetachOrder, OthersKeepTheirSlotsAndTheirEvents) {
  QWidget w;
  std::array<std::unique_ptr<Counter>, 4> counters;
  for (int i = 0; i < 4; ++i) {
    counters[i] = std::make_unique<Counter>();
    ASSERT_TRUE(counters[i]->Init(&w));
    // From here on an index into counters also serves as the slot number, so the two must agree.
    ASSERT_EQ(counters[i]->slot(), i);
  }
  std::vector<int> attached = {0, 1, 2, 3};
  for (int gone : GetParam().order) {
    counters[gone]->Kill();
    std::erase(attached, gone);
    // Sent after the Kill, so the object just detached misses this event while the remaining ones
    // count it.
    sendUserEvent(&w);
    for (int i : attached) EXPECT_EQ(XPCallbackClass::find(&w, i), counters[i].get()) << i;
    EXPECT_EQ(XPCallbackClass::find(&w, gone), nullptr);
  }
  // Each saw one event for every step it was still attached.
  for (int i = 0; i < 4; ++i) {
    // The position in the order equals the number of events seen. With the order 1, 3, 0, 2 object
    // 1 sees none, object 3 sees one, object 0 two and object 2 three.
    int steps =
        int(std::find(GetParam().order.begin(), GetParam().order.end(), i) - GetParam().order.begin());
    EXPECT_EQ(counters[i]->seen, steps) << i;
  }
  EXPECT_TRUE(w.dynamicPropertyNames().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Callback, DetachOrder,
                         ::testing::Values(DetachCase{{3, 2, 1, 0}}, DetachCase{{0, 1, 2, 3}},
                                           DetachCase{{1, 3, 0, 2}}, DetachCase{{2, 0, 3, 1}}));

TEST_F(LookTest, FreedSlotInTheMiddleIsTakenAgainFirst) {
  QWidget w;
  Counter a, b, c, d;
  a.Init(&w);
  b.Init(&w);
  c.Init(&w);
  b.Kill();
  // Slot 1 was freed by b, so d goes there and not into slot 3, while c stays findable in slot 2.
  ASSERT_TRUE(d.Init(&w));
  EXPECT_EQ(d.slot(), 1);
  EXPECT_EQ(XPCallbackClass::find(&w, 2), &c);
}

TEST_F(LookTest, WidgetFreedFirstOrObjectFreedFirstAreBothSafe) {
  auto w = std::make_unique<QWidget>();
  auto first = std::make_unique<Counter>();
  auto second = std::make_unique<Counter>();
  first->Init(w.get());
  second->Init(w.get());
  first.reset();  // detaches itself
  EXPECT_EQ(XPCallbackClass::find(w.get(), 0), nullptr);
  EXPECT_EQ(XPCallbackClass::find(w.get(), 1), second.get());
  // The widget dies with second still attached; second must notice this, or its later Kill would
  // reach into a freed widget.
  w.reset();
  EXPECT_FALSE(second->attached());
  second->Kill();  // nothing left to undo
}

}  // namespace
