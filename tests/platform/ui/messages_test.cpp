// Message boxes, file dialogs, the wait cursor and help, shown without a
// nested loop and answered through the thread's queue.
#include <atomic>
#include <optional>
#include <ostream>
#include <string>

#include "tests/support/headless_ui.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup.h"
#include "platform/ui/window_controller.h"

using namespace ui;

namespace {

class Messages : public HeadlessUi {
 protected:
  // Shows one message box on a thread of its own; the answer lands in
  // `answer` when the thread ends.
  int show(std::string text, std::string caption, MessageIcon icon, int buttons, int def = 0) {
    return startThread([=, this] { answer = message(text, caption, icon, buttons, def); });
  }
  std::atomic<int> answer{-1};
};

TEST_F(Messages, TextCaptionIconAndButtons) {
  setButtonTexts({"&OK", "&Да", "&Нет", "Пре&рвать", "&Повторить", "&Игнорировать", "&Отменить", "&Справка"});
  int thread = show(" Нет доступа к данным|для выполнения операции !", "Ошибка", MessageIcon::Exclamation,
                    button::Cancel);
  int box = driver.waitMessage("Ошибка");
  WindowSpec w = driver.window(box);
  EXPECT_EQ(w.messageIcon, "warning");
  EXPECT_EQ(driver.messageText(box), " Нет доступа к данным\nдля выполнения операции !");
  ASSERT_EQ(w.controls.size(), 2u);
  EXPECT_EQ(w.controls[1].text, "&Отменить");
  driver.press(box, "Отменить");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(answer.load(), button::Cancel);
  setButtonTexts({"&OK", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "&Cancel", "&Help"});
}

struct KeyCase {
  const char* what;
  int buttons, defaultButton, key, expected;
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << c.what; }

class MessageKeys : public Messages, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MessageKeys, AnswerByKey) {
  const KeyCase& c = GetParam();
  int thread = show("Текст", "Вопрос", MessageIcon::Question, c.buttons, c.defaultButton);
  int box = driver.waitMessage("Вопрос");
  driver.key(box, c.key);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(answer.load(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageKeys,
    ::testing::Values(KeyCase{"question_enter_takes_default_no", button::Yes | button::No, button::No,
                              key::Enter, button::No},
                      KeyCase{"warning_enter_takes_default_yes", button::Yes | button::No, button::Yes,
                              key::Enter, button::Yes},
                      KeyCase{"esc_answers_no", button::Yes | button::No, button::Yes, key::Esc, button::No},
                      KeyCase{"esc_answers_cancel_first", button::Yes | button::No | button::Cancel, 0,
                              key::Esc, button::Cancel},
                      KeyCase{"esc_on_single_button", button::Ok, 0, key::Esc, button::Ok},
                      KeyCase{"no_default_takes_first", button::Yes | button::No, 0, key::Enter,
                              button::Yes}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Messages, CloseBoxAnswersAsCancel) {
  int thread = show("Текст", "Вопрос", MessageIcon::Question, button::Yes | button::No, button::Yes);
  int box = driver.waitMessage();
  driver.closeBox(box);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(answer.load(), button::No);
}

TEST_F(Messages, MessageBoxBlocksItsThreadsWindowsUntilAnswered) {
  int thread = startThread([&] {
    WindowController w("Окно");
    auto& ask = w.button("Спросить");
    auto& done = w.button("Выход");
    w.onAccepted(ask,
                 [&] { answer = message("?", "Вопрос", MessageIcon::Question, button::Yes | button::No); });
    w.onAccepted(done, [&] { w.close(); });
    w.run();
  });
  int win = driver.waitWindow("Окно");
  driver.press(win, "Спросить");
  int box = driver.waitMessage();
  EXPECT_TRUE(driver.isBlocked(win));
  driver.answer(box, button::Yes);
  EXPECT_TRUE(driver.waitUntil([&] { return answer == button::Yes; }));
  EXPECT_FALSE(driver.isBlocked(win));
  driver.press(win, "Выход");
  EXPECT_TRUE(ended(thread));
}

TEST_F(Messages, FileDialogGivesThePathOrNothing) {
  std::optional<std::string> chosen, cancelled = std::string("x");
  int thread = startThread([&] {
    chosen = askFileOpen("Открыть", "Документы|*.nkl", "/tmp");
    cancelled = askFileSave("Сохранить", "Архивы|*.tlv");
  });
  int dialog = driver.waitFileDialog();
  EXPECT_EQ(driver.window(dialog).filter, "Документы|*.nkl");
  driver.answerFile(dialog, "/tmp/a.nkl");
  dialog = driver.waitFileDialog();
  driver.closeBox(dialog);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(chosen, "/tmp/a.nkl");
  EXPECT_EQ(cancelled, std::nullopt);
}

TEST_F(Messages, WaitCursorHelpAndClipboardReachTheBackEnd) {
  int thread = startThread([&] {
    {
      WaitCursor busy;
      WaitCursor nested;
      answer = backend.waitCursorDepth();
    }
    showHelp("AskReport.htm");
    copyToClipboard("123.45");
  });
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(answer.load(), 2);
  EXPECT_EQ(backend.waitCursorDepth(), 0);
  EXPECT_EQ(backend.lastHelpTopic(), "AskReport.htm");
  EXPECT_EQ(backend.clipboard(), "123.45");
}

TEST_F(Messages, HelpWithoutItsPagesIsANotice) {
  backend.setHelpInstalled(false);
  int thread = startThread([&] { showHelp("AskReport.htm"); });
  int box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.window(box).messageIcon, "warning");
  EXPECT_EQ(driver.messageText(box), " Справка программы не установлена !");
  driver.answer(box, button::Ok);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(backend.lastHelpTopic(), "AskReport.htm");
}

TEST_F(Messages, ShownOnlyFromRuntimeThreads) { EXPECT_THROW(message("x", "y"), std::logic_error); }

}  // namespace

namespace {

TEST(PopupText, ItemsSeparatorsMarksAndKeyLabels) {
  auto items = parsePopup("Выбрать дату\t[Enter]|-|~Закрыть|[copy]+Копия");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].id, 1);
  EXPECT_EQ(items[0].text, "Выбрать дату");
  EXPECT_EQ(items[0].tip, "[Enter]");
  EXPECT_EQ(items[1].kind, ControlKind::Prompt);
  EXPECT_EQ(items[2].id, 2);
  EXPECT_TRUE(items[2].disabled);
  EXPECT_EQ(items[3].id, 3);
  EXPECT_EQ(items[3].icon, "copy");
  EXPECT_EQ(items[3].optionValue, "checked");
  EXPECT_EQ(items[3].text, "Копия");
}

TEST_F(Messages, PopupAnswersTheChosenItemOrNothing) {
  std::atomic<int> second{-1};
  int thread = startThread([&] {
    answer = popup("Первый|-|~Второй|Третий");
    second = popup("Один|Два");
  });
  int menu = driver.waitMenu();
  EXPECT_THROW(driver.press(menu, "Второй"), DriverError);
  driver.press(menu, "Третий");
  menu = driver.waitMenu();
  driver.key(menu, key::Esc);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(answer.load(), 3);
  EXPECT_EQ(second.load(), 0);
}

}  // namespace
