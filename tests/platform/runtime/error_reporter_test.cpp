#include "platform/runtime/error_reporter.h"

#include "platform/runtime/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using R = ErrorReporter;
using M = FrameworkMessage;

namespace {

// Every test starts with a clean state on its thread and a hook that records
// the boxes and answers as told; the process-wide hook goes back to the
// default afterwards.
class Reporter : public testing::Test {
 protected:
  void SetUp() override {
    ThreadErrorState() = {};
    while (!AppErrorReporter().currentProcedure().empty()) AppErrorReporter().popProcedure();
    AppErrorReporter().setShowHook([this](const R::Box& b) {
      std::lock_guard lock(mutex);
      boxes.push_back(b);
      return answer;
    });
  }
  void TearDown() override { AppErrorReporter().setShowHook({}); }

  R::Box lastBox() {
    std::lock_guard lock(mutex);
    return boxes.empty() ? R::Box{} : boxes.back();
  }

  std::mutex mutex;
  std::vector<R::Box> boxes;
  int answer = R::Ok;
};

struct TableCase {
  M id;
  int number;
  const char* title;
  const char* text;
  R::Icon icon;
  int buttons;
  int defaultButton;
};
std::ostream& operator<<(std::ostream& os, const TableCase& c) { return os << "message " << c.number; }

}  // namespace

class MessageTable : public testing::TestWithParam<TableCase> {};

TEST_P(MessageTable, TitleTextAndButtonsAsTheFrameworkHasThem) {
  const TableCase& c = GetParam();
  EXPECT_EQ(int(c.id), c.number);
  const R::Entry& e = R::entry(c.id);
  EXPECT_STREQ(e.title, c.title);
  EXPECT_STREQ(e.text, c.text);
  R::Box b = R::box(e);
  EXPECT_EQ(b.title, c.title);
  EXPECT_EQ(b.icon, c.icon);
  EXPECT_EQ(b.buttons, c.buttons);
  EXPECT_EQ(b.defaultButton, c.defaultButton);
}

INSTANTIATE_TEST_SUITE_P(
    Framework, MessageTable,
    testing::Values(TableCase{M::ConfirmCancel, 10, "Изменения будут потеряны!",
                              "Вы уверены что желаете отменить?", R::Icon::Question, R::Yes | R::No, R::No},
                    TableCase{M::ConfirmDelete, 11, "Подтвердите Удаление",
                              "Вы уверены что желаете удалить выделенную запись?", R::Icon::Question,
                              R::Yes | R::No, R::No},
                    TableCase{M::DuplicateKey, 15, "Ошибка дублирования в ключе",
                              "Добавление этой записи создает дублирование для ключа: %Message",
                              R::Icon::Exclamation, R::Ok, R::Ok},
                    TableCase{M::RestrictDelete, 33, "Ошибка удаления связанной записи",
                              "Эта запись связана с файлом %File. Удаление записи невозможно пока "
                              "существует эта связь.",
                              R::Icon::Exclamation, R::Ok, R::Ok},
                    TableCase{M::SaveRecord, 38, "Сохранение записи",
                              "Вы хотите записать изменения для этой записи?", R::Icon::Question,
                              R::Yes | R::No | R::Cancel, R::Yes},
                    TableCase{M::CreateFailed, int(M::CreateFailed), "Ошибка создания файла",
                              "Ошибка: (%ErrorText) создания %File.", R::Icon::Exclamation, R::Ok, R::Ok},
                    TableCase{M::KeyDamaged, int(M::KeyDamaged), "Неверный ключ",
                              "Файл %File - ключ испорчен. Ключ необходимо перестроить.",
                              R::Icon::Exclamation, R::Ok, R::Ok},
                    TableCase{M::OpenReadOnly, int(M::OpenReadOnly), "Доступ запрещен",
                              "Невозможно производить запись в файл %File поэтому осуществляется только "
                              "чтение.",
                              R::Icon::Exclamation, R::Ok, R::Ok},
                    TableCase{M::OpenFailed, int(M::OpenFailed), "Ошибка доступа к файлу",
                              "Файл %File не может быть открыт.  Ошибка: %ErrorText.", R::Icon::Exclamation,
                              R::Ok, R::Ok},
                    TableCase{M::AbortTransaction, int(M::AbortTransaction), "Транзакция отменена",
                              "Ошибка: (%ErrorText) невозможно выполнить транзакцию для %File.",
                              R::Icon::Exclamation, R::Ok, R::Ok},
                    TableCase{M::DeleteFailed, int(M::DeleteFailed), "Ошибка удаления записи",
                              "Возникла ошибка при удалении записи. Желаете попробовать удалить еще раз?",
                              R::Icon::Exclamation, R::Yes | R::No, R::No},
                    TableCase{M::RetryAutoIncrement, int(M::RetryAutoIncrement),
                              "Ошибка автоматического увеличения",
                              "Попытка автоматического нумерования этой записи привела к ошибке: "
                              "%ErrorText. Попробовать еще раз?",
                              R::Icon::Exclamation, R::Yes | R::No, R::No}));

TEST(MessageTableLookup, EveryMessageHasATitleAndAText) {
  for (M id : {M::ConfirmCancel, M::ConfirmDelete, M::DuplicateKey, M::RestrictDelete, M::SaveRecord,
               M::CreateFailed, M::KeyDamaged, M::RebuildFailed, M::OpenReadOnly, M::OpenFailed,
               M::AbortTransaction, M::DeleteFailed, M::RetryAutoIncrement, M::AddFailed, M::PutFailed,
               M::RecordChanged, M::ReadFailed}) {
    const R::Entry& e = R::entry(id);
    EXPECT_EQ(e.id, id);
    EXPECT_NE(std::string(e.title), "");
    EXPECT_NE(std::string(e.text), "");
  }
  EXPECT_THROW(R::entry(M(9999)), std::invalid_argument);
}

// A table on a database server is no file the user knows: every message
// that would speak of a file speaks of the database's table, keeping its
// blanks, its kind and its title's sense; the others stay as they are.
TEST_F(Reporter, MessagesOfAServersTableSpeakOfTheDatabase) {
  auto lower = [](std::string t) {
    for (const char* upper : {"Файл", "ФАЙЛ"})
      for (size_t at; (at = t.find(upper)) != std::string::npos;)
        t.replace(at, std::string(upper).size(), "файл");
    return t;
  };
  for (M id : {M::ConfirmCancel, M::ConfirmDelete, M::DuplicateKey, M::RestrictDelete, M::SaveRecord,
               M::CreateFailed, M::OpenReadOnly, M::OpenFailed, M::AbortTransaction, M::DeleteFailed,
               M::RetryAutoIncrement, M::AddFailed, M::PutFailed, M::RecordChanged, M::ReadFailed}) {
    SCOPED_TRACE(int(id));
    ThreadErrorState() = {};
    ThreadErrorState().file = "«Товары»";
    ThreadErrorState().text = "База данных занята";
    ThreadErrorState().server = true;
    AppErrorReporter().show(id);
    const R::Box onServer = lastBox();
    ThreadErrorState().server = false;
    AppErrorReporter().show(id);
    const R::Box onFile = lastBox();
    EXPECT_EQ(lower(onServer.title + onServer.text).find("файл"), std::string::npos) << onServer.text;
    const std::string text = R::entry(id).text;
    if (text.find("%File") == std::string::npos) {
      EXPECT_EQ(onServer.text, onFile.text);
      continue;
    }
    EXPECT_NE(onServer.text.find("аблиц"), std::string::npos) << onServer.text;
    EXPECT_NE(onServer.text.find("«Товары»"), std::string::npos) << onServer.text;
    if (text.find("%ErrorText") != std::string::npos) {
      EXPECT_NE(onServer.text.find("База данных занята"), std::string::npos) << onServer.text;
    }
    EXPECT_EQ(onServer.icon, onFile.icon);
    EXPECT_EQ(onServer.buttons, onFile.buttons);
  }
}

struct BlankCase {
  const char* text;
  const char* expected;
};
std::ostream& operator<<(std::ostream& os, const BlankCase& c) { return os << c.text; }

class Blanks : public Reporter, public testing::WithParamInterface<BlankCase> {};

TEST_P(Blanks, AreFilledFromTheThreadsErrorState) {
  ErrorState& s = ThreadErrorState();
  s.file = "tx23.dat";
  s.field = "SHE:NOMER";
  s.code = 35;
  s.text = "Запись не найдена";
  s.detail = "По номеру";
  ProcedureName name("Form_Sclad");
  EXPECT_EQ(AppErrorReporter().expand(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Blanks,
    testing::Values(
        BlankCase{"Файл %File не может быть открыт.  Ошибка: %ErrorText.",
                  "Файл tx23.dat не может быть открыт.  Ошибка: Запись не найдена."},
        BlankCase{"Ошибка: (%ErrorText) создания %File.", "Ошибка: (Запись не найдена) создания tx23.dat."},
        BlankCase{"%Field=%ErrorCode in %Procedure: %Message", "SHE:NOMER=35 in Form_Sclad: По номеру"},
        BlankCase{"%File%Field%File", "tx23.datSHE:NOMERtx23.dat"},
        BlankCase{"no blanks at all", "no blanks at all"},
        BlankCase{"100% and %Unknown and %file stay", "100% and %Unknown and %file stay"},
        BlankCase{"trailing %", "trailing %"}, BlankCase{"%%File", "%tx23.dat"}, BlankCase{"", ""}));

TEST_F(Reporter, FilledValuesAreNotFilledAgain) {
  // A file name or error text that happens to hold a blank is shown as is.
  ThreadErrorState().file = "C:\\%ErrorText\\%File.tmp";
  ThreadErrorState().text = "%Message";
  ThreadErrorState().detail = "never";
  AppErrorReporter().show(M::OpenFailed);
  EXPECT_EQ(lastBox().text, "Файл C:\\%ErrorText\\%File.tmp не может быть открыт.  Ошибка: %Message.");
}

TEST_F(Reporter, TheHookGetsTheBoxAndItsAnswerComesBack) {
  ThreadErrorState().file = "Plat";
  AppErrorReporter().pushProcedure("Browse_Client");
  answer = R::Ok;
  EXPECT_EQ(AppErrorReporter().show(M::RestrictDelete), R::Ok);
  R::Box b = lastBox();
  EXPECT_EQ(b.title, "Ошибка удаления связанной записи");
  EXPECT_EQ(b.text,
            "Эта запись связана с файлом Plat. Удаление записи невозможно пока существует эта "
            "связь.");
  EXPECT_EQ(b.icon, R::Icon::Exclamation);
  EXPECT_EQ(b.buttons, R::Ok);
  EXPECT_EQ(b.procedure, "Browse_Client");
  EXPECT_EQ(ThreadErrorState().message, M::RestrictDelete);

  answer = R::Yes;
  EXPECT_EQ(AppErrorReporter().show(M::ConfirmDelete), R::Yes);
  EXPECT_EQ(lastBox().title, "Подтвердите Удаление");
  EXPECT_EQ(lastBox().buttons, R::Yes | R::No);
  EXPECT_EQ(lastBox().defaultButton, R::No);

  answer = R::No;
  EXPECT_EQ(AppErrorReporter().show(M::ConfirmCancel), R::No);
  EXPECT_EQ(ThreadErrorState().message, M::ConfirmCancel);
}

TEST_F(Reporter, ADetailFillsMessage) {
  AppErrorReporter().show(M::DuplicateKey, "По коэффициенту");
  EXPECT_EQ(lastBox().text, "Добавление этой записи создает дублирование для ключа: По коэффициенту");
  EXPECT_EQ(ThreadErrorState().detail, "По коэффициенту");
}

struct AnswerCase {
  const char* title;
  M id;
  int given;
  int taken;
};
std::ostream& operator<<(std::ostream& os, const AnswerCase& c) { return os << c.title; }

class Answers : public Reporter, public testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, AnAnswerNotOfferedCountsAsCancelling) {
  answer = GetParam().given;
  EXPECT_EQ(AppErrorReporter().show(GetParam().id), GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(
    Hook, Answers,
    testing::Values(AnswerCase{"yes kept", M::ConfirmDelete, R::Yes, R::Yes},
                    AnswerCase{"nothing pressed", M::ConfirmDelete, 0, R::No},
                    AnswerCase{"cancel where only yes and no", M::ConfirmDelete, R::Cancel, R::No},
                    AnswerCase{"two buttons at once", M::ConfirmDelete, R::Yes | R::No, R::No},
                    AnswerCase{"ok to a question", M::DeleteFailed, R::Ok, R::No},
                    AnswerCase{"nothing to the save question", M::SaveRecord, 0, R::Cancel},
                    AnswerCase{"no to the save question", M::SaveRecord, R::No, R::No},
                    AnswerCase{"nonsense to a notice", M::OpenFailed, 99, R::Ok},
                    AnswerCase{"negative", M::RetryAutoIncrement, -1, R::No}));

TEST(ReporterDefault, AnswersTheDefaultButtonAndWritesToStderr) {
  AppErrorReporter().setShowHook({});
  ThreadErrorState() = {};
  ThreadErrorState().file = "tx25.dat";
  ThreadErrorState().text = "Нет доступа";
  ProcedureName name("Browse_Tovar");
  testing::internal::CaptureStderr();
  int a = AppErrorReporter().show(M::OpenFailed);
  int b = AppErrorReporter().show(M::ConfirmDelete);
  int c = AppErrorReporter().show(M::SaveRecord);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(a, R::Ok);
  EXPECT_EQ(b, R::No) << "an unattended delete confirmation deletes nothing";
  EXPECT_EQ(c, R::Yes);
  EXPECT_NE(err.find("Ошибка доступа к файлу"), std::string::npos) << err;
  EXPECT_NE(err.find("Файл tx25.dat не может быть открыт.  Ошибка: Нет доступа."), std::string::npos) << err;
  EXPECT_NE(err.find("Browse_Tovar"), std::string::npos) << err;
}

TEST_F(Reporter, ErrorCodesTakeTheRuntimesText) {
  AppErrorReporter().setCodeText(2, "Файл не найден");
  AppErrorReporter().setCodeText(5, "Нет доступа");
  ThreadErrorState().file = "tx01.dat";
  AppErrorReporter().setError(2);
  EXPECT_EQ(ThreadErrorState().code, 2);
  AppErrorReporter().show(M::CreateFailed);
  EXPECT_EQ(lastBox().text, "Ошибка: (Файл не найден) создания tx01.dat.");

  AppErrorReporter().setError(5, "disk I/O error");
  EXPECT_EQ(ThreadErrorState().text, "disk I/O error") << "a text of its own wins";
  AppErrorReporter().setError(777);
  EXPECT_EQ(ThreadErrorState().text, "") << "an unknown code leaves no stale text";
  EXPECT_EQ(AppErrorReporter().codeText(5), "Нет доступа");
}

TEST_F(Reporter, ProcedureNamesAreAStackPerThread) {
  R& r = AppErrorReporter();
  EXPECT_EQ(r.currentProcedure(), "");
  r.popProcedure();  // nothing to pop: harmless
  r.pushProcedure("Main");
  r.pushProcedure("Browse_Sclad");
  {
    ProcedureName form("Form_Sclad");
    EXPECT_EQ(r.currentProcedure(), "Form_Sclad");

    // Another thread has names of its own and sees none of these.
    std::promise<std::vector<std::string>> other;
    int n = startThread([&] {
      std::vector<std::string> seen{AppErrorReporter().currentProcedure()};
      ProcedureName report("Report_TNakl");
      seen.push_back(AppErrorReporter().currentProcedure());
      AppErrorReporter().show(M::ConfirmDelete);
      other.set_value(seen);
    });
    auto f = other.get_future();
    ASSERT_EQ(f.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(f.get(), (std::vector<std::string>{"", "Report_TNakl"}));
    EXPECT_GT(n, 0);
    EXPECT_EQ(lastBox().procedure, "Report_TNakl");
    EXPECT_EQ(r.currentProcedure(), "Form_Sclad");
  }
  EXPECT_EQ(r.currentProcedure(), "Browse_Sclad");
  r.popProcedure();
  EXPECT_EQ(r.currentProcedure(), "Main");
  r.popProcedure();
  EXPECT_EQ(r.currentProcedure(), "");
}

TEST_F(Reporter, EachThreadReportsItsOwnError) {
  constexpr int kThreads = 8, kEach = 50;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::string file = "tx" + std::to_string(10 + t) + ".dat";
      ThreadErrorState() = {};
      ThreadErrorState().file = file;
      for (int i = 0; i < kEach; ++i) {
        AppErrorReporter().setError(i, "ошибка " + std::to_string(i));
        AppErrorReporter().show(M::OpenFailed);
        std::string want =
            "Файл " + file + " не может быть открыт.  Ошибка: ошибка " + std::to_string(i) + ".";
        if (AppErrorReporter().expand(R::entry(M::OpenFailed).text) != want) ++wrong;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
  std::lock_guard lock(mutex);
  ASSERT_EQ(boxes.size(), size_t(kThreads * kEach));
  EXPECT_EQ(ThreadErrorState().file, "") << "this thread's state was never touched";
}

TEST_F(Reporter, OtherThreadsReportWhileABoxIsOpen) {
  // The hook of the first box waits until a second thread has had its box
  // answered: the reporter must not hold its lock while a box is shown.
  std::promise<void> secondDone;
  auto secondFuture = secondDone.get_future().share();
  AppErrorReporter().setShowHook([&](const R::Box& b) {
    if (b.title == "Подтвердите Удаление") {
      // The answer to the first box, given once the second is through.
      return secondFuture.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? R::Yes : R::No;
    }
    AppErrorReporter().setCodeText(1, "nested calls work too");
    return R::Ok;
  });
  std::promise<int> firstAnswer;
  std::thread first([&] { firstAnswer.set_value(AppErrorReporter().show(M::ConfirmDelete)); });
  std::thread second([&] {
    AppErrorReporter().show(M::OpenFailed);
    secondDone.set_value();
  });
  second.join();
  first.join();
  EXPECT_EQ(firstAnswer.get_future().get(), R::Yes);
  EXPECT_EQ(AppErrorReporter().codeText(1), "nested calls work too");
}

TEST(ReporterFatal, ShowsTheMessageAndEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        AppErrorReporter().setShowHook([](const R::Box& b) {
          std::fprintf(stderr, "box icon=%d buttons=%d text=%s\n", int(b.icon), b.buttons, b.text.c_str());
          return R::Ok;
        });
        ThreadErrorState().file = "tx22.dat";
        ThreadErrorState().text = "disk full";
        AppErrorReporter().fatal(M::OpenFailed);
      },
      testing::ExitedWithCode(R::kFatalExitCode), "box icon=4 buttons=1 text=.*tx22.dat.*disk full");
  EXPECT_EXIT(AppErrorReporter().fatal("Stop", "no memory for the dictionary"),
              testing::ExitedWithCode(R::kFatalExitCode), "no memory for the dictionary");
}
