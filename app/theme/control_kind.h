#pragma once
// Control kinds as the theming rules name them, and what the rules decide
// for a control of each kind.
//
// A widget's kind comes from its "controlType" property when the window
// layer sets one, otherwise from its Qt class (QLineEdit an entry, QComboBox a
// drop list or drop combo, QTabWidget a sheet and its pages tabs, …). The
// window layer may also set "transparent", "flat", "dropCount" and
// "noSheet" (a sheet drawn without its frame); "required" marks a field that
// must be filled (the focus highlighter's other colour).

#include <vector>

class QWidget;

namespace theme {

// The runtime's control type codes.
namespace ctype {
constexpr int None = 0;  // not a control: a plain container or a part of one
constexpr int String1 = 1;
constexpr int String = 2;
constexpr int Image = 3;
constexpr int Region = 4;
constexpr int Line = 5;
constexpr int Box = 6;
constexpr int Entry = 8;
constexpr int Button = 9;
constexpr int Prompt = 10;
constexpr int Option = 11;
constexpr int Check = 12;
constexpr int Group = 13;
constexpr int List = 14;
constexpr int Combo = 15;
constexpr int Spin = 16;
constexpr int Text = 17;
constexpr int Menu = 19;
constexpr int MenuItem = 20;
constexpr int Radio = 21;
constexpr int Toolbar = 26;  // a container whose contents are never themed
constexpr int DropList = 33;
constexpr int DropCombo = 34;
constexpr int Progress = 35;
constexpr int Sheet = 37;
constexpr int Tab = 38;
constexpr int Panel = 39;
constexpr int OtherInput = 40;  // one more input kind that takes the white background
}  // namespace ctype

// What the theming rules read of one control.
struct ControlTraits {
  int type = ctype::None;
  int dropCount = 0;  // lines of its drop-down; above 0 a list drops down
  bool transparent = false;
  bool flat = false;
  bool hasIcon = false;
  bool noSheet = false;        // a sheet drawn without its frame
  bool hasBackground = false;  // a background colour of its own
  bool inToolbar = false;      // some container above it is of type 26
};

// The themed object a control gets, by its own kind.
enum class ThemedObject { None, Entry, List, Combo, Spin, Sheet, TabOfSheet };

struct ThemedChoice {
  ThemedObject object = ThemedObject::None;
  int kind = ctype::None;  // the kind the object is recorded under
  bool operator==(const ThemedChoice&) const = default;
};

// An uncoloured, non-transparent input control gets a white background when
// the window paints its own colour; excluded kinds too.
bool getsWhiteBackground(const ControlTraits& c, bool windowColor);
// The kind looked up among the excluded kinds: a list that drops down counts
// as a combo box.
int exclusionType(const ControlTraits& c);
bool isExcluded(const ControlTraits& c, const std::vector<int>& excludedTypes);
ThemedChoice themedObjectFor(const ControlTraits& c);

// What a control lying on a themed sheet's tabs gets.
enum class OnSheet { Nothing, ThemedButton, MadeTransparent };
OnSheet onThemedSheet(const ControlTraits& c);

// Qt side.
int controlTypeOf(const QWidget* w);
ControlTraits traitsOf(const QWidget* w);
// True for a widget that is a part of another control (the entry inside a
// spin box, the viewport of a list).
bool isPartOfControl(const QWidget* w);
// The control a widget belongs to: itself, or the control it is a part of.
QWidget* controlFor(QWidget* w);
// The window's controls in the order they were made, parts left out.
std::vector<QWidget*> controlsOf(QWidget* window);
// The sheet a tab page belongs to; null for anything else.
QWidget* sheetOfTab(const QWidget* tab);

}  // namespace theme
