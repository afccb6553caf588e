#pragma once
// Update archives of the bank directory for tests, and the three tables as
// they stand, to tell that a failed update changed nothing.

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/tables.h"
#include "directories/bank_directory_load.h"
#include "platform/store/view_reader.h"
#include "platform/ui/messages.h"
#include "tests/support/procedure_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/zip_maker.h"

struct XmlBank {
  std::string num, ks, town, bank;
};
struct XmlCode {
  std::string id, name;
};

inline std::string XmlEscaped(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// "bankkvx.xml" as the update server writes it, in windows-1251: banks as
// child elements, codes as attributes.
inline std::string BankXml(const std::vector<XmlBank>& banks, const std::vector<XmlCode>& codes,
                           std::string date = "15.03.2024",
                           std::string guid = "6F9619FF-8B86-D011-B42D-00C04FC964FF", int titles = 1) {
  std::string x = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<ToTallix>\r\n";
  for (int i = 0; i < titles; ++i)
    x += "  <Title CreateDate=\"" + date + "\" PacketGUID=\"" + XmlEscaped(guid) + "\"/>\r\n";
  x += "  <Body>\r\n";
  for (const XmlBank& b : banks)
    x += "    <BIK><Num>" + XmlEscaped(b.num) + "</Num><KS>" + XmlEscaped(b.ks) + "</KS><Town>" +
         XmlEscaped(b.town) + "</Town><Bank>" + XmlEscaped(b.bank) + "</Bank></BIK>\r\n";
  for (const XmlCode& c : codes)
    x += "    <KBK KBKID=\"" + XmlEscaped(c.id) + "\" KBKName=\"" + XmlEscaped(c.name) + "\"/>\r\n";
  x += "  </Body>\r\n</ToTallix>\r\n";
  return toCp1251(x);
}

inline void BankArchive(const std::filesystem::path& path, const std::string& xml,
                        std::vector<ZipItem> more = {}) {
  std::vector<ZipItem> items{{.name = "bankkvx.xml", .data = xml}};
  for (ZipItem& i : more) items.push_back(std::move(i));
  MakeZip(path, items);
}

// What one load gave its caller.
struct LoadRun {
  BankLoadResult result;
  std::string guid;
  Date date{12345};  // what the caller held before
  Long count = -7;
  Byte flag = 0;
  std::vector<std::string> messages;  // "caption|icon|text" of every box shown
  std::vector<std::pair<long, long>> progress;
};

class BankLoadTest : public ProcedureTest {
 protected:
  void SetUp() override {
    ProcedureTest::SetUp();
    // The program's temporary folder, to see that nothing is left in it.
    const char* old = getenv("XDG_CACHE_HOME");
    if (old) oldCache_ = old;
    setenv("XDG_CACHE_HOME", cache_.path().c_str(), 1);
    setenv("no_proxy", "127.0.0.1,localhost", 1);
  }
  void TearDown() override {
    if (oldCache_) setenv("XDG_CACHE_HOME", oldCache_->c_str(), 1);
    else unsetenv("XDG_CACHE_HOME");
    ProcedureTest::TearDown();
  }

  // Runs `work` on a thread of its own, answering each message box (No
  // where it asks, else OK, unless `answer` gives the button) and noting
  // what it said.
  using Answer = std::function<int(int box)>;
  std::vector<std::string> answering(std::function<void()> work, const Answer& answer = {}) {
    std::vector<std::string> said;
    int t = startThread([work] { work(); });
    for (;;) {
      int box = 0;
      bool done = driver.waitUntil([&] {
        box = openMessage();
        return box != 0 || !threadAlive(t);
      });
      if (!done) {
        ADD_FAILURE() << "the procedure neither ended nor asked";
        break;
      }
      if (!box) break;
      ui::WindowSpec w = driver.window(box);
      said.push_back(w.title + "|" + w.messageIcon + "|" + driver.messageText(box));
      if (const int button = answer ? answer(box) : 0) driver.answer(box, button);
      else if (!backend.press(box, ui::button::No)) driver.answer(box, ui::button::Ok);
      driver.waitClosed(box);
    }
    return said;
  }
  int openMessage() {
    for (auto& w : backend.screen().windows())
      if (w.kind == ui::WindowKind::Message) return w.id;
    return 0;
  }

  LoadRun load(const std::filesystem::path& archive, std::string guid = {}, Byte flag = 0,
               const Answer& answer = {}) {
    LoadRun run;
    run.guid = std::move(guid);
    run.flag = flag;
    run.messages = answering([&] {
      TableOpen a(BIKCode()), b(BIKTown()), c(CodKBK());
      run.result = LoadBankDirectoriesXml(
          archive, [&](long value, long limit) { run.progress.emplace_back(value, limit); }, run.guid,
          run.date, run.count, run.flag);
    }, answer);
    return run;
  }

  // Every record of the three tables, every field, in file order.
  std::vector<std::string> tables() {
    std::vector<std::string> out;
    onThread([&] {
      for (TableObject* t : {static_cast<TableObject*>(&BIKCode()), static_cast<TableObject*>(&BIKTown()),
                             static_cast<TableObject*>(&CodKBK())}) {
        ASSERT_EQ(t->open(), Status::Ok);
        ViewReader v(t->file());
        while (v.next()) {
          std::string row = std::string(t->desc().label) + ":";
          for (const FieldDesc& f : t->desc().fields)
            row += " " + (f.type == FieldType::Text ? fieldText(t->record(), f)
                                                    : fieldDecimal(t->record(), f).toString());
          out.push_back(row);
        }
        t->close();
      }
    });
    return out;
  }

  // Files left in the program's temporary folder.
  std::vector<std::string> leftovers() {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : std::filesystem::recursive_directory_iterator(cache_.path(), ec)) {
      std::string name = e.path().filename().string();
      if (name.rfind("copy-", 0) == 0) continue;  // this copy's lock file
      if (e.is_directory() && name == "tmp") continue;
      if (e.is_directory() && (name == "Tallix" || name == "Work")) continue;
      out.push_back(e.path().string());
    }
    return out;
  }

  ScratchFolder files{"bank-archives"};

 private:
  ScratchFolder cache_{"bank-cache"};
  std::optional<std::string> oldCache_;
};
