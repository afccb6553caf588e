// Writing and loading an exchange file through its windows, as a user of
// the stock document list does: the dialogs, the options, the messages, and
// what ends up in the files and the database.
#include <chrono>
#include <functional>

#include "core/save_transfer.h"
#include "documents/load_shet.h"
#include "documents/rules/exchange_format.h"
#include "documents/rules/exchange_loader.h"
#include "documents/rules/exchange_writer.h"
#include "documents/save_shet.h"
#include "platform/ui/messages.h"
#include "tests/documents/windows_fixture.h"

namespace fs = std::filesystem;

namespace {

class WriteWindows : public ExchangeWindows {
 protected:
  // WriteShetFile as the list calls it; `folder` is the list's exchange folder.
  int write(Long number, std::string& exchangeFolder) {
    return run(number, [&exchangeFolder] {
      WriteShetFile(Shet().rec.NUMBER, Shet().rec.NOMER, Byte(Shet().rec.DATEX.day()), exchangeFolder);
    });
  }
  ExchangeHeader scan(const fs::path& file) {
    SaveFileName = file.string();
    return ScanShetFile();
  }
};

TEST_F(WriteWindows, ProposesTheNameWritesTheFileAndKeepsItsFolder) {
  Long number = addDocument();
  fs::create_directories(folder / "out");
  std::string exchangeFolder = (folder / "out").string();
  int t = write(number, exchangeFolder);
  int dialog = driver.waitFileDialog();
  EXPECT_EQ(driver.window(dialog).path, (folder / "out" / "00017-05.nkl").string());
  EXPECT_EQ(driver.window(dialog).title, "Укажите файл для записи документа ...");
  driver.answerFile(dialog, (folder / "out" / "doc").string());  // no extension typed

  int w = driver.waitWindow("Записать документ ?");
  EXPECT_TRUE(driver.control(w, "?LOC:EMAIL").hidden);
  driver.set(w, "?LOC:PASSWORD", "секрет");
  driver.press(w, "Да");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(exchangeFolder, (folder / "out").string());
  ExchangeHeader header = scan(folder / "out" / "doc.nkl");
  ASSERT_TRUE(header.found);
  EXPECT_EQ(header.summary.NOMER, 17);
  EXPECT_EQ(header.summary.PASSWORD, "секрет");
  EXPECT_EQ(header.records, 6) << "summary, document, persons, counterparty, two lines";
  EXPECT_EQ(filesEndingWith(folder / "out", ".tmp"), 0);
}

TEST_F(WriteWindows, NoLeavesAnEarlierFileAsItWasAndNothingBehind) {
  Long number = addDocument();
  const fs::path file = folder / "00017-05.nkl";
  std::ofstream(file) << "earlier";
  int t = run(number, [file] { SaveShet(file.string()); });
  driver.press(driver.waitWindow("Записать документ ?"), "Нет");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(bytesOf(file), "earlier");
  EXPECT_EQ(filesEndingWith(folder, ".tmp"), 0);
  EXPECT_EQ(filesEndingWith(folder, ".lock"), 0);
}

TEST_F(WriteWindows, AFileThatCannotBePutInPlaceIsToldAndTheEarlierOneStays) {
  Long number = addDocument();
  // A folder of that name: the finished file cannot replace it.
  const fs::path taken = folder / "00017-05.nkl";
  fs::create_directories(taken / "inside");
  int t = run(number, [taken] { SaveShet(taken.string()); });
  int w = driver.waitWindow("Записать документ ?");
  driver.press(w, "?LOC:FEMAIL");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?LOC:EMAIL").hidden; }));
  driver.set(w, "?LOC:EMAIL", "buyer@example.ru");
  driver.press(w, "Да");
  int m = driver.waitMessage("Ошибка при создания файла");
  EXPECT_EQ(driver.messageText(m), " Ошибка: Нет доступа\n Файл: " + taken.string());
  driver.answer(m, ui::button::Ok);
  ASSERT_TRUE(ended(t)) << "nothing mailed, no mail window";
  EXPECT_TRUE(fs::is_directory(taken / "inside"));
  EXPECT_EQ(filesEndingWith(folder, ".tmp"), 0);
}

TEST_F(WriteWindows, AFolderThatDoesNotExistIsToldByName) {
  Long number = addDocument();
  const fs::path missing = folder / "gone" / "x.nkl";
  int t = run(number, [missing] { SaveShet(missing.string()); });
  driver.press(driver.waitWindow("Записать документ ?"), "Да");
  int m = driver.waitMessage("Ошибка при создания файла");
  EXPECT_EQ(driver.messageText(m), " Ошибка: Путь не найден\n Файл: " + missing.string());
  driver.answer(m, ui::button::Ok);
  ASSERT_TRUE(ended(t));
}

TEST_F(WriteWindows, TheMailBoxShowsTheAddressAndABlankAddressSendsNothing) {
  Long number = addDocument();
  AppSettingsStore().set("", "EMailShet", "last@example.ru");
  const fs::path file = folder / "a.nkl";
  int t = run(number, [file] { SaveShet(file.string()); });
  int w = driver.waitWindow("Записать документ ?");
  EXPECT_EQ(driver.value(w, "?LOC:EMAIL"), "last@example.ru") << "the address used last";
  driver.press(w, "?LOC:FEMAIL");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?LOC:EMAIL").hidden; }));
  EXPECT_FALSE(driver.control(w, "?PROMPT2").hidden);
  driver.set(w, "?LOC:EMAIL", "");
  driver.press(w, "Да");
  ASSERT_TRUE(ended(t)) << "no mail account asked, no mail window";
  EXPECT_TRUE(fs::exists(file));
}

// ---- loading ----------------------------------------------------------------------

class LoadWindows : public ExchangeWindows {
 protected:
  // The document written into `file` under `password`, then removed here,
  // so that loading it makes a new one.
  // `change` changes what was added before it is written.
  void writeFile(const fs::path& file, const std::string& password = {},
                 const std::function<void()>& change = {}) {
    Long number = addDocument();
    if (change) change();
    Shet().clear();
    Shet().rec.NUMBER = number;
    ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
    SaveFileName = file.string();
    SaveOut out;
    ASSERT_TRUE(out.create());
    ASSERT_TRUE(WriteShetRecords(out, password));
    ASSERT_TRUE(out.commit());
  }
  // The file's records as `change` leaves them, written again by the
  // program's own writer: a file another program or a hand made.
  using Records = std::vector<std::pair<SaveRecord, SaveVariableParts>>;
  void forge(const fs::path& file, const std::function<void(Records&)>& change) {
    Records records;
    SaveFileName = file.string();
    {
      SaveIn in;
      ASSERT_TRUE(in.open());
      while (in.next()) records.emplace_back(Save().rec, SaveParts());
      ASSERT_TRUE(in.ok());
    }
    change(records);
    SaveOut out;
    ASSERT_TRUE(out.create());
    for (const auto& [rec, parts] : records) ASSERT_TRUE(out.add(rec, parts));
    ASSERT_TRUE(out.commit());
  }
  int documents() {
    int n = 0;
    TableFile& f = Shet().file();
    f.setOrder(-1);
    while (f.next() == Status::Ok) ++n;
    return n;
  }
  // OpenShetFile as the list calls it, loading into the issues list (1) or
  // the receipts list (2).
  int open(Byte direction, Byte& reload, std::string& exchangeFolder) {
    return startThread(
        [direction, &reload, &exchangeFolder] { OpenShetFile(reload, direction, exchangeFolder); });
  }
};

TEST_F(LoadWindows, ShowsTheSummaryAndLoadsWithTheOptionsChosen) {
  const fs::path file = folder / "00017-05.nkl";
  writeFile(file, "секрет");
  const int before = documents();
  Byte reload = 0;
  std::string exchangeFolder = folder.string();
  int t = open(1, reload, exchangeFolder);  // a receipt into the issues list
  int dialog = driver.waitFileDialog();
  EXPECT_EQ(driver.window(dialog).path, folder.string());
  driver.answerFile(dialog, file.string());

  int w = driver.waitWindow("Загрузить документ ?");
  EXPECT_EQ(driver.text(w, "?LOC:NNOMER"), "17");
  EXPECT_EQ(driver.text(w, "?LOC:NDATE"), "5.11.2007");
  EXPECT_EQ(driver.text(w, "?LOC:NACTION"), "ПРИХОД");
  EXPECT_EQ(driver.text(w, "?LOC:NSTROK"), "2");
  EXPECT_EQ(driver.text(w, "?LOC:NOSNOVA"), "Договор поставки № 5");
  EXPECT_EQ(driver.text(w, "?LOC:CLIENTNAME2"), "ЗАО Лютик") << "the sender's counterparty";
  EXPECT_EQ(driver.value(w, "?LOC:FACTION"), "1") << "the file's sign differs from the list's";
  EXPECT_EQ(driver.value(w, "?LOC:FNUMBER"), "1");
  EXPECT_FALSE(driver.control(w, "?LOC:PASSWORD").disabled);
  driver.set(w, "?LOC:PASSWORD", "секрет");
  driver.press(w, "?LOC:FDELETE");
  driver.press(w, "Да");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(reload, 1);
  EXPECT_EQ(documents(), before + 1);
  EXPECT_FALSE(fs::exists(file)) << "deleted after the load, as asked";
  EXPECT_EQ(filesEndingWith(folder / "cache" / "Tallix" / "Work" / "tmp", ".tmp"), 0)
      << "the private copy is gone too";
}

TEST_F(LoadWindows, AWrongPasswordLoadsNothingAndKeepsTheFile) {
  const fs::path file = folder / "a.nkl";
  writeFile(file, "секрет");
  const int before = documents();
  Byte reload = 0;
  std::string exchangeFolder;
  int t = open(2, reload, exchangeFolder);
  driver.answerFile(driver.waitFileDialog(), file.string());
  int w = driver.waitWindow("Загрузить документ ?");
  EXPECT_EQ(driver.value(w, "?LOC:FACTION"), "0");
  driver.press(w, "?LOC:FDELETE");
  driver.press(w, "Да");  // a blank password is a wrong one too
  int m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), " Неправильно указан пароль !");
  driver.answer(m, ui::button::Ok);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(reload, 0);
  EXPECT_EQ(documents(), before);
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(LoadWindows, AFileWithoutPasswordAsksForNone) {
  const fs::path file = folder / "a.nkl";
  writeFile(file);
  Byte reload = 0;
  int t = startThread([&] {
    fs::copy_file(file, folder / "copy.tmp");
    LoadShet(file.string(), (folder / "copy.tmp").string(), 2, reload);
  });
  int w = driver.waitWindow("Загрузить документ ?");
  EXPECT_TRUE(driver.control(w, "?LOC:PASSWORD").disabled);
  EXPECT_TRUE(driver.control(w, "?PR1").disabled);
  driver.press(w, "Да");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(reload, 1);
  EXPECT_TRUE(fs::exists(file)) << "kept unless asked";
}

TEST_F(LoadWindows, AFileThatIsNoExchangeFileShowsItInTheTitle) {
  const fs::path file = folder / "a.nkl";
  std::ofstream(file) << "Документ 17 от 5 ноября";
  Byte reload = 0;
  std::string exchangeFolder;
  int t = open(2, reload, exchangeFolder);
  driver.answerFile(driver.waitFileDialog(), file.string());
  int w = driver.waitWindow("В файле нет данных о документе !");
  EXPECT_TRUE(driver.control(w, "?OKBUTTON").disabled);
  EXPECT_EQ(driver.text(w, "?LOC:NNOMER"), "");
  driver.press(w, "Нет");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(reload, 0);
}

TEST_F(LoadWindows, AValueTheProgramCannotHoldRefusesTheFileWithAWord) {
  const fs::path file = folder / "a.nkl";
  writeFile(file);
  // Another program's value in the counterparty's record: the program's own
  // writing refuses to write one.
  forge(file, [](Records& records) {
    for (auto& [rec, parts] : records)
      if (rec.FILE == exchange::kClient) rec.REAL_02 = 1e40;
  });
  const int before = documents();
  Byte reload = 0;
  std::string exchangeFolder;
  int t = open(2, reload, exchangeFolder);
  driver.answerFile(driver.waitFileDialog(), file.string());
  int w = driver.waitWindow("Загрузить документ ?");
  driver.press(w, "Да");
  int m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), " Не удалось выполнить операцию !");
  driver.answer(m, ui::button::Ok);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(documents(), before);
  EXPECT_TRUE(fs::exists(file));
}

// A file whose records disagree with the summary the window would show
// ("№ 17, 2 lines") is told as damaged, naming it: nothing is offered for
// loading, so nothing is loaded and the file is never deleted.
TEST_F(LoadWindows, AFileDisagreeingWithItsSummaryIsToldAndKept) {
  struct Case {
    const char* what;
    std::function<void(Records&)> change;
    std::string why;
  } cases[] = {
      {"without its document record",
       [](Records& r) {
         std::erase_if(r, [](const auto& x) { return x.first.FILE == exchange::kDocument; });
       },
       "в нем нет записи документа"},
      {"without its lines",
       [](Records& r) { std::erase_if(r, [](const auto& x) { return x.first.FILE == exchange::kLine; }); },
       "строк документа в нем 0, а в описании файла 2"},
      {"with more lines than it says", [](Records& r) { r.insert(r.end(), 3, r.back()); },
       "строк документа в нем 5, а в описании файла 2"},
  };
  const fs::path file = folder / "00017-05.nkl";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(file);
    forge(file, c.change);
    const int before = documents();
    Byte reload = 0;
    std::string exchangeFolder;
    int t = open(2, reload, exchangeFolder);
    driver.answerFile(driver.waitFileDialog(), file.string());
    int m = driver.waitMessage("Сообщение");
    EXPECT_EQ(driver.messageText(m),
              " Файл " + file.string() + "\n поврежден: " + c.why + " -\n загрузка документа невозможна !");
    driver.answer(m, ui::button::Ok);
    ASSERT_TRUE(ended(t));
    EXPECT_EQ(reload, 0);
    EXPECT_EQ(documents(), before);
    EXPECT_TRUE(fs::exists(file));
  }
}

TEST_F(LoadWindows, AFileThatCannotBeCopiedIsTold) {
  Byte reload = 0;
  std::string exchangeFolder;
  int t = open(2, reload, exchangeFolder);
  driver.answerFile(driver.waitFileDialog(), (folder / "gone.nkl").string());
  int m = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(m), "Ошибка при копировании файла\nФайл не найден");
  driver.answer(m, ui::button::Ok);
  ASSERT_TRUE(ended(t));
}

}  // namespace
