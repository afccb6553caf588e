#include "printing/preview/document_export.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>

#include "core/work_files.h"
#include "officedoc/vantodoc.h"
#include "platform/report/renderer.h"
#include "platform/report/units.h"
#include "platform/runtime/codepage.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "printing/preview/page_pictures.h"

namespace report {
namespace {

// A page goes over as a picture of 300 dots to the inch, placed at the
// page's own size: the document prints as sharp as the report would.
constexpr double kPictureDpi = 300;

constexpr const char* kNoStart = " Неудачная попытка запуска OpenOffice.org Writer !";
constexpr const char* kNoDocument = " Неудалось создать новый документ OpenOffice.org Writer !";
constexpr const char* kNotSaved = " Неудалось сохранить документ OpenOffice.org Writer !";
constexpr const char* kNotOpened = " Не удалось открыть файл с отчетом для просмотра !";

// The office library's codes for the steps between the pages.
constexpr int16_t kParagraphBreak = 0;
constexpr int16_t kNextParagraph = 11;
constexpr int16_t kStartOfDocument = 15;
constexpr int16_t kPageBreakBefore = 4;
// A picture as large as the page goes into its paragraph as a character:
// anchored to the paragraph it would not fit below the paragraph's line and
// move on to the next page, over the next picture.
constexpr int32_t kAsCharacter = 1;

void notice(const std::string& text, const char* caption = "Сообщение") {
  ui::message(text, caption, ui::MessageIcon::Exclamation);
}

void openInOffice(const std::string& file) {
  VantoWriterClassType writer;
  if (writer.INIT(0) != 0) return notice(kNoStart);
  if (writer.OPENDOCUMENT(file, "", 0) != 0) return notice(kNotOpened);
  writer.KILL(0);  // the office stays with the document on the screen
}

std::mutex viewerLock;
OfficeDocumentViewer& viewer() {
  static OfficeDocumentViewer* v = new OfficeDocumentViewer(openInOffice);
  return *v;
}

void view(const std::string& file) {
  OfficeDocumentViewer v;
  {
    std::lock_guard lock(viewerLock);
    v = viewer();
  }
  v(file);
}

// Where a word processor saves a document named without a folder.
std::string documentsFolder() {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty() || !QDir(documents).exists()) documents = QDir::homePath();
  return documents.toStdString();
}

// What went wrong, told once the progress window has closed.
struct Failure {
  std::string text;
  const char* caption = "Сообщение";
};

// Builds the document in the progress window: one picture filling each
// chosen page, a page break between them.
class DocumentBuild {
 public:
  DocumentBuild(const ExportedReport& report, const ExportChoice& choice, DocumentKind kind, std::string file)
      : report_(report), choice_(choice), kind_(kind), file_(std::move(file)) {}
  ~DocumentBuild() {
    std::error_code ec;
    for (const std::string& p : pictures_) std::filesystem::remove(p, ec);
  }

  // True when the document was saved; otherwise the failure is set.
  bool run();
  const std::optional<Failure>& failure() const { return failure_; }

 private:
  bool word() const { return kind_ == DocumentKind::Word; }
  bool build(VantoWriterClassType& writer);
  bool addPage(VantoWriterClassType& writer, int n);
  void pageDone(int k);

  const ExportedReport& report_;
  const ExportChoice& choice_;
  DocumentKind kind_;
  std::string file_;
  std::optional<Failure> failure_;
  std::vector<std::string> pictures_;
  ui::WindowController* w_ = nullptr;
  std::string pages_, percent_, stage_;
  int shownPercent_ = 0;
};

bool DocumentBuild::run() {
  const std::string taken = std::to_string(choice_.taken);
  pages_ = "Формирование страницы 1 из " + taken;
  percent_ = "Выполнено 0%";
  stage_ = word() ? "Загрузка MS Word - сервера..." : "Загрузка редактора OO Writer ...";
  bool saved = false;
  ui::WindowController w(word() ? "Формирование MS Word документа" : "Формирование OO Writer документа",
                         {.dialog = true, .resizable = false});
  w_ = &w;
  w.text(&pages_, {}, {.name = "?PAGES", .width = 160});
  w.text(&percent_, {}, {.name = "?PERCENT"});
  w.text(&stage_, {}, {.name = "?STAGE"});
  w.onOpen([&] {
    {
      ui::WaitCursor busy;
      w.flush();
      VantoWriterClassType writer;
      if (writer.INIT(0) != 0) {
        failure_ = Failure{kNoStart};
      } else {
        saved = build(writer);
        writer.KILL(2);
      }
    }
    w.close();
  });
  w.run();
  w_ = nullptr;
  return saved;
}

bool DocumentBuild::build(VantoWriterClassType& writer) {
  stage_ = "Создание документа ...";
  w_->flush();
  if (writer.NEWDOCUMENT(1) != 0) {
    failure_ = Failure{word() ? " Не удалось создать новый документ MS Word !" : kNoDocument};
    return false;
  }
  writer.SETPAGEMARGINS(0, 0, 0, 0);
  writer.SETPAGEPROPS(uint8_t(report_.landscape));
  int k = 0;
  for (int n = 1; n <= int(report_.pages->size()); ++n) {
    if (!PageTaken(choice_, n)) continue;
    if (k > 0) {
      writer.WRITECONTROLCHAR(kParagraphBreak, 0, 0);
      writer.MOVECURSOR(kNextParagraph, 0, 0, {}, 0);
      writer.SETPAGEBREAK(kPageBreakBefore);
    }
    if (!addPage(writer, n)) {
      writer.CLOSEDOCUMENT();
      return false;
    }
    pageDone(++k);
  }
  writer.MOVECURSOR(kStartOfDocument, 0, 1, {}, 0);
  // Word's format through the office's export filter; a Writer document as
  // the office keeps it, never over an existing file.
  const bool saved = word() ? writer.SAVEAS(file_, "MS Word 97") == 0 : writer.SAVE(file_, 0) == 0;
  if (!saved)
    failure_ = word()
                   ? Failure{" Не удалось сохранить документ " + file_ + " !", "Формирование WinWord-файла"}
                   : Failure{kNotSaved};
  writer.CLOSEDOCUMENT();
  stage_ = "Документ создан";
  w_->flush();
  return saved;
}

// The page as a picture at its natural size, which the document embeds.
// A page that cannot be drawn to a file stops the export: a document
// without it would look whole.
bool DocumentBuild::addPage(VantoWriterClassType& writer, int n) {
  const PageRef& ref = (*report_.pages)[size_t(n - 1)];
  const std::string picture = TempFolder() + UniqueName() + ".png";
  ClaimTempFile(picture);
  pictures_.push_back(picture);
  std::string error;
  if (!savePng(ref.load(), picture, kPictureDpi, &error)) {
    failure_ = Failure{PageNotWrittenText(n, picture, error), kPageNotWrittenCaption};
    return false;
  }
  // Thousandths of an inch to hundredths of a millimetre.
  const PaperSize size = ref.size();
  if (writer.ADDGRAPHIC(picture, kAsCharacter, 1, int32_t(std::lround(size.width * 2.54)),
                        int32_t(std::lround(size.height * 2.54))) != 0) {
    // A document without the page would look whole.
    failure_ = Failure{" Не удалось вставить лист " + std::to_string(n) + " отчета в документ !"};
    return false;
  }
  return true;
}

void DocumentBuild::pageDone(int k) {
  pages_ = "Формирование страницы " + std::to_string(k) + " из " + std::to_string(choice_.taken);
  const int percent = choice_.taken > 0 ? k * 100 / choice_.taken : 100;
  if (percent != shownPercent_) {
    shownPercent_ = percent;
    percent_ = "Выполнено " + std::to_string(percent) + "%";
  }
  w_->flush();
}

// The document written, the user is told or shown it.
void exportDocument(const ExportedReport& report, const ExportChoice& choice, DocumentKind kind,
                    const std::string& file) {
  if (!report.pages || choice.taken == 0) return;
  DocumentBuild build(report, choice, kind, file);
  const bool saved = build.run();
  if (build.failure()) notice(build.failure()->text, build.failure()->caption);
  if (!saved) return;
  if (LoadExportedDocument()) view(file);
  else
    notice("Документ " + file + " успешно создан !",
           kind == DocumentKind::Word ? "Формирование WinWord-файла" : "Формирование OO Writer-файла");
}

}  // namespace

void SetOfficeDocumentViewer(OfficeDocumentViewer v) {
  std::lock_guard lock(viewerLock);
  viewer() = v ? std::move(v) : OfficeDocumentViewer(openInOffice);
}

void ExportReportToWriter(const ExportedReport& report, ExportChoice& choice) {
  std::mt19937 random{std::random_device{}()};
  const std::string file = WriterFileName(TempFolder(), random);
  // Another copy of the program clears the folder of what is not claimed.
  ClaimTempFile(file);
  exportDocument(report, choice, DocumentKind::Writer, file);
}

void ExportReportToWord(const ExportedReport& report, ExportChoice& choice) {
  const std::string file = WordFilePath(std::string(clipBlanks(choice.fileName)), documentsFolder());
  std::error_code ec;
  if (std::filesystem::exists(file, ec) &&
      ui::message(" Файл " + file + " уже есть.|Заменить его ?", "Вопрос", ui::MessageIcon::Question,
                  ui::button::Yes | ui::button::No, ui::button::No) != ui::button::Yes)
    return;
  exportDocument(report, choice, DocumentKind::Word, file);
}

void AskReportExport(const ExportedReport& report, int currentPage, DocumentKind kind) {
  if (!report.pages || report.pages->empty()) return;
  const bool word = kind == DocumentKind::Word;
  const int count = int(report.pages->size());
  const std::string last = std::to_string(count);
  std::mt19937 random{std::random_device{}()};
  ExportChoice choice;
  choice.current = currentPage;
  choice.entries = count;
  Long option = 1, from = 1, to = count;
  std::string file = word ? WordFileName(random) : "36-значный GUID";
  Byte load = LoadExportedDocument();
  bool yes = false;

  ui::WindowController d(std::string("Выполнить экспорт отчета в ") + (word ? "MS Word" : "OO Writer") + " ?",
                         {.dialog = true, .resizable = false});
  // The option's caption begins with a Latin capital C.
  auto& options = d.options(" Cтраницы ", &option, {.name = "?OPTIONPAGE", .disabled = count < 2});
  options.radio("Все", "1", {.name = "?OPTION1"});
  options.radio("Текущая", "2", {.name = "?OPTION2"});
  options.radio("Диапазон", "3", {.name = "?OPTION3"});
  auto& range = options.row();
  range.prompt("с");
  auto& fromSpin = range.spin(&from, {.min = "1", .max = last}, "n_5B",
                              {.name = "?PRINTPAGE1", .disabled = true, .width = 36});
  range.prompt("по");
  auto& toSpin = range.spin(&to, {.min = "1", .max = last}, "n_5B",
                            {.name = "?PRINTPAGE2", .disabled = true, .width = 36});
  range.stretch();
  options.radio("Четные", "4", {.name = "?OPTION4"});
  options.radio("Нечетные", "5", {.name = "?OPTION5"});
  d.prompt("Имя файла");
  auto& fileEntry = d.entry(&file, "s255", {.name = "?WWFILENAME", .disabled = !word});
  d.check(std::string("Загрузить документ в ") + (word ? "MS Word" : "OpenOffice.org Writer"), &load,
          {.name = "?SHOWDOCUMENT"});
  auto& buttons = d.row();
  buttons.stretch();
  auto& okButton = buttons.button("Да", {.name = "?OKBUTTON", .icon = "ok", .isDefault = true});
  auto& cancel = buttons.button("Нет", {.name = "?CANCELBUTTON", .icon = "cancel", .isCancel = true});

  d.onAccepted(options, [&] {
    fromSpin.enable(option == 3);
    toSpin.enable(option == 3);
  });
  // Each end of the range bounds the other.
  d.onAccepted(fromSpin, [&] {
    from = std::clamp<Long>(from, 1, to);
    toSpin.setRange({.min = std::to_string(from), .max = last});
  });
  d.onAccepted(toSpin, [&] {
    to = std::clamp<Long>(to, from, count);
    fromSpin.setRange({.min = "1", .max = std::to_string(to)});
  });
  d.onAccepted(okButton, [&] {
    if (word && clipBlanks(file).empty()) {  // a document needs a name
      fileEntry.focus();
      return;
    }
    yes = true;
    d.close();
  });
  d.onAccepted(cancel, [&] { d.close(); });
  d.run();
  SetLoadExportedDocument(load != 0);
  if (!yes) return;

  choice.option = count < 2 ? int(ExportPages::All) : int(option);
  choice.from = int(std::clamp<Long>(from, 1, count));
  choice.to = int(std::clamp<Long>(to, choice.from, count));
  choice.fileName = file;
  CountExportPages(choice);
  if (word) ExportReportToWord(report, choice);
  else ExportReportToWriter(report, choice);
}

}  // namespace report
