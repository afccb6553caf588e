// A fault of the program in a window procedure (an exception nothing
// catches) ends its thread with its windows: the user is told which window
// closed, and what the procedure had not committed is undone.
#include <stdexcept>

#include "platform/store/transaction.h"
#include "tests/platform/ui/list_fixture.h"

namespace {

using ProcedureFailure = ListTest;

TEST_F(ProcedureFailure, NamesTheWindowAndLeavesTheDataAsTheLastCommitLeftIt) {
  addItems({"Болт"});
  int t = startList([](ItemList& l) {
    auto& card = l.w.row().button("Карточка", {.name = "?CARD"});
    l.w.onAccepted(card, [&items = l.items] {
      // A window the list called on its thread, failing halfway through a write.
      ui::WindowController inner("Карточка товара", {.procedure = "Form_Card"});
      inner.onOpen([&] {
        Transaction tx({&items.access.file()}, std::chrono::seconds(1));
        items.access.clear();
        items.rec.NAME = "Шайба";
        ASSERT_EQ(items.access.primeRecord(/*keepBuffer=*/true), Status::Ok);
        ASSERT_EQ(items.access.insert(), Status::Ok);
        throw std::overflow_error("decimal overflow");
      });
      inner.run();
    });
  });
  int list = waitList();
  driver.press(list, "?CARD");
  int box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(box),
            " Окно «Товары» закрыто из-за внутренней ошибки программы !\n"
            " Изменения, не записанные до ошибки, не сохранены !");
  driver.answer(box, ui::button::Ok);
  ASSERT_TRUE(ended(t));
  for (const auto& w : backend.screen().windows()) ADD_FAILURE() << "left open: " << w.title;
  EXPECT_EQ(storedNames(), std::vector<std::string>{"Болт"});
}

}  // namespace
