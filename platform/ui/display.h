#pragma once
// A control's raw value as it shows and as it is typed (the runtime's value
// formatting with the control's picture, kind and width), and what else of
// a control both back ends read alike.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/spec.h"

namespace ui {

// The text a control shows for a raw value (blanks trimmed: alignment is the
// widget's business).
std::string displayText(const ControlSpec& c, std::string_view raw);

// The raw value of what the user typed; std::nullopt when it is not a value
// of the control's picture. Texts are cut to the control's width.
std::optional<std::string> parseInput(const ControlSpec& c, std::string_view typed);

// The calendar or calculator that the right mouse button and the keypad
// plus open in an entry (a spin box of days: the calendar); None for other
// controls and read-only entries.
Picker effectivePicker(const ControlSpec& c);

// Whether a key is one a list takes for itself when it holds the focus:
// Insert, Delete and Ctrl+Enter (insert, delete and change the selected
// row), outside the cell editor.
bool isListKey(const ControlSpec& c, int code);

// The main keyboard's plus (Shift+= on most layouts) and minus as the
// keypad's, which a laptop lacks, wherever they would type nothing: the
// plus opens an entry's calendar or calculator, and each gives the "[+]"
// and "[-]" commands as the keypad's does. In a text that takes it (the
// focus, when not null, an editable text entry, combo, text box or a
// list's text cell editor, or a number whose picture allows a minus, for
// the minus) it is typed; any other key comes back as it is.
int keypadAlike(int code, const ControlSpec* focus);

// The caption without its hot-key marks: "&Да" → "Да", "&&" → "&".
std::string plainCaption(std::string_view text);

// The hot-key letter of a caption ("Пре&рвать" → "Р"), upper-cased; empty
// when there is none.
std::string hotLetter(std::string_view text);

}  // namespace ui
