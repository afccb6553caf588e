#pragma once
// Shell tests of reports: a settings store and a database of their own,
// one settings variant, a fixed working date and Qt's fonts for the engine.

#include <cstdlib>
#include <future>

#include "core/dict/setup.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/table_file.h"
#include "tests/platform/report/report_fixture.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/thread_one.h"

class ReportShellTest : public ShellTest {
 protected:
  void SetUp() override {
    startFolder = std::filesystem::current_path();
    ShellTest::SetUp();
    // Each test program process builds its store on first use: this one's
    // lives in the test's folder, and is emptied for tests run together.
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    AppSettingsStore().deleteKey("");
    ensureGuiApplication();
    InstallThreadDictionary();
    PassThreadOne();
    SetWorkDate(Date::fromYmd(2007, 11, 22));
  }
  void TearDown() override {
    SetWorkDate(Date());
    AppSettingsStore().deleteKey("");
  }

  std::filesystem::path startFolder;  // the test program's folder (pictures for review)

  // One settings variant; `current` marks it current.
  void addSetUp(Long period, Byte typeCopy = 0, bool current = true) {
    SetUpRecord rec;
    TableFile file(SetUpTable, &rec);
    ASSERT_EQ(file.open(), Status::Ok);
    rec.NUMBER = 1;
    rec.NAME = "Основной";
    rec.CURRENTX = current ? 1 : 0;
    rec.PERIOD = period;
    rec.TYPECOPY = typeCopy;
    ASSERT_EQ(file.add(), Status::Ok);
  }
};
