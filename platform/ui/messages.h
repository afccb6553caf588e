#pragma once
// Message boxes, file dialogs, the wait cursor and help topics.
//
// Each shows itself without a nested GUI loop: the calling procedure thread
// hands the box to the GUI side and waits on its own queue for the answer,
// the box blocking the thread's windows meanwhile. The close-down closes an
// open box with its cancelling answer and goes on to the thread's windows.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum class MessageIcon { None, Information, Exclamation, Question, Error };

// Buttons of a message box, combinable; a box answers with one of them.
namespace button {
constexpr int Ok = 1, Yes = 2, No = 4, Abort = 8, Retry = 16, Ignore = 32, Cancel = 64, Help = 128;
}

// The runtime's button captions in the order Ok, Yes, No, Abort, Retry,
// Ignore, Cancel, Help; the program sets its own at start-up.
void setButtonTexts(std::vector<std::string> texts);
std::string buttonText(int button);

// Shows `text` ("|" starts a new line) and returns the button pressed.
// `defaultButton` 0 takes the first button; Esc and the close box answer
// with Cancel, else No, else the only button.
int message(std::string_view text, std::string_view caption, MessageIcon icon = MessageIcon::None,
            int buttons = button::Ok, int defaultButton = 0);

// File dialogs: the chosen path, or nothing when cancelled. `filter` is
// "Описание|*.ext|…" pairs, as the runtime takes them.
std::optional<std::string> askFileOpen(std::string_view title, std::string_view filter,
                                       std::string_view path = {});
std::optional<std::string> askFileSave(std::string_view title, std::string_view filter,
                                       std::string_view path = {});

// The wait cursor while the object lives.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Shows a help topic ("AskReport.htm") from the installed help folder; with
// no help pages installed for it, a notice says so.
void showHelp(std::string_view topic);

void copyToClipboard(std::string_view text);

// The system's beep, as a long operation that went well sounds it.
void beep();

}  // namespace ui
