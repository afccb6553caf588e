// The developer's log: its lines reach stderr as they always did and the
// file beside it, which stays within its bound however much is logged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/dev_log.h"
#include "platform/runtime/error_reporter.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

Q_LOGGING_CATEGORY(logQtLike, "qt.devlogtest")

std::vector<std::string> linesOf(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The number a line "… entry 123 …" carries; -1 for another line.
int entryOf(const std::string& line) {
  size_t at = line.find("entry ");
  return at == std::string::npos ? -1 : std::stoi(line.substr(at + 6));
}

class DevLog : public ::testing::Test {
 protected:
  void TearDown() override {
    closeDevLog();
    AppErrorReporter().setShowHook({});
  }
  ScratchFolder folder_{"dev-log"};
};

TEST_F(DevLog, LinesGoToStderrAsTheyWereAndToTheFile) {
  ASSERT_TRUE(openDevLog(folder_.path()));
  testing::internal::CaptureStderr();
  qCWarning(logStore, "work: tx25.dat: disk I/O error");
  qCWarning(logQtLike, "something of Qt's");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.substr(0, err.find('\n') + 1), "work: tx25.dat: disk I/O error\n")
      << "the program's own line, as it was";
  EXPECT_NE(err.find("something of Qt's"), std::string::npos) << err;
  const auto lines = linesOf(folder_.path() / "work.log");
  ASSERT_EQ(lines.size(), 2u);
  // Date, time, the process and its thread, the area, the level, the text.
  EXPECT_NE(lines[0].find(" work.store warning: work: tx25.dat: disk I/O error"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find(" [" + std::to_string(getpid()) + " thread "), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" qt.devlogtest warning: something of Qt's"), std::string::npos) << lines[1];
}

TEST_F(DevLog, TheFileTurnsOverAtItsBoundAndKeepsOneOlder) {
  constexpr uint64_t kBound = 2000;
  ASSERT_TRUE(openDevLog(folder_.path(), kBound));
  testing::internal::CaptureStderr();
  for (int i = 0; i < 500; ++i) qCWarning(logProgram, "entry %d of the log", i);
  (void)testing::internal::GetCapturedStderr();
  const fs::path now = folder_.path() / "work.log", older = folder_.path() / "work.log.1";
  EXPECT_LE(fs::file_size(now), kBound);
  EXPECT_LE(fs::file_size(older), kBound);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 2)
      << "two files, never more";
  // The newest lines, in order and without a gap between the files.
  std::vector<std::string> lines = linesOf(older);
  for (const std::string& l : linesOf(now)) lines.push_back(l);
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(entryOf(lines.back()), 499);
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_EQ(entryOf(lines[i]), entryOf(lines[i - 1]) + 1) << lines[i];
  // Closed: stderr alone.
  closeDevLog();
  const auto size = fs::file_size(now);
  testing::internal::CaptureStderr();
  qCWarning(logProgram, "entry 500 of the log");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "entry 500 of the log\n");
  EXPECT_EQ(fs::file_size(now), size);
}

// A failure the error reporter tells the user is in the log in the words
// the user read, beside what the layer that failed logged; a question is no
// failure.
TEST_F(DevLog, TheFailuresTheUserIsToldAreLogged) {
  ASSERT_TRUE(openDevLog(folder_.path()));
  AppErrorReporter().setShowHook([](const ErrorReporter::Box& b) { return b.defaultButton; });
  ThreadErrorState() = {};
  ThreadErrorState().file = "tx25.dat";
  ThreadErrorState().text = "Нет доступа";
  ProcedureName name("Browse_Tovar");
  testing::internal::CaptureStderr();
  (void)AppErrorReporter().show(FrameworkMessage::OpenFailed);
  (void)AppErrorReporter().show(FrameworkMessage::ConfirmDelete);
  (void)testing::internal::GetCapturedStderr();
  const auto lines = linesOf(folder_.path() / "work.log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(" work.runtime warning: work: [Browse_Tovar] Ошибка доступа к файлу: Файл tx25.dat "
                          "не может быть открыт.  Ошибка: Нет доступа."),
            std::string::npos)
      << lines[0];
}

// A file another copy of the program turned over meanwhile: the lines go to
// the new file, never on into the older one past its bound.
TEST_F(DevLog, AFileTurnedOverByAnotherCopyIsFollowed) {
  constexpr uint64_t kBound = 2000;
  ASSERT_TRUE(openDevLog(folder_.path(), kBound));
  const fs::path now = folder_.path() / "work.log", older = folder_.path() / "work.log.1";
  testing::internal::CaptureStderr();
  qCWarning(logProgram, "entry 1 before");
  fs::rename(now, older);  // what the other copy's turn-over does
  std::ofstream(now) << "the other copy's line\n";
  qCWarning(logProgram, "entry 2 after");
  (void)testing::internal::GetCapturedStderr();
  const auto lines = linesOf(now);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(entryOf(lines[1]), 2);
  EXPECT_EQ(linesOf(older).size(), 1u);
}

}  // namespace
