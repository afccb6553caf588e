// The frame's title names the own enterprise as it is now: renamed in its
// card, another one chosen in the settings, another variant made current,
// the title follows at once, where it kept the old name until the program
// was started again.
#include <functional>
#include <ostream>
#include <string>

#include "core/load_setup.h"
#include "core/new_base.h"
#include "core/tables.h"
#include "directories/counterparty_form.h"
#include "platform/ui/procedure.h"
#include "shell/setup_form.h"
#include "shell/setup_list.h"
#include "tests/app/frame/frame_fixture.h"

namespace {

constexpr const char* kOwnCard = "Изменить данные о контрагенте ?  (Свои реквизиты (Предприятие))";

// A second own enterprise, and a second settings variant naming it.
void secondEnterprise(bool variant) {
  ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  auto& clients = Clients();
  ASSERT_EQ(clients.open(), Status::Ok);
  clients.clear();
  clients.rec.PAY = "ООО Лютик";
  clients.rec.HOME = 1;
  ASSERT_EQ(clients.addNumbered(), Status::Ok);
  const Long second = clients.rec.NOMER;
  clients.close();
  if (!variant) return;
  auto& setup = SetUp();
  ASSERT_EQ(setup.open(), Status::Ok);
  setup.clear();
  setup.rec.NAME = "Магазин";
  setup.rec.PAY = second;
  setup.rec.PERIOD = 30;
  ASSERT_EQ(setup.addNumbered(), Status::Ok);
  setup.close();
}

struct TitleChange {
  const char* name;
  std::function<void()> prepare;                    // on a thread, before the frame starts
  std::function<void()> window;                     // the window the change is made in
  std::function<void(ui::Driver&)> change;
  const char* title;
  friend std::ostream& operator<<(std::ostream& os, const TitleChange& c) { return os << c.name; }
};

class Retitled : public FrameTest, public ::testing::WithParamInterface<TitleChange> {};

TEST_P(Retitled, TheTitleFollowsTheOwnEnterpriseAtOnce) {
  const TitleChange& c = GetParam();
  const int prepared = startThread([&] { c.prepare(); });
  ASSERT_TRUE(ended(prepared));
  startMain(/*recordStarts=*/false);
  frameDriver.waitTitle("Tallixor Standart -> (Свои реквизиты (Предприятие))");
  const int t = startThread(c.window);
  c.change(driver);
  ASSERT_TRUE(ended(t));
  frameDriver.waitTitle(c.title);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Retitled,
    ::testing::Values(TitleChange{"CardRenamed", [] { ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled); },
                                  [] {
                                    auto& clients = Clients();
                                    RelationsOpen open(clients.relations());
                                    clients.clear();
                                    clients.rec.NOMER = 1;
                                    if (clients.fetch(CLI::BY_NUMBER) == Status::Ok)
                                      ui::callProcedure(Form_Client, ui::request::Change);
                                  },
                                  [](ui::Driver& d) {
                                    const int w = d.waitWindow(kOwnCard);
                                    d.set(w, "?CLI:PAY", "ООО Ромашка");
                                    d.press(w, "?OK");
                                  },
                                  "Tallixor Standart -> (ООО Ромашка)"},
                      TitleChange{"AnotherChosenInTheSettings", [] { secondEnterprise(false); },
                                  [] {
                                    RelationsOpen open(SetUp().relations());
                                    LoadSetUp();
                                    if (SetUp().file().getById(1) == Status::Ok)
                                      ui::callProcedure(Form_Setup, ui::request::Change);
                                  },
                                  [](ui::Driver& d) {
                                    const int w = d.waitWindow("Изменить настройку ?  (Текущая настройка)");
                                    const auto items = d.control(w, "?SET:PAY").items;
                                    for (size_t i = 0; i < items.size(); ++i)
                                      if (items[i].text == "ООО Лютик")
                                        d.chooseItem(w, "?SET:PAY", int(i + 1));
                                    d.press(w, "?OK");
                                  },
                                  "Tallixor Standart -> (ООО Лютик)"},
                      TitleChange{"AnotherVariantMadeCurrent", [] { secondEnterprise(true); },
                                  [] { Browse_Setup(); },
                                  [](ui::Driver& d) {
                                    const int w = d.waitWindow("Настройки программы");
                                    d.waitUntil(
                                        [&] { return d.control(w, "?BROWSE:1").page.rows.size() == 2; });
                                    const auto rows = d.control(w, "?BROWSE:1").page.rows;
                                    d.chooseRow(w, "?BROWSE:1", rows[0].cells[0].text == "Магазин" ? 1 : 2);
                                    d.press(w, "?CURRENT");
                                    d.closeBox(w);
                                  },
                                  "Tallixor Standart -> (ООО Лютик)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
