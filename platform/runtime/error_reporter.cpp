#include "platform/runtime/error_reporter.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/runtime/dev_log.h"

namespace {

using Kind = ErrorReporter::Kind;
using M = FrameworkMessage;

// The framework's Russian message table. Texts are shown byte for byte,
// including the double blank after "открыт.".
constexpr ErrorReporter::Entry kTable[] = {
    {M::ConfirmCancel, "Изменения будут потеряны!", "Вы уверены что желаете отменить?", Kind::Question},
    {M::ConfirmDelete, "Подтвердите Удаление", "Вы уверены что желаете удалить выделенную запись?",
     Kind::Question},
    {M::DuplicateKey, "Ошибка дублирования в ключе",
     "Добавление этой записи создает дублирование для ключа: %Message", Kind::Notice},
    {M::RestrictDelete, "Ошибка удаления связанной записи",
     "Эта запись связана с файлом %File. Удаление записи невозможно пока существует эта "
     "связь.",
     Kind::Notice},
    {M::SaveRecord, "Сохранение записи", "Вы хотите записать изменения для этой записи?", Kind::SaveQuestion},
    {M::CreateFailed, "Ошибка создания файла", "Ошибка: (%ErrorText) создания %File.", Kind::Notice},
    {M::KeyDamaged, "Неверный ключ", "Файл %File - ключ испорчен. Ключ необходимо перестроить.",
     Kind::Notice},
    {M::RebuildFailed, "Ключ не построен", "Ключ файла %File не перестроен. Ошибка: %ErrorText.",
     Kind::Notice},
    {M::OpenReadOnly, "Доступ запрещен",
     "Невозможно производить запись в файл %File поэтому осуществляется только чтение.", Kind::Notice},
    {M::OpenFailed, "Ошибка доступа к файлу", "Файл %File не может быть открыт.  Ошибка: %ErrorText.",
     Kind::Notice},
    {M::AbortTransaction, "Транзакция отменена",
     "Ошибка: (%ErrorText) невозможно выполнить транзакцию для %File.", Kind::Notice},
    {M::DeleteFailed, "Ошибка удаления записи",
     "Возникла ошибка при удалении записи. Желаете попробовать удалить еще раз?", Kind::RetryQuestion},
    {M::RetryAutoIncrement, "Ошибка автоматического увеличения",
     "Попытка автоматического нумерования этой записи привела к ошибке: %ErrorText. "
     "Попробовать еще раз?",
     Kind::RetryQuestion},
    {M::AddFailed, "Ошибка добавления записи", "Запись не добавлена в файл %File. Ошибка: %ErrorText.",
     Kind::Notice},
    {M::PutFailed, "Ошибка записи", "Изменения записи не сохранены в файле %File. Ошибка: %ErrorText.",
     Kind::Notice},
    {M::RecordChanged, "Запись изменена",
     "Запись была изменена другим пользователем. Изменения не сохранены.", Kind::Notice},
    {M::ReadFailed, "Ошибка чтения записи", "Запись файла %File не прочитана. Ошибка: %ErrorText.",
     Kind::Notice},
    // The program's own: a write whose connection to the server was lost.
    {M::ConnectionLost, "Связь с сервером потеряна",
     "Связь с сервером базы данных была потеряна. Изменения не сохранены. Попробуйте сохранить их еще раз.",
     Kind::Notice},
};

// The messages above that speak of a file, for a table on a database
// server: the user knows no file there.
constexpr ErrorReporter::Entry kServerTable[] = {
    {M::RestrictDelete, "Ошибка удаления связанной записи",
     "Эта запись связана с таблицей %File. Удаление записи невозможно пока существует эта связь.",
     Kind::Notice},
    {M::CreateFailed, "Ошибка создания таблицы", "Ошибка: (%ErrorText) создания таблицы %File в базе данных.",
     Kind::Notice},
    {M::OpenReadOnly, "Доступ запрещен",
     "Невозможно производить запись в таблицу %File базы данных, поэтому осуществляется только чтение.",
     Kind::Notice},
    {M::OpenFailed, "Ошибка доступа к таблице",
     "Таблица %File базы данных не может быть открыта.  Ошибка: %ErrorText.", Kind::Notice},
    {M::AbortTransaction, "Транзакция отменена",
     "Ошибка: (%ErrorText) невозможно выполнить транзакцию для таблицы %File.", Kind::Notice},
    {M::AddFailed, "Ошибка добавления записи",
     "Запись не добавлена в таблицу %File базы данных. Ошибка: %ErrorText.", Kind::Notice},
    {M::PutFailed, "Ошибка записи",
     "Изменения записи не сохранены в таблице %File базы данных. Ошибка: %ErrorText.", Kind::Notice},
    {M::ReadFailed, "Ошибка чтения записи",
     "Запись таблицы %File базы данных не прочитана. Ошибка: %ErrorText.", Kind::Notice},
};

thread_local ErrorState tlsState;
thread_local std::vector<std::string> tlsProcedures;

void logBox(const ErrorReporter::Box& b) {
  qCWarning(logRuntime, "work: %s%s%s%s: %s", b.procedure.empty() ? "" : "[", b.procedure.c_str(),
            b.procedure.empty() ? "" : "] ", b.title.c_str(), b.text.c_str());
}

// The answer that gives nothing away: what Esc or the close box would give.
int cancelling(int buttons) {
  using R = ErrorReporter;
  for (int b : {R::Cancel, R::No, R::Ok}) {
    if (buttons & b) return b;
  }
  return buttons & -buttons;  // the lowest one offered
}

}  // namespace

ErrorState& ThreadErrorState() { return tlsState; }

const ErrorReporter::Entry& ErrorReporter::entry(FrameworkMessage id) {
  for (const Entry& e : kTable)
    if (e.id == id) return e;
  throw std::invalid_argument("no framework message " + std::to_string(int(id)));
}

const ErrorReporter::Entry& ErrorReporter::serverEntry(FrameworkMessage id) {
  for (const Entry& e : kServerTable)
    if (e.id == id) return e;
  return entry(id);
}

ErrorReporter::Box ErrorReporter::box(const Entry& e) {
  Box b;
  b.title = e.title;
  b.text = e.text;
  switch (e.kind) {
    case Kind::Notice:
      b.icon = Icon::Exclamation;
      b.buttons = b.defaultButton = Ok;
      break;
    case Kind::Question:
      b.icon = Icon::Question;
      b.buttons = Yes | No;
      b.defaultButton = No;
      break;
    case Kind::SaveQuestion:
      // Yes first: the one answer that loses no typing.
      b.icon = Icon::Question;
      b.buttons = Yes | No | Cancel;
      b.defaultButton = Yes;
      break;
    case Kind::RetryQuestion:
      b.icon = Icon::Exclamation;
      b.buttons = Yes | No;
      b.defaultButton = No;
      break;
  }
  return b;
}

std::string ErrorReporter::expand(std::string_view text) const {
  const ErrorState& s = tlsState;
  std::string procedure = currentProcedure();
  std::string code = std::to_string(s.code);
  const std::pair<std::string_view, const std::string*> blanks[] = {
      {"%ErrorText", &s.text}, {"%ErrorCode", &code}, {"%Procedure", &procedure},
      {"%Message", &s.detail}, {"%Field", &s.field},  {"%File", &s.file},
  };
  std::string out;
  out.reserve(text.size());
  // One pass from left to right: what is put in is never read again.
  for (size_t i = 0; i < text.size();) {
    bool filled = false;
    if (text[i] == '%') {
      for (auto& [blank, value] : blanks) {
        if (text.substr(i, blank.size()) == blank) {
          out += *value;
          i += blank.size();
          filled = true;
          break;
        }
      }
    }
    if (!filled) out += text[i++];
  }
  return out;
}

int ErrorReporter::ask(Box b) {
  b.procedure = currentProcedure();
  ShowHook hook;
  {
    std::lock_guard lock(mutex_);
    hook = hook_;
  }
  // Shown without the lock: the user may take his time, and other threads
  // must be able to report meanwhile.
  // A failure told to the user is the developer's to read too, in the
  // words the user saw.
  if (!hook || b.icon == Icon::Exclamation || b.icon == Icon::Error) logBox(b);
  int answer = hook ? hook(b) : b.defaultButton;
  if (answer == 0 || (answer & b.buttons) != answer || (answer & (answer - 1)) != 0)
    answer = cancelling(b.buttons);
  return answer;
}

ErrorReporter::Box ErrorReporter::prepare(FrameworkMessage id) {
  const Entry& e = tlsState.server ? serverEntry(id) : entry(id);
  tlsState.message = id;
  Box b = box(e);
  b.text = expand(e.text);
  return b;
}

int ErrorReporter::show(FrameworkMessage id) { return ask(prepare(id)); }

int ErrorReporter::show(FrameworkMessage id, std::string_view detail) {
  tlsState.detail = detail;
  return show(id);
}

void ErrorReporter::setCodeText(int code, std::string text) {
  std::lock_guard lock(mutex_);
  codeTexts_[code] = std::move(text);
}

std::string ErrorReporter::codeText(int code) const {
  std::lock_guard lock(mutex_);
  auto it = codeTexts_.find(code);
  return it == codeTexts_.end() ? std::string() : it->second;
}

void ErrorReporter::setError(int code, std::string_view text) {
  tlsState.code = code;
  tlsState.text = text.empty() ? codeText(code) : std::string(text);
}

void ErrorReporter::setShowHook(ShowHook hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

void ErrorReporter::setMessageStyle(int style) {
  std::lock_guard lock(mutex_);
  style_ = style;
}

int ErrorReporter::messageStyle() const {
  std::lock_guard lock(mutex_);
  return style_;
}

void ErrorReporter::pushProcedure(std::string_view name) { tlsProcedures.emplace_back(name); }

void ErrorReporter::popProcedure() {
  if (!tlsProcedures.empty()) tlsProcedures.pop_back();
}

std::string ErrorReporter::currentProcedure() const {
  return tlsProcedures.empty() ? std::string() : tlsProcedures.back();
}

void ErrorReporter::fatal(FrameworkMessage id) {
  const Entry& e = entry(id);
  tlsState.message = id;
  fatal(e.title, expand(e.text));
}

void ErrorReporter::fatal(std::string_view title, std::string_view text) {
  Box b;
  b.title = title;
  b.text = text;
  b.icon = Icon::Error;
  b.buttons = b.defaultButton = Ok;
  ask(std::move(b));
  std::fflush(nullptr);
  // Not exit(): detached procedure threads may still run, and process-wide
  // objects must not be destroyed under them.
  std::_Exit(kFatalExitCode);
}

ErrorReporter& AppErrorReporter() {
  static ErrorReporter* reporter = new ErrorReporter;
  return *reporter;
}
