#pragma once
// The framework's error reporter: its numbered messages (errors of table
// files, confirmations of forms and lists), the error state of each thread
// that fills their blanks, the names of the procedures running on each
// thread, and the fatal stop.
//
// A message text may hold blanks that are filled from the calling thread's
// error state when it is shown: %File (the table's label or file name),
// %Field, %ErrorText, %ErrorCode, %Message (a detail such as the key's
// description) and %Procedure (the innermost procedure of the thread).
//
// How a message is shown is the window layer's: it installs a hook that
// takes the box (title, text, icon, buttons, default button) and answers with
// the button pressed. Until it does, and in tests, every message answers its
// default button and is written to the developer's log; once it does, the
// failures told (an exclamation or error icon) are written there still.
//
// One process-wide object (AppErrorReporter) serves every thread; it locks
// itself. What belongs to a thread (error state, procedure names) is the
// calling thread's own, so threads never see each other's.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

// The framework's messages. The numbers of the first five are the
// framework's own, as programs name them; the others are numbered here.
enum class FrameworkMessage {
  ConfirmCancel = 10,   // "Изменения будут потеряны!"
  ConfirmDelete = 11,   // "Подтвердите Удаление"
  DuplicateKey = 15,    // "Ошибка дублирования в ключе"
  RestrictDelete = 33,  // "Ошибка удаления связанной записи"
  SaveRecord = 38,      // "Сохранение записи"
  CreateFailed = 101,   // "Ошибка создания файла"
  KeyDamaged,           // "Неверный ключ"
  RebuildFailed,        // "Ключ не построен"
  OpenReadOnly,         // "Доступ запрещен"
  OpenFailed,           // "Ошибка доступа к файлу"
  AbortTransaction,     // "Транзакция отменена"
  DeleteFailed,         // "Ошибка удаления записи"
  RetryAutoIncrement,   // "Ошибка автоматического увеличения"
  AddFailed,            // "Ошибка добавления записи"
  PutFailed,            // "Ошибка записи"
  RecordChanged,        // "Запись изменена"
  ReadFailed,           // "Ошибка чтения записи"
  ConnectionLost,       // "Связь с сервером потеряна"
};

// The last error of one thread: what the next message's blanks are filled
// with. Whoever meets an error fills what it knows before showing a message.
struct ErrorState {
  FrameworkMessage message{};  // the message shown last on this thread
  std::string file;            // %File
  std::string field;           // %Field
  int code = 0;                // %ErrorCode: the runtime's error code
  std::string text;            // %ErrorText
  std::string detail;          // %Message
  // The failure is of a table on a database server: the messages that
  // would speak of a file speak of the database's table.
  bool server = false;
};

// The calling thread's error state.
ErrorState& ThreadErrorState();

class ErrorReporter {
 public:
  enum class Icon { None, Information, Exclamation, Question, Error };
  // Buttons of a box, combinable; numbered as the window layer numbers them.
  static constexpr int Ok = 1, Yes = 2, No = 4, Abort = 8, Retry = 16, Ignore = 32, Cancel = 64, Help = 128;

  enum class Kind {
    Notice,         // a failure told: exclamation icon, Ok
    Question,       // question icon, Yes and No, No the default
    SaveQuestion,   // question icon, Yes, No and Cancel, Yes the default
    RetryQuestion,  // a failure with the offer to try again: exclamation icon,
                    // Yes and No, No the default so nothing retries unasked
  };

  struct Entry {
    FrameworkMessage id;
    const char* title;
    const char* text;  // with blanks
    Kind kind;
  };

  // A message box ready to be shown.
  struct Box {
    std::string title;
    std::string text;  // blanks filled; "|" starts a new line
    Icon icon = Icon::None;
    int buttons = Ok;
    int defaultButton = Ok;
    std::string procedure;  // the innermost procedure of the thread, if any
  };
  using ShowHook = std::function<int(const Box&)>;

  static const Entry& entry(FrameworkMessage id);
  // The message in a server's words (ErrorState::server), where it has them.
  static const Entry& serverEntry(FrameworkMessage id);
  static Box box(const Entry& e);

  // Shows a message with the calling thread's error state and answers the
  // button pressed; an answer that the box does not offer counts as its
  // cancelling one (Cancel, else No, else its only button).
  int show(FrameworkMessage id);
  // The box show(id) shows, its blanks filled now, for showing later (ask);
  // the message counts as the thread's last.
  Box prepare(FrameworkMessage id);
  // The same with `detail` as %Message.
  int show(FrameworkMessage id, std::string_view detail);
  // Shows a box of the program's own text (a windowless procedure's question
  // or notice) the same way, and answers the button pressed.
  int ask(Box b);

  // Fills the blanks of `text` from the calling thread's error state. Values
  // are put in as they are: a value holding "%File" is not filled again.
  std::string expand(std::string_view text) const;

  // The runtime's texts for its error codes, set by the program at start-up;
  // an error recorded with a code and no text of its own takes this one.
  void setCodeText(int code, std::string text);
  std::string codeText(int code) const;
  // Records a failure in the calling thread's state: code and text (the
  // code's text when `text` is empty).
  void setError(int code, std::string_view text = {});

  void setShowHook(ShowHook hook);  // empty: back to the default
  void setMessageStyle(int style);
  int messageStyle() const;

  // The calling thread's procedure names: a window pushes its own when it
  // starts and pops it when it ends.
  void pushProcedure(std::string_view name);
  void popProcedure();                   // harmless when none is left
  std::string currentProcedure() const;  // "" when none

  // Shows the message as an error with Ok alone, then ends the program at
  // once with kFatalExitCode (what is written is already on disk: settings
  // are written through, tables commit per transaction).
  static constexpr int kFatalExitCode = 3;
  [[noreturn]] void fatal(FrameworkMessage id);
  [[noreturn]] void fatal(std::string_view title, std::string_view text);

 private:
  mutable std::mutex mutex_;
  ShowHook hook_;
  int style_ = 0;
  std::map<int, std::string> codeTexts_;
};

// The process-wide reporter; built on first use, never destroyed, so threads
// still running at exit can report.
ErrorReporter& AppErrorReporter();

// Pushes a procedure's name for its scope (windowless procedures).
class ProcedureName {
 public:
  explicit ProcedureName(std::string_view name) { AppErrorReporter().pushProcedure(name); }
  ~ProcedureName() { AppErrorReporter().popProcedure(); }
  ProcedureName(const ProcedureName&) = delete;
  ProcedureName& operator=(const ProcedureName&) = delete;
};
