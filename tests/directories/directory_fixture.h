#pragma once
// The counterparty, person and kind directories in a test: a fresh
// database, records made through the program's own access objects (each
// given its number as the program gives it), documents that name them, and
// a look at what was stored.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/tables.h"
#include "platform/store/view_reader.h"
#include "tests/support/fill_table.h"
#include "tests/support/procedure_fixture.h"

class DirectoryTest : public ProcedureTest {
 protected:
  // A record of `table` as `fill` makes it, numbered and added on a thread
  // of its own; the record as stored.
  template <class R>
  R add(Table<R>& (*table)(), const std::function<void(R&)>& fill) {
    R stored{};
    onThread([&] {
      auto& t = table();
      ASSERT_EQ(t.open(), Status::Ok);
      t.clear();
      fill(t.rec);
      if (t.hasAutoInc()) {
        ASSERT_EQ(t.primeRecord(/*keepBuffer=*/true), Status::Ok);
      }
      ASSERT_EQ(t.insert(), Status::Ok);
      stored = t.rec;
    });
    return stored;
  }
  Long addClient(const char* name, const std::function<void(ClientsRecord&)>& more = {}) {
    return add<ClientsRecord>(Clients,
                              [&](ClientsRecord& c) {
                                c.PAY = name;
                                if (more) more(c);
                              })
        .NOMER;
  }
  Long addPerson(const char* name, Byte vid = 0, const char* position = "") {
    return add<LizaRecord>(Liza,
                           [&](LizaRecord& l) {
                             l.NAME = name;
                             l.VID = vid;
                             l.DOLG = position;
                           })
        .NUMBER;
  }
  Long addKind(const char* name) {
    return add<CVidRecord>(CVid, [&](CVidRecord& k) { k.NAME = name; }).NUMBER;
  }
  Long addActivity(const char* name, Date opened = {}, Date closed = {}) {
    return add<VidRecord>(Vid,
                          [&](VidRecord& v) {
                            v.NAME = name;
                            v.DATE_S = opened;
                            v.DATE_E = closed;
                          })
        .NUMBER;
  }
  // A print set with its forms (kind, copies) in their order; its number.
  Long addPrintSet(const char* name, const std::vector<std::pair<Byte, Byte>>& forms, Long priority = 0) {
    const Long set = add<NaborRecord>(Nabor, [&](NaborRecord& n) {
                       n.NAME = name;
                       n.PRIORITET = priority;
                     }).NUMBER;
    Byte position = 0;
    for (const auto& [kind, copies] : forms)
      add<PrintNaborRecord>(PrintNabor, [&](PrintNaborRecord& r) {
        r.NUMBER = set;
        r.PRIORITET = ++position;
        r.REPORTNAME = kind;
        r.KOLVO = copies;
      });
    return set;
  }
  // The current settings variant.
  void addSetUp(const std::function<void(SetUpRecord&)>& fill) {
    add<SetUpRecord>(::SetUp, [&](SetUpRecord& s) {
      s.NAME = "Основная";
      s.CURRENTX = 1;
      fill(s);
    });
  }
  void addBank(const char* bik, const char* name, const char* account, Long town, Byte kind = 0) {
    add<BIKCodeRecord>(BIKCode, [&](BIKCodeRecord& b) {
      b.NEWNUM = bik;
      b.NAMEP = name;
      b.KSNP = account;
      b.TOWN = town;
      b.PZN = kind;
    });
  }
  void addTown(Long number, const char* name) {
    add<BIKTownRecord>(BIKTown, [&](BIKTownRecord& t) {
      t.NUMBER = number;
      t.NAME = name;
    });
  }

  // A record read back by its number on a thread of its own; blank when
  // there is none.
  ClientsRecord client(Long number) {
    ClientsRecord out{};
    onThread([&] {
      auto& c = Clients();
      c.clear();
      c.rec.NOMER = number;
      if (c.tryFetch(CLI::BY_NUMBER) == Status::Ok) out = c.rec;
    });
    return out;
  }
  // Every record of a table in a key's order, as `describe` tells it.
  template <class R>
  std::vector<std::string> stored(Table<R>& (*table)(), int key,
                                  const std::function<std::string(const R&)>& describe) {
    std::vector<std::string> out;
    onThread([&] {
      auto& t = table();
      ASSERT_EQ(t.open(), Status::Ok);
      ViewReader v(t.file());
      v.order(key);
      while (v.next()) out.push_back(describe(t.rec));
    });
    return out;
  }

  // Answers the framework's refusal of a delete (its only button).
  void answerRefusal(const char* caption = "Ошибка удаления связанной записи") {
    int box = driver.waitMessage(caption);
    driver.dismiss(box);
  }
  // A message box's text once it shows, answered with `button`.
  std::string answerMessage(std::string_view caption, int button) {
    int box = driver.waitMessage(caption);
    std::string text = driver.messageText(box);
    driver.answer(box, button);
    driver.waitClosed(box);
    return text;
  }
};
