// Whatever waits for the user while its thread holds the data's write lock
// is named to the watcher; the same shown with the lock free is not.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/database.h"
#include "platform/store/transaction.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup.h"
#include "platform/ui/window_controller.h"
#include "platform/ui/write_lock_watch.h"
#include "tests/support/headless_ui.h"
#include "tests/support/scratch_folder.h"

using namespace ui;

namespace {

struct Waiting {
  const char* name;
  void (*show)();           // on the procedure thread, until the user answers
  int (*wait)(Driver&);     // the window it opens
  const char* named;        // how the watcher names it
};

const Waiting kWaiting[] = {
    {"MessageBox", [] { message(" Запись не сохранена !", "Ошибка", MessageIcon::Exclamation); },
     [](Driver& d) { return d.waitMessage("Ошибка"); }, "the message box \"Ошибка\":  Запись не сохранена !"},
    {"FileDialog", [] { askFileOpen("Загрузка справочника", "Все файлы|*.*"); },
     [](Driver& d) { return d.waitFileDialog(); }, "the file dialog \"Загрузка справочника\""},
    {"PopupMenu", [] { popup("Изменить|Удалить"); }, [](Driver& d) { return d.waitMenu(); },
     "the popup menu \"Изменить|Удалить\""},
    {"Window", [] { WindowController("Выбор товара").run(); },
     [](Driver& d) { return d.waitWindow("Выбор товара"); }, "the window \"Выбор товара\""},
};

class WriteLockWatch : public HeadlessUi, public ::testing::WithParamInterface<Waiting> {
 protected:
  void SetUp() override {
    folder_.emplace("write-lock-watch", ScratchFolder::Enter);
    before_ = setWriteLockWatcher([this](const std::string& said) {
      std::lock_guard lock(mutex_);
      told_.push_back(said);
    });
  }
  void TearDown() override {
    setWriteLockWatcher(before_);
    closeThreadDatabases();
    folder_.reset();
  }

  // Shows the case's box on a thread of its own, inside a transaction over
  // the data or not, and closes it as the user would.
  void showAndClose(bool underLock) {
    const Waiting& c = GetParam();
    const int thread = startThread([&c, underLock] {
      std::optional<Transaction> tx;
      if (underLock) {
        tx.emplace(std::chrono::seconds(1));
        ASSERT_TRUE(tx->started());
      }
      c.show();
    });
    const int window = c.wait(driver);
    driver.closeBox(window);
    ASSERT_TRUE(ended(thread));
  }

  std::vector<std::string> told() {
    std::lock_guard lock(mutex_);
    return told_;
  }

 private:
  std::optional<ScratchFolder> folder_;
  WriteLockWatcher before_;
  std::mutex mutex_;
  std::vector<std::string> told_;
};

TEST_P(WriteLockWatch, NamesWhatWaitsForTheUserUnderTheLockAlone) {
  showAndClose(false);
  EXPECT_EQ(told(), std::vector<std::string>{});
  showAndClose(true);
  EXPECT_EQ(told(), std::vector<std::string>{std::string(GetParam().named) +
                                             ", shown while its thread holds the data's write lock"});
}

INSTANTIATE_TEST_SUITE_P(Shown, WriteLockWatch, ::testing::ValuesIn(kWaiting),
                         [](const ::testing::TestParamInfo<Waiting>& i) { return std::string(i.param.name); });

}  // namespace
