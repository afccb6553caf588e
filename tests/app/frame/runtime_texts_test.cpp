// The runtime's texts as the frame sets them: every failure the file layer
// and the Save container report is said in Russian, and a message of the
// file layer carries no English of SQLite's or of the layer's own.
#include "app/frame/runtime_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/dict/references.h"
#include "platform/runtime/error_reporter.h"
#include "platform/store/database.h"
#include "platform/store/save_file.h"
#include "platform/store/table_file.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

bool hasLatinLetter(std::string_view text) {
  for (char c : text)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return false;
}

TEST(RuntimeTexts, EveryFailureOfTheFileLayerIsSaidInRussian) {
  SetRuntimeTexts();
  std::vector<int> codes;
  for (Status s :
       {Status::NotFound, Status::EndOfFile, Status::NoRecord, Status::DuplicateKey, Status::RecordChanged,
        Status::OutOfRange, Status::Busy, Status::ReadOnly, Status::NotOpen, Status::BadKey, Status::Failed})
    codes.push_back(statusCode(s));
  namespace e = error_code;
  for (int c : {e::FileNotFound,       e::PathNotFound,     e::TooManyFiles,       e::AccessDenied,
                e::NoMemory,           e::FileLocked,       e::RecordNotAvailable, e::RecordNotFound,
                e::DataFileDamaged,    e::FileNotOpen,      e::KeyFileDamaged,     e::DuplicateKey,
                e::BadFileName,        e::BadFileStructure, e::RecordChanged,      e::DriverError,
                e::DiskFull,           e::NumberTooLarge,   e::NewerVersion,       e::FileIncomplete,
                e::WrongPassword,      e::FileTooLarge,     e::DatabaseBusy,       e::BusyHere,
                e::BusyElsewhereDoing, e::BusyHereDoing})
    codes.push_back(c);
  for (int code : codes) {
    std::string text = errorCodeText(code);
    EXPECT_FALSE(text.empty()) << code;
    EXPECT_FALSE(hasLatinLetter(text)) << code << ": " << text;
    EXPECT_NE(text, std::to_string(code)) << "a code without a text of its own";
  }
}

// What the user reads when a table cannot be opened: the file by its path
// and the reason in Russian; the table by the title of its directory.
TEST(RuntimeTexts, StoreMessagesNameWhatTheUserKnows) {
  SetRuntimeTexts();
  ScratchFolder folder("runtime-texts", ScratchFolder::Enter);
  std::vector<std::string> texts;
  AppErrorReporter().setShowHook([&](const ErrorReporter::Box& b) {
    texts.push_back(b.text);
    return b.defaultButton;
  });
  std::ofstream(folder.path() / kDatabaseFileName) << std::string(2000, 'x');
  ChemRecord chem;
  TableFile payments(ChemTable, &chem);
  EXPECT_EQ(payments.open(), Status::NotOpen);
  ASSERT_EQ(texts.size(), 1u);
  std::string path = (folder.path() / kDatabaseFileName).string();
  ASSERT_NE(texts[0].find(path), std::string::npos) << texts[0];
  std::string rest = texts[0];
  rest.erase(rest.find(path), path.size());
  EXPECT_FALSE(hasLatinLetter(rest)) << texts[0];
  EXPECT_EQ(payments.displayName(), "«Виды платежей»");
  closeThreadDatabases();

  // A Save file's failure likewise.
  SaveFileReader r = SaveFileReader::open((folder.path() / "нет.tlv").string(), "пароль");
  EXPECT_FALSE(hasLatinLetter(r.error().text)) << r.error().text;
  AppErrorReporter().setShowHook({});
}

}  // namespace
