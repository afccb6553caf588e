// The bank list and the budget-code list through the driver: finding rows,
// the town and the marked codes, editing in the list, and the budget-code
// list as a picker.
#include <string>
#include <vector>

#include "core/program_state.h"
#include "directories/bank_codes.h"
#include "directories/budget_codes.h"
#include "platform/store/view_reader.h"
#include "platform/ui/keys.h"
#include "tests/support/procedure_fixture.h"

namespace {

constexpr const char* kBanks = "Банковские идентификационные коды";
constexpr const char* kCodes = "Коды бюджетной классификации (КБК)";

struct Bank {
  const char* num;
  const char* ks;
  const char* name;
  Long town;
  const char* townName;
  Byte kind = 0;
};

struct Code {
  const char* number;
  const char* name;
  const char* remark = "";
  Byte mark = 0;
};

class BankLists : public ProcedureTest {
 protected:
  void banks(std::vector<Bank> list) {
    onThread([&] {
      auto& town = BIKTown();
      TableOpen townOpen(town);
      auto& bik = BIKCode();
      TableOpen bikOpen(bik);
      for (const Bank& b : list) {
        if (b.town) {
          town.clear();
          town.rec.NUMBER = b.town;
          if (town.tryFetch(BTO::BYNUMBER) != Status::Ok) {
            town.clear();
            town.rec.NUMBER = b.town;
            town.rec.NAME = b.townName;
            ASSERT_EQ(town.insert(), Status::Ok);
          }
        }
        bik.clear();
        bik.rec.NEWNUM = b.num;
        bik.rec.KSNP = b.ks;
        bik.rec.NAMEP = b.name;
        bik.rec.TOWN = b.town;
        bik.rec.NTOWN = b.townName;
        bik.rec.PZN = b.kind;
        ASSERT_EQ(bik.insert(), Status::Ok);
      }
    });
  }
  void codes(std::vector<Code> list) {
    onThread([&] {
      auto& kbk = CodKBK();
      TableOpen open(kbk);
      for (const Code& c : list) {
        kbk.clear();
        kbk.rec.NUMBER = c.number;
        kbk.rec.NAME = c.name;
        kbk.rec.REMARK = c.remark;
        kbk.rec.MARK = c.mark;
        ASSERT_EQ(kbk.insert(), Status::Ok);
      }
    });
  }
  std::vector<std::string> codesStored() {
    std::vector<std::string> out;
    onThread([&] {
      auto& kbk = CodKBK();
      TableOpen open(kbk);
      ViewReader v(kbk.file());
      v.order(KBK::BYNUMBER);
      while (v.next())
        out.push_back(kbk.rec.NUMBER.str() + " " + kbk.rec.NAME.str() + " [" + kbk.rec.REMARK.str() + "] " +
                      std::to_string(kbk.rec.MARK));
    });
    return out;
  }
  std::string bankName(const char* num) {
    std::string out;
    onThread([&] {
      auto& bik = BIKCode();
      TableOpen open(bik);
      bik.clear();
      bik.rec.NEWNUM = num;
      if (bik.tryFetch(BIK::BY_BIK) == Status::Ok) out = bik.rec.NAMEP.str();
    });
    return out;
  }

  int openBanks() {
    thread = startThread([] { Browse_BIK(); });
    return driver.waitWindow(kBanks);
  }
  int openCodes() {
    thread = startThread([] { Browse_KBK(); });
    return driver.waitWindow(kCodes);
  }
  void close(int win) {
    driver.closeBox(win);
    ASSERT_TRUE(ended(thread));
  }
  ui::ControlSpec list(int win) { return driver.control(win, "?BROWSE:1"); }
  size_t count(int win) { return list(win).page.rows.size(); }
  // The first column of every row shown.
  std::vector<std::string> firsts(int win) {
    std::vector<std::string> out;
    for (auto& r : list(win).page.rows) out.push_back(r.cells[0].text);
    return out;
  }
  std::string selectedFirst(int win) {
    auto l = list(win);
    return l.page.selected ? l.page.rows[size_t(l.page.selected - 1)].cells[0].text : "";
  }
  bool focusedOnList(int win) { return driver.focused(win) == list(win).id; }

  int thread = 0;
};

const std::vector<Bank> kBanksSeen = {
    {"044525225", "30101810400000000225", "ПАО Сбербанк", 1, "Москва"},
    {"044525593", "30101810200000000593", "АО \"Альфа-Банк\"", 1, "Москва"},
    {"040173604", "30101810200000000604", "Алтайское отделение № 8644", 2, "Барнаул"},
    {"045004641", "30101810500000000641", "Сибирский банк", 3, "Новосибирск"},
    {"049205603", "30101810600000000603", "Банк без города", 0, ""},
    {"044583001", "30101810000000000001", "Банк с отозванной лицензией", 1, "Москва", 100},
};

TEST_F(BankLists, AnEmptyBankDirectoryTellsWhereToGetOne) {
  int win = openBanks();
  EXPECT_FALSE(driver.control(win, "?INFO").hidden);
  EXPECT_EQ(driver.text(win, "?INFO"), "Получить справочник БИК можно на сайте www.tallix.example");
  EXPECT_EQ(count(win), 0u);
  close(win);
}

TEST_F(BankLists, BanksAreFoundByCodeAccountNameAndTown) {
  banks(kBanksSeen);
  int win = openBanks();
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 6; }));
  EXPECT_EQ(firsts(win), (std::vector<std::string>{"040173604", "044525225", "044525593", "044583001",
                                                   "045004641", "049205603"}));
  // A revoked licence shows its icon by the code, and nothing else does.
  for (auto& r : list(win).page.rows)
    EXPECT_EQ(r.cells[0].icon, r.cells[0].text == "044583001" ? "emblem-unreadable" : "");

  // Tab 1: the code typed into its entry, Enter takes the focus to the list.
  driver.set(win, "?LOC:LBIK", "0445");
  ASSERT_TRUE(driver.waitUntil([&] { return selectedFirst(win) == "044525225" && focusedOnList(win); }));
  driver.set(win, "?LOC:LBIK", "0450");
  ASSERT_TRUE(driver.waitUntil([&] { return selectedFirst(win) == "045004641"; }));

  // Tab 2: by correspondent account.
  driver.chooseTab(win, "?CURRENTTAB", 2);
  ASSERT_TRUE(
      driver.waitUntil([&] { return list(win).page.rows[0].cells[1].text == "30101810000000000001"; }));
  driver.set(win, "?LOC:LKS", "301018105");
  ASSERT_TRUE(driver.waitUntil([&] { return selectedFirst(win) == "045004641" && focusedOnList(win); }));

  // Tab 3: by name, typed into the list itself, with regard to case.
  driver.chooseTab(win, "?CURRENTTAB", 3);
  ASSERT_TRUE(
      driver.waitUntil([&] { return list(win).page.rows[0].cells[2].text == "Алтайское отделение № 8644"; }));
  driver.typeInto(win, "?BROWSE:1", "Си");
  ASSERT_TRUE(driver.waitUntil([&] { return selectedFirst(win) == "045004641"; }));

  // Tab 4: no town chosen shows the banks without one; a town its banks.
  driver.chooseTab(win, "?CURRENTTAB", 4);
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 1; }));
  EXPECT_EQ(firsts(win), std::vector<std::string>{"049205603"});
  auto towns = driver.control(win, "?LOC:NTOWN").items;
  ASSERT_EQ(towns.size(), 3u);
  EXPECT_EQ(towns[0].text, "Барнаул");
  EXPECT_EQ(towns[1].text, "Москва");
  EXPECT_EQ(towns[2].text, "Новосибирск");
  driver.chooseItem(win, "?LOC:NTOWN", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 3 && focusedOnList(win); }));
  EXPECT_EQ(firsts(win), (std::vector<std::string>{"044525225", "044525593", "044583001"}));
  close(win);
}

TEST_F(BankLists, ABanksNameIsCorrectedInTheListAndNothingElse) {
  banks(kBanksSeen);
  int win = openBanks();
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 6; }));
  driver.chooseRow(win, "?BROWSE:1", 2);
  driver.press(win, "?CHANGE");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 2; }));
  EXPECT_EQ(list(win).page.editor.column, 3);  // the name, the only cell edited
  driver.editCell(win, "?BROWSE:1", "ПАО Сбербанк России", key::Enter);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 0; }));
  EXPECT_EQ(list(win).page.rows[1].cells[2].text, "ПАО Сбербанк России");

  // Ctrl+Enter changes; Tab past the name saves; a blank name goes back.
  driver.key(win, key::Ctrl | key::Enter, "?BROWSE:1");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 2; }));
  driver.editCell(win, "?BROWSE:1", "", key::Tab);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 2; }));
  driver.editCell(win, "?BROWSE:1", "Сбербанк", key::Tab);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 0; }));
  // Esc gives an edit up.
  driver.key(win, key::Ctrl | key::Enter, "?BROWSE:1");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 2; }));
  driver.editCell(win, "?BROWSE:1", "Не то", key::Esc);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 0; }));

  // Banks come with the update alone: Insert and Delete do nothing (the
  // change that follows them opens on the same row of the same six).
  driver.key(win, key::Insert, "?BROWSE:1");
  driver.key(win, key::Delete, "?BROWSE:1");
  driver.key(win, key::Ctrl | key::Enter, "?BROWSE:1");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 2; }));
  EXPECT_EQ(count(win), 6u);
  EXPECT_EQ(driver.window(win).id, win);
  driver.editCell(win, "?BROWSE:1", "Сбербанк", key::Esc);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 0; }));
  close(win);
  EXPECT_EQ(bankName("044525225"), "Сбербанк");
  EXPECT_EQ(bankName("044525593"), "АО \"Альфа-Банк\"");
}

// ---- budget codes -------------------------------------------------------------------

const std::vector<Code> kCodesSeen = {
    {"18210102010011000110", "Налог на доходы физических лиц", "", 1},
    {"18210301000011000110", "НДС на товары, реализуемые на территории РФ", "ежеквартально"},
    {"18210501011011000110", "Налог по упрощенной системе (доходы)", ""},
    {"39210202010061000160", "Страховые взносы на ОПС", "с 2010 года", 1},
    {"18210606033031000110", "Земельный налог организаций", "платим в Тверь"},
};

TEST_F(BankLists, FkbkFindsTheTextInCodeNameOrRemarkWithoutCase) {
  struct Case {
    const char* text;
    std::vector<bool> passes;  // each code of kCodesSeen
  };
  for (const Case& c :
       std::vector<Case>{{"", {true, true, true, true, true}},
                         {"   ", {true, true, true, true, true}},
                         {"налог", {true, false, true, false, true}},
                         {"НДС ", {false, true, false, false, false}},  // the trailing blank dropped
                         {"0110", {true, true, true, false, true}},
                         {"тверь", {false, false, false, false, true}},  // in the remark alone
                         {"ОПС", {false, false, false, true, false}},
                         {"xyz", {false, false, false, false, false}}}) {
    SCOPED_TRACE(c.text);
    std::vector<bool> got;
    onThread([&] {
      for (const Code& k : kCodesSeen) {
        auto& kbk = CodKBK();
        kbk.clear();
        kbk.rec.NUMBER = k.number;
        kbk.rec.NAME = k.name;
        kbk.rec.REMARK = k.remark;
        got.push_back(FKBK(c.text));
      }
    });
    EXPECT_EQ(got, c.passes);
  }
}

TEST_F(BankLists, TheSearchTextNarrowsTheCodesAndMarksHaveATabOfTheirOwn) {
  codes(kCodesSeen);
  int win = openCodes();
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 5; }));
  // Marked codes carry the label by their name.
  for (auto& r : list(win).page.rows)
    EXPECT_EQ(
        r.cells[1].icon,
        r.cells[0].text == "18210102010011000110" || r.cells[0].text == "39210202010061000160" ? "mark" : "");
  driver.set(win, "?LOC:FILT", "тверь");
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 1 && focusedOnList(win); }));
  EXPECT_EQ(firsts(win), std::vector<std::string>{"18210606033031000110"});
  driver.set(win, "?LOC:FILT", "");
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 5; }));

  // Tab 2: the marked codes; unmarking one there takes it off.
  driver.chooseTab(win, "?CURRENTTAB", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 2; }));
  driver.chooseRow(win, "?BROWSE:1", 2);
  driver.press(win, "?MARK");
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 1; }));
  EXPECT_EQ(firsts(win), std::vector<std::string>{"18210102010011000110"});
  // The search holds on this tab too.
  driver.set(win, "?LOC:FILT", "взнос");
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 0; }));
  EXPECT_TRUE(driver.control(win, "?MARK").disabled);
  driver.set(win, "?LOC:FILT", "");
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 1; }));
  EXPECT_FALSE(driver.control(win, "?MARK").disabled);

  // Marking on tab 1.
  driver.chooseTab(win, "?CURRENTTAB", 1);
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 5; }));
  driver.chooseRow(win, "?BROWSE:1", 2);
  driver.press(win, "?MARK");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.rows[1].cells[1].icon == "mark"; }));
  close(win);
  EXPECT_EQ(codesStored(),
            (std::vector<std::string>{
                "18210102010011000110 Налог на доходы физических лиц [] 1",
                "18210301000011000110 НДС на товары, реализуемые на территории РФ [ежеквартально] 1",
                "18210501011011000110 Налог по упрощенной системе (доходы) [] 0",
                "18210606033031000110 Земельный налог организаций [платим в Тверь] 0",
                "39210202010061000160 Страховые взносы на ОПС [с 2010 года] 0"}));
}

TEST_F(BankLists, MarkingACodeWithoutANumberDoesNothing) {
  // Left by hand without a number, and marked: only the tab of marked
  // codes shows it.
  codes({{"", "Код не указан", "", 1}});
  int win = openCodes();
  driver.chooseTab(win, "?CURRENTTAB", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 1; }));
  driver.press(win, "?MARK");
  driver.chooseTab(win, "?CURRENTTAB", 1);
  driver.chooseTab(win, "?CURRENTTAB", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 1; }));
  EXPECT_EQ(list(win).page.rows[0].cells[1].icon, "mark");
  close(win);
}

TEST_F(BankLists, CodesAreAddedChangedAndDeletedInTheList) {
  codes({kCodesSeen[0]});
  int win = openCodes();
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 1; }));
  // Insert: the code, Tab, the name, Tab, the remark, Enter.
  driver.key(win, key::Insert, "?BROWSE:1");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row != 0; }));
  // A blank row of its own, nothing taken from the code selected.
  EXPECT_EQ(list(win).page.editor.column, 1);
  EXPECT_EQ(list(win).page.editor.value, "");
  EXPECT_EQ(count(win), 2u);
  driver.editCell(win, "?BROWSE:1", "18210803010011000110", key::Tab);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.column == 2; }));
  driver.editCell(win, "?BROWSE:1", "Госпошлина в суд", key::Tab);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.column == 3; }));
  driver.editCell(win, "?BROWSE:1", "по делам в арбитраже", key::Enter);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 0 && count(win) == 2; }));
  // A code already there is refused and told.
  driver.press(win, "?INSERT");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row != 0; }));
  driver.editCell(win, "?BROWSE:1", "18210102010011000110", key::Enter);
  int refusal = driver.waitMessage();
  driver.dismiss(refusal);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row != 0; }));
  driver.editCell(win, "?BROWSE:1", "", key::Esc);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 0; }));
  // Delete asks first.
  driver.chooseRow(win, "?BROWSE:1", 1);
  driver.key(win, key::Delete, "?BROWSE:1");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  ASSERT_TRUE(driver.waitUntil([&] { return count(win) == 1; }));
  close(win);
  EXPECT_EQ(codesStored(),
            std::vector<std::string>{"18210803010011000110 Госпошлина в суд [по делам в арбитраже] 0"});
}

TEST_F(BankLists, ThePickerOpensAtTheCodeHeldAndAnswersTheChoice) {
  codes(kCodesSeen);
  struct Case {
    bool choose;
    int response;
    std::string held;
  };
  for (const Case& c : {Case{true, ui::response::Completed, "18210501011011000110"},
                        Case{false, ui::response::Cancelled, "39210202010061000160"}}) {
    std::atomic<int> response{0};
    std::string held;
    thread = startThread([&] {
      auto& kbk = CodKBK();
      kbk.clear();
      kbk.rec.NUMBER = "18210501011011000110";
      response = ui::callProcedure([] { Browse_KBK(); }, ui::request::Select);
      held = kbk.rec.NUMBER.str();
    });
    int win = driver.waitWindow(kCodes);
    ASSERT_TRUE(
        driver.waitUntil([&] { return count(win) > 0 && selectedFirst(win) == "18210501011011000110"; }));
    EXPECT_FALSE(driver.control(win, "?SELECT").hidden);
    if (c.choose) {
      driver.press(win, "?SELECT");
    } else {
      driver.chooseRow(win, "?BROWSE:1", int(count(win)));
      driver.closeBox(win);
    }
    ASSERT_TRUE(ended(thread));
    EXPECT_EQ(response, c.response);
    if (c.choose) {
      EXPECT_EQ(held, c.held);
    }
  }
  // As a plain list there is nothing to choose.
  int win = openCodes();
  EXPECT_TRUE(driver.control(win, "?SELECT").hidden);
  close(win);
}

}  // namespace
