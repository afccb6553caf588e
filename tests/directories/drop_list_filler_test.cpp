// A drop list filled from a table in a key's order.
#include <string>

#include "directory_fixture.h"
#include "platform/ui/drop_list_filler.h"
#include "platform/ui/window_controller.h"

namespace {

using DropListFill = DirectoryTest;

// Three kinds are added on one thread, then a second thread fills and runs the window while the
// test drives it from outside. group and bufferAfter belong to the test and are read only once
// that thread has ended.
TEST_F(DropListFill, ItemsFollowTheKeyAndGiveTheValueField) {
  onThread([] {
    auto& cvid = CVid();
    cvid.open();
    for (const char* name : {"Поставщики", "Банки", "Покупатели"}) {
      cvid.clear();
      cvid.rec.NAME = name;
      ASSERT_EQ(cvid.primeRecord(true), Status::Ok);
      ASSERT_EQ(cvid.insert(), Status::Ok);
    }
  });
  Long group = 0;
  std::string bufferAfter;
  int thread = startThread([&](const ThreadParams&) {
    auto& cvid = CVid();
    cvid.open();
    cvid.clear();
    // No record is stored under this name, so finding it again after fill() shows that reading the
    // table left the caller's record buffer alone.
    cvid.rec.NAME = "в буфере";
    ui::WindowController w("Группы");
    auto& list = w.dropList(&group, {}, {.name = "?GROUP"});
    ui::DropListFiller filler(list, cvid, CVI::BY_PRIORITET, CVI::NAME, CVI::NUMBER);
    filler.fill();
    bufferAfter = cvid.rec.NAME.str();
    w.run();
  });
  int win = driver.waitWindow("Группы");
  auto items = driver.control(win, "?GROUP").items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, "Поставщики");  // by priority: the order they were added
  EXPECT_EQ(items[2].text, "Покупатели");
  // The third row is the record numbered 3, so the control takes NUMBER, not the name shown.
  driver.chooseItem(win, "?GROUP", 3);
  driver.waitValue(win, "?GROUP", "3");
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(group, 3);
  EXPECT_EQ(bufferAfter, "в буфере");
}

}  // namespace
