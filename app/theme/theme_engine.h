#pragma once
// The process-wide part of the themed look: whether a visual style is in
// force and the colours that windows and themed controls paint with.
//
// Linux has no visual-styles library to ask, so a probe answers in its
// place: whether the themed look is on, the theme's file name and its colour
// scheme. The probe is asked anew on every call, so a change of look takes
// effect at the next call. The default probe reads WORK_VISUAL_STYLE from the
// environment ("off" or "classic" for the plain look, "NormalColor",
// "HomeStead" or "Metallic" for a colour scheme of the Luna theme) and, when
// it is not set, answers: on, Luna, "NormalColor". Tests set their own.
//
// One object serves every window; a re-entrant lock serialises its calls
// (ThemeColor asks IsThemeActive and SystemColor while it holds the lock).

#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include <QColor>

namespace theme {

struct VisualStyle {
  bool active = false;
  std::string themeFile;    // "Luna.msstyles" for the Luna theme
  std::string colorScheme;  // "NormalColor", "HomeStead", "Metallic", …
};
using VisualStyleProbe = std::function<VisualStyle()>;

VisualStyle environmentVisualStyle();

// The colour column ThemeColor answers from.
enum class ColorScheme { Classic, NormalColor, HomeStead, Metallic };

// The Luna column a style selects, Classic for any other theme or scheme:
// the file name must contain "Luna.msstyles" (case-sensitive) and the scheme
// must be one of the three names exactly (trailing blanks ignored).
ColorScheme lunaScheme(const VisualStyle& style);

// System colour numbers (the desktop's colour slots) used by the look.
namespace syscolor {
constexpr int Menu = 4;
constexpr int Window = 5;
constexpr int WindowText = 8;
constexpr int AppWorkspace = 12;
constexpr int Highlight = 13;
constexpr int HighlightText = 14;
constexpr int ButtonFace = 15;
constexpr int ButtonShadow = 16;
constexpr int GrayText = 17;
constexpr int ButtonText = 18;
constexpr int ButtonHighlight = 20;
constexpr int MenuBar = 30;
}  // namespace syscolor

// Entries of the colour table. 11 to 14 are the window and frame
// backgrounds; the others are the colours the themed parts are drawn in.
namespace themecolor {
constexpr int EditBorder = 1;  // entries, combo boxes, spin boxes, lists
constexpr int Black = 2;
constexpr int ButtonFaceTop = 3;  // drop-down, spin and arrow buttons
constexpr int ButtonFaceBottom = 4;
constexpr int ButtonBorder = 5;
constexpr int ButtonHotTop = 6;
constexpr int ButtonHotBottom = 7;
constexpr int ButtonPressedTop = 8;
constexpr int ButtonPressedBottom = 9;
constexpr int Glyph = 10;             // arrows on buttons
constexpr int WindowAlt = 11;         // window background, colour style 1
constexpr int WindowBackground = 12;  // window background of every window
constexpr int FrameBackground = 13;   // the frame's workspace
constexpr int FrameAlt = 14;          // the frame's workspace, colour style 1
constexpr int HeaderFace = 15;
constexpr int HeaderShadow = 16;
constexpr int HotAccent = 17;  // hot header item and tab
constexpr int TabBorder = 18;  // tabs and the sheet's pane
constexpr int TabFaceTop = 19;
constexpr int TabFaceBottom = 20;
constexpr int PaneTop = 21;
constexpr int PaneBottom = 22;
constexpr int CheckBorder = 23;  // check boxes and radio buttons
constexpr int CheckFaceTop = 24;
constexpr int CheckFaceBottom = 25;
constexpr int CheckMark = 26;
constexpr int DisabledBorder = 27;
constexpr int DisabledFace = 28;
constexpr int Count = 28;
}  // namespace themecolor

class XPThemeEngine {
 public:
  XPThemeEngine();
  ~XPThemeEngine();
  XPThemeEngine(const XPThemeEngine&) = delete;
  XPThemeEngine& operator=(const XPThemeEngine&) = delete;

  // Replaces the probe (tests; nothing else needs to).
  void setProbe(VisualStyleProbe probe);

  // 1 when a visual style is in force.
  bool IsThemeActive() const;
  // The colour of entry 1..28 for the current theme; black for any other.
  QColor ThemeColor(int index) const;
  // A desktop colour slot: under a Luna scheme that scheme's colour, as the
  // visual style sets them; otherwise the application's palette.
  QColor SystemColor(int index) const;
  // The theme's file name and colour scheme name.
  std::pair<std::string, std::string> CurrentThemeName() const;
  // The Luna column in force (Classic without a visual style).
  ColorScheme currentScheme() const;

 private:
  VisualStyle probe() const;

  mutable std::recursive_mutex crit_;
  bool lunaColors_ = true;
  bool hasLib_ = false;
  VisualStyleProbe probe_;
};

// A colour as the runtime gives it: -1 for none (the button face), a plain
// 0x00BBGGRR value, or a system colour (top bits set, its number in the low
// byte).
QColor ToColorRef(long long runtimeColor, const XPThemeEngine& engine);

// The process-wide engine.
XPThemeEngine& AppThemeEngine();

}  // namespace theme
