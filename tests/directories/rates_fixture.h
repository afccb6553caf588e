#pragma once
// Conventional-unit rates stored and read back for the tests of the rate
// list, the download and GetCursUE.

#include <functional>
#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/runtime/picture.h"
#include "platform/store/view_reader.h"
#include "tests/support/procedure_fixture.h"

class RatesTest : public ProcedureTest {
 protected:
  // A rate of `date` (dd.mm.yyyy) at `time` (hh:mm:ss).
  void addRate(const char* date, const char* time, const char* kurs, const char* proc = "0",
               bool current = false) {
    onThread([=] {
      auto& cuue = Cuue();
      ASSERT_EQ(cuue.open(), Status::Ok);
      cuue.clear();
      cuue.rec.DATEX = *Picture("d6.").parseDate(date);
      cuue.rec.TIMEX = *Picture("t4").parseTime(time);
      cuue.rec.KURS_UE = *Decimal::parse(kurs);
      cuue.rec.PROC_UE = *Decimal::parse(proc);
      cuue.rec.CURRENTX = current ? 1 : 0;
      ASSERT_EQ(cuue.insert(), Status::Ok);
    });
  }
  // Runs `work` on a thread of its own, answering each message box (No
  // where it asks, else its only button) and noting its caption, icon and
  // text.
  std::vector<std::string> answering(std::function<void()> work) {
    int t = startThread([work] { work(); });
    return answerUntilEnded(t);
  }
  std::vector<std::string> answerUntilEnded(int thread) {
    std::vector<std::string> said;
    for (;;) {
      int box = 0;
      bool done = driver.waitUntil([&] {
        box = openMessage();
        return box != 0 || !threadAlive(thread);
      });
      if (!done) {
        ADD_FAILURE() << "the procedure neither ended nor asked";
        break;
      }
      if (!box) break;
      ui::WindowSpec w = driver.window(box);
      said.push_back(w.title + "|" + w.messageIcon + "|" + driver.messageText(box));
      if (!backend.press(box, ui::button::No)) driver.answer(box, ui::button::Ok);
      driver.waitClosed(box);
    }
    return said;
  }
  int openMessage() {
    for (auto& w : backend.screen().windows())
      if (w.kind == ui::WindowKind::Message) return w.id;
    return 0;
  }

  // The rates as stored, newest first: "dd.mm.yyyy rate percent" and " *"
  // for the current one.
  std::vector<std::string> rates() {
    std::vector<std::string> out;
    onThread([&] {
      auto& cuue = Cuue();
      ASSERT_EQ(cuue.open(), Status::Ok);
      ViewReader v(cuue.file());
      v.order(CUU::BY_DATE);
      ASSERT_EQ(v.open(), Status::Ok);
      while (v.next()) {
        const CuueRecord& c = cuue.rec;
        out.push_back(Picture("D06.").format(c.DATEX) + " " + c.KURS_UE.value().toString() + " " +
                      c.PROC_UE.value().toString() + (c.CURRENTX ? " *" : ""));
      }
    });
    return out;
  }
};
