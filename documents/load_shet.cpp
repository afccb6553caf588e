#include "documents/load_shet.h"

#include <cstdlib>
#include <filesystem>

#include "core/program_state.h"
#include "core/tell.h"
#include "core/toggle_flag.h"
#include "core/work_files.h"
#include "documents/file_error_text.h"
#include "documents/rules/exchange_files.h"
#include "documents/rules/exchange_loader.h"
#include "documents/help_pages.h"
#include "platform/runtime/error_reporter.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

namespace fs = std::filesystem;

namespace {

std::string startFolder(const std::string& folder) {
  std::error_code ec;
  if (!folder.empty() && fs::is_directory(folder, ec)) return folder;
  const char* home = std::getenv("HOME");
  return home ? home : "/";
}

// Why a file whose records disagree with its summary is not loaded, naming
// the file as the user chose it.
std::string disagreement(const ExchangeHeader& h, const std::string& file) {
  std::string why;
  switch (h.fault()) {
    case ShetFileFault::Summaries: why = "в нем несколько описаний документа"; break;
    case ShetFileFault::NoDocument: why = "в нем нет записи документа"; break;
    case ShetFileFault::Documents: why = "в нем больше одного документа"; break;
    case ShetFileFault::OtherDocument:
      why = "номер или дата документа в нем не те, что в описании файла";
      break;
    case ShetFileFault::NegativeNumber: why = "номер документа в нем меньше нуля"; break;
    case ShetFileFault::LineCount:
      why = "строк документа в нем " + std::to_string(h.lines) + ", а в описании файла " +
            std::to_string(h.summary.CALCREC);
      break;
    default: break;
  }
  return " Файл " + std::string(clipBlanks(file)) + "| поврежден: " + why +
         " -| загрузка документа невозможна !";
}

}  // namespace

void OpenShetFile(Byte& reload, Byte direction, std::string& folder) {
  ProcedureName procedure("OpenShetFile");
  auto chosen = ui::askFileOpen("Укажите файл с документом ...", kShetFileFilter, startFolder(folder));
  if (!chosen) return;
  folder = fs::path(*chosen).parent_path().string();

  // The chosen file is read once, by the copy: whatever happens to it
  // meanwhile, the window shows and loads one and the same file.
  const std::string copy = TempFolder() + UniqueName() + ".tmp";
  std::error_code ec;
  fs::remove(copy, ec);
  ClaimTempFile(copy);
  if (!fs::copy_file(*chosen, copy, fs::copy_options::overwrite_existing, ec)) {
    const int why = ec.value();
    fs::remove(copy, ec);
    Tell("Ошибка при копировании файла|" + FileErrorText(why));
    return;
  }
  LoadShet(*chosen, copy, direction, reload);
  fs::remove(copy, ec);
}

void LoadShet(const std::string& fileName, const std::string& copyName, Byte direction, Byte& reload) {
  SaveFileName = std::string(clipBlanks(copyName));
  const ExchangeHeader header = ScanShetFile();
  // A file that is not what its summary says is not offered for loading,
  // nor deleted.
  if (header.found && header.fault() != ShetFileFault::None) {
    Tell(disagreement(header, fileName));
    return;
  }
  const exchange::SummaryRecord& s = header.summary;

  Long number = s.NOMER, lines = s.CALCREC;
  Date date = s.DATEX, writtenOn = s.WDATE;
  Time writtenAt = s.WTIME;
  Decimal total = s.S1;
  std::string action = s.ACTIONX == 1 ? "РАСХОД" : "ПРИХОД";
  std::string basis(utf8Left(s.OSNOVA.str(), 50));
  std::string ownFirm(utf8Left(s.OWNFIRM.str(), 50));  // the sender's: here the counterparty
  std::string client(utf8Left(s.CLIENT.str(), 50));    // the sender's counterparty: here the enterprise
  std::string activity(utf8Left(s.ACTIVITY.str(), 40));
  Byte deleteFile = 0, keepNumber = 1;
  Byte changeSign = header.found && s.ACTIONX != direction ? 1 : 0;
  Text<40> password;
  bool loaded = false;
  if (!header.found) {
    // Nothing of a file that is no exchange file is shown.
    number = lines = 0;
    date = writtenOn = Date();
    writtenAt = Time();
    total = 0;
    action = basis = ownFirm = client = activity = {};
    changeSign = 0;
  }

  ui::WindowController w(header.found ? "Загрузить документ ?" : "В файле нет данных о документе !",
                         {.procedure = "LoadShet", .help = kStockHelp, .dialog = true});
  auto& summary = w.group(" Параметры загружаемого документа ", {.name = "?GROUP1"});
  auto label = [](ui::Container& row, const char* text, const char* name) {
    row.prompt(text, {.name = name, .width = 80});
  };
  auto value = [](ui::Container& row, ui::Use use, const char* picture, const char* name, int width = 0) {
    return &row.text(std::move(use), picture, {.name = name, .width = width});
  };
  auto& first = summary.row();
  label(first, "№:", "?PROMPT1");
  value(first, &number, "n_10b", "?LOC:NNOMER", 40);
  first.prompt("Дата:", {.name = "?PROMPT1:2"});
  value(first, &date, "d6.b", "?LOC:NDATE", 50);
  first.prompt("г.", {.name = "?PROMPT1:5"});
  first.stretch();
  auto& second = summary.row();
  label(second, "Сумма:", "?PROMPT1:4");
  value(second, &total, "n-25.2~ руб.~b", "?LOC:NSUMMA", 110);
  second.stretch();
  auto& third = summary.row();
  label(third, "Знак:", "?PROMPT1:3");
  value(third, &action, "s20", "?LOC:NACTION", 50);
  third.prompt("Строк:", {.name = "?PROMPT1:6"});
  value(third, &lines, "n_6b", "?LOC:NSTROK", 30);
  third.stretch();
  auto& fourth = summary.row();
  label(fourth, "Основание:", "?PROMPT1:7");
  value(fourth, &basis, "s40", "?LOC:NOSNOVA", 270);
  auto& fifth = summary.row();
  label(fifth, "Предприятие:", "?PROMPT8");
  value(fifth, &client, "s50", "?LOC:CLIENTNAME2", 270);
  auto& sixth = summary.row();
  label(sixth, "Контрагент:", "?PROMPT9");
  value(sixth, &ownFirm, "s50", "?LOC:CLIENTNAME1", 270);
  auto& seventh = summary.row();
  label(seventh, "В/деятельности:", "?PROMPT9:2");
  value(seventh, &activity, "s40", "?LOC:WOPERATOR", 270);
  auto& eighth = summary.row();
  label(eighth, "Записано:", "?PROMPT9:6");
  eighth.prompt("Дата:", {.name = "?PROMPT9:3"});
  value(eighth, &writtenOn, "d6.b", "?LOC:WDATE", 50);
  eighth.prompt("г.", {.name = "?PROMPT9:5"});
  eighth.prompt("Время:", {.name = "?PROMPT9:4"});
  value(eighth, &writtenAt, "t4", "?LOC:WTIME", 45);
  eighth.stretch();

  // Options of a load that cannot happen are not offered.
  w.check("Удалить файл с документом", &deleteFile, {.name = "?LOC:FDELETE", .disabled = !header.found});
  w.check("Изменить знак документа", &changeSign, {.name = "?LOC:FACTION", .disabled = !header.found});
  w.check("Сохранить № документа", &keepNumber, {.name = "?LOC:FNUMBER", .disabled = !header.found});
  const bool asksPassword = header.found && !s.PASSWORD.isBlank();
  auto& passwordRow = w.row();
  passwordRow.prompt("Пароль:", {.name = "?PR1", .disabled = !asksPassword, .width = 80});
  passwordRow.entry(&password, "s40", {.name = "?LOC:PASSWORD", .disabled = !asksPassword, .password = true});
  auto& progress = w.group(" Выполнение операции ", {.name = "?GROUP2"});
  auto& thermometer = progress.progress({.name = "?THERMOMETER"});
  auto& buttons = w.row();
  buttons.stretch();
  auto& yes = buttons.button("Да", {.name = "?OKBUTTON",
                                    .tip = "Выполнить операцию",
                                    .disabled = !header.found,
                                    .isDefault = header.found});
  auto& no = buttons.button("Нет", {.name = "?CANCELBUTTON", .tip = "Отменить операцию", .isCancel = true});
  auto& help = buttons.button("Справка", {.name = "?HELP"});

  w.onAccepted(help, [] { ui::showHelp(kStockHelp); });
  w.onAccepted(no, [&] { w.close(); });
  w.onAccepted(yes, [&] {
    w.close();
    if (!ShetPasswordAccepted(header, password.str())) {
      Tell(" Неправильно указан пароль !");
      return;
    }
    ui::WaitCursor busy;
    const int64_t bound = std::max<int64_t>(header.records * 3, 1);
    int64_t read = 0;
    int shown = -1;
    ShetLoadOutcome outcome =
        LoadShetFile({.changeSign = changeSign != 0, .keepNumber = keepNumber != 0}, [&] {
          int percent = int(std::min<int64_t>(100, ++read * 100 / bound));
          if (percent == shown) return;
          shown = percent;
          thermometer.setPercent(percent);
          w.flush();
        });
    if (outcome == ShetLoadOutcome::NoAccess) Tell(NoAccessText());
    else if (outcome == ShetLoadOutcome::Failed) Tell(" Не удалось выполнить операцию !");
    loaded = outcome == ShetLoadOutcome::Loaded;
    ToggleFlag(reload);
  });
  w.run();

  if (deleteFile && loaded) {
    std::error_code ec;
    fs::remove(fileName, ec);
  }
}
