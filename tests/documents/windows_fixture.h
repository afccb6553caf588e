#pragma once
// The exchange windows on the headless back end: a scratch folder holding
// the database, the settings store and the temporary files, a stock
// document to write, and the procedures run on threads of their own as the
// stock document list runs them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/program_state.h"
#include "core/tables.h"
#include "documents/rules/line_arithmetic.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/database.h"
#include "tests/support/headless_ui.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/settings_folder.h"
#include "tests/support/thread_one.h"

class ExchangeWindows : public HeadlessUi {
 protected:
  void SetUp() override {
    scratch_.emplace("exchange-windows", ScratchFolder::Enter);
    folder = scratch_->path();
    UseTestProgramSettings();
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    AppSettingsStore().deleteKey("");
    InstallThreadDictionary();
    PassThreadOne();
    InitDictionary();
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    KillDictionary();
    closeThreadDatabases();
    AppSettingsStore().deleteKey("");
    unsetenv("XDG_CACHE_HOME");
    scratch_.reset();
  }

  // A receipt numbered 17 of 5 November 2007 with two lines, a
  // counterparty and a head.
  Long addDocument() {
    ClientsRecord c;
    c.PAY = "ЗАО Лютик";
    c.INN = "7702";
    Clients().rec = c;
    EXPECT_EQ(Clients().addNumbered(), Status::Ok);
    auto& shet = Shet();
    shet.clear();
    shet.rec.ACTIONX = 2;
    shet.rec.DATEX = Date::fromYmd(2007, 11, 5);
    shet.rec.YEAR = 2007;
    shet.rec.POTREB = Clients().rec.NOMER;
    shet.rec.OSNOVA = "Договор поставки № 5";
    EXPECT_EQ(shet.addNumbered(), Status::Ok);
    shet.rec.NOMER = 17;
    SumNDS(shet.rec, {}, 1);
    for (int i = 1; i <= 2; ++i) {
      auto& spisok = Spisok();
      spisok.clear();
      spisok.rec.NUMBER = shet.rec.NUMBER;
      spisok.rec.NAME = "Гвозди " + std::to_string(i);
      spisok.rec.CALC = 2;
      spisok.rec.KOLVO = i;
      spisok.rec.PRICE = 100;
      spisok.rec.NDS = 18;
      CalcSpisok(spisok.rec, SetUpRecord{}, 1, 1);
      EXPECT_EQ(spisok.addNumbered(), Status::Ok);
      SumNDS(shet.rec, spisok.rec, 2);
    }
    EXPECT_EQ(shet.tryUpdate(), Status::Ok);
    return shet.rec.NUMBER;
  }

  // Runs `procedure` on a thread of its own with the document `number` in
  // its Shet buffer, as the list leaves it there.
  int run(Long number, std::function<void()> procedure) {
    return startThread([number, procedure] {
      Shet().clear();
      Shet().rec.NUMBER = number;
      EXPECT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
      procedure();
    });
  }

  static std::string bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Files in a folder whose names end with `suffix`.
  static int filesEndingWith(const std::filesystem::path& dir, const std::string& suffix) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      n += e.path().filename().string().ends_with(suffix);
    return n;
  }

  std::filesystem::path folder;

 private:
  std::optional<ScratchFolder> scratch_;
};
