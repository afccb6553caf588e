/*
 * Supplies the colours of the themed parts for the visual style in force. A probe reports the
 * style, lunaScheme turns it into a scheme, and ThemeColor picks that scheme's column of the
 * table, going to SystemColor for classic entries tied to a desktop slot. The scheme is worked out
 * anew on each lookup, so a changed style shows at the next call. Public lookups call one another
 * while holding crit_, which therefore has to be a lock the same thread can take again.
 */
#include "app/theme/theme_engine.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>
#include <QPalette>

namespace theme {

namespace {

constexpr QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }

// One entry of the colour table. The classic column is a desktop colour
// slot, or a fixed value where `classicSlot` is 0.
struct Entry {
  // Because 0 marks a fixed colour, a desktop slot numbered 0 can't be used in this table.
  int classicSlot;
  QRgb classicFixed;
  // One column per Luna scheme, picked by the switch in ThemeColor; a new entry must fill all
  // three, and its position must match its number in themecolor.
  QRgb normal, homestead, metallic;
};

// Entries 11 to 14 and 2 are the table the windows paint with; the others
// are this program's own part colours for each scheme.
const std::array<Entry, themecolor::Count> kTable = {{
    /*  1 edit border    */ {syscolor::ButtonShadow, 0, rgb(127, 157, 185), rgb(164, 185, 127),
                             rgb(165, 172, 178)},
    /*  2 black          */ {0, rgb(0, 0, 0), rgb(0, 0, 0), rgb(0, 0, 0), rgb(0, 0, 0)},
    /*  3 button top     */
    {syscolor::ButtonFace, 0, rgb(220, 231, 253), rgb(232, 239, 214), rgb(246, 246, 250)},
    /*  4 button bottom  */
    {syscolor::ButtonFace, 0, rgb(178, 198, 244), rgb(196, 212, 160), rgb(210, 211, 222)},
    /*  5 button border  */
    {syscolor::ButtonShadow, 0, rgb(157, 178, 229), rgb(168, 188, 132), rgb(180, 184, 198)},
    /*  6 hot top        */
    {syscolor::ButtonHighlight, 0, rgb(240, 245, 255), rgb(245, 249, 233), rgb(255, 255, 255)},
    /*  7 hot bottom     */
    {syscolor::ButtonFace, 0, rgb(200, 216, 252), rgb(214, 226, 184), rgb(226, 226, 234)},
    /*  8 pressed top    */
    {syscolor::ButtonShadow, 0, rgb(152, 176, 234), rgb(176, 196, 138), rgb(194, 195, 210)},
    /*  9 pressed bottom */
    {syscolor::ButtonFace, 0, rgb(204, 218, 249), rgb(220, 230, 194), rgb(232, 232, 239)},
    /* 10 glyph          */ {syscolor::ButtonText, 0, rgb(77, 97, 133), rgb(86, 104, 62), rgb(76, 78, 100)},
    /* 11 window, alt    */
    {syscolor::ButtonFace, 0, rgb(198, 219, 255), rgb(247, 243, 231), rgb(247, 243, 247)},
    /* 12 window         */
    {syscolor::ButtonFace, 0, rgb(239, 235, 222), rgb(239, 239, 222), rgb(222, 227, 231)},
    /* 13 frame          */
    {0, rgb(132, 130, 132), rgb(132, 130, 132), rgb(132, 130, 132), rgb(132, 130, 132)},
    /* 14 frame, alt     */
    {syscolor::AppWorkspace, 0, rgb(148, 154, 173), rgb(148, 162, 123), rgb(156, 154, 181)},
    /* 15 header face    */
    {syscolor::ButtonFace, 0, rgb(235, 234, 219), rgb(235, 234, 219), rgb(242, 242, 245)},
    /* 16 header shadow  */
    {syscolor::ButtonShadow, 0, rgb(199, 197, 178), rgb(199, 197, 178), rgb(190, 190, 204)},
    /* 17 hot accent     */ {syscolor::Highlight, 0, rgb(249, 177, 25), rgb(249, 177, 25), rgb(249, 177, 25)},
    /* 18 tab border     */
    {syscolor::ButtonShadow, 0, rgb(145, 155, 156), rgb(145, 155, 156), rgb(145, 155, 156)},
    /* 19 tab top        */
    {syscolor::ButtonHighlight, 0, rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255)},
    /* 20 tab bottom     */
    {syscolor::ButtonFace, 0, rgb(236, 235, 230), rgb(236, 235, 230), rgb(232, 232, 238)},
    /* 21 pane top       */
    {syscolor::ButtonFace, 0, rgb(252, 252, 254), rgb(252, 252, 254), rgb(252, 252, 254)},
    /* 22 pane bottom    */
    {syscolor::ButtonFace, 0, rgb(244, 243, 238), rgb(244, 243, 238), rgb(240, 240, 244)},
    /* 23 check border   */
    {syscolor::ButtonShadow, 0, rgb(28, 81, 128), rgb(85, 110, 50), rgb(118, 126, 138)},
    /* 24 check top      */ {syscolor::Window, 0, rgb(220, 220, 215), rgb(220, 220, 215), rgb(220, 220, 225)},
    /* 25 check bottom   */ {syscolor::Window, 0, rgb(255, 255, 255), rgb(255, 255, 255), rgb(255, 255, 255)},
    /* 26 check mark     */ {syscolor::WindowText, 0, rgb(33, 161, 33), rgb(33, 161, 33), rgb(33, 161, 33)},
    /* 27 disabled line  */
    {syscolor::ButtonShadow, 0, rgb(201, 199, 186), rgb(201, 199, 186), rgb(201, 199, 186)},
    /* 28 disabled face  */
    {syscolor::ButtonFace, 0, rgb(245, 244, 234), rgb(245, 244, 234), rgb(245, 244, 238)},
}};

// The desktop colours a Luna scheme sets, for the slots the look uses.
struct SchemeSlots {
  QRgb buttonFace, buttonShadow, highlight, menuBar;
};
SchemeSlots schemeSlots(ColorScheme scheme) {
  switch (scheme) {
    case ColorScheme::HomeStead:
      return {rgb(236, 233, 216), rgb(172, 168, 153), rgb(147, 160, 112), rgb(236, 233, 216)};
    case ColorScheme::Metallic:
      return {rgb(224, 223, 227), rgb(157, 157, 161), rgb(178, 180, 191), rgb(224, 223, 227)};
    // NormalColor lands here. Classic does not, since SystemColor asks for scheme slots only when
    // another scheme is in force.
    default: return {rgb(236, 233, 216), rgb(172, 168, 153), rgb(49, 106, 197), rgb(236, 233, 216)};
  }
}

// Strips spaces only, so "Metallic  " is still recognised in lunaScheme.
std::string trimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

VisualStyle environmentVisualStyle() {
  const char* value = std::getenv("WORK_VISUAL_STYLE");
  std::string v = value ? value : "";
  // Unset and empty mean the same: Luna in its NormalColor scheme.
  if (v.empty()) return {true, "Luna.msstyles", "NormalColor"};
  if (v == "off" || v == "classic") return {};
  // Other values pass through unchecked as the scheme name: "Metallic" selects that scheme, while
  // an unknown name leaves the style active but makes lunaScheme answer Classic.
  return {true, "Luna.msstyles", v};
}

ColorScheme lunaScheme(const VisualStyle& style) {
  // The file name may stand anywhere in the path, but its case has to match, as it does for the
  // scheme names below.
  if (!style.active || style.themeFile.find("Luna.msstyles") == std::string::npos)
    return ColorScheme::Classic;
  std::string scheme = trimRight(style.colorScheme);
  if (scheme == "NormalColor") return ColorScheme::NormalColor;
  if (scheme == "HomeStead") return ColorScheme::HomeStead;
  if (scheme == "Metallic") return ColorScheme::Metallic;
  return ColorScheme::Classic;
}

XPThemeEngine::XPThemeEngine() : probe_(environmentVisualStyle) {
  // Our own drawing stands in for the visual-styles library: it is always
  // there.
  hasLib_ = true;
}

XPThemeEngine::~XPThemeEngine() { hasLib_ = false; }

void XPThemeEngine::setProbe(VisualStyleProbe probe) {
  std::lock_guard lock(crit_);
  // An empty probe puts the environment's one back, so probe_ can be called without a test.
  probe_ = probe ? std::move(probe) : VisualStyleProbe(environmentVisualStyle);
}

VisualStyle XPThemeEngine::probe() const {
  std::lock_guard lock(crit_);
  // The probe runs with the lock held: one that waits for another thread using this engine would
  // never return.
  return probe_();
}

bool XPThemeEngine::IsThemeActive() const {
  std::lock_guard lock(crit_);
  return hasLib_ && probe().active;
}

ColorScheme XPThemeEngine::currentScheme() const {
  std::lock_guard lock(crit_);
  // Turning lunaColors_ off gives classic colours even under an active Luna style; the probe isn't
  // asked in that case.
  if (!lunaColors_ || !IsThemeActive()) return ColorScheme::Classic;
  return lunaScheme(probe());
}

QColor XPThemeEngine::ThemeColor(int index) const {
  std::lock_guard lock(crit_);
  // Entries count from 1, so index 1 reads kTable[0]; anything outside the table comes back black
  // instead of reading past it.
  if (index < 1 || index > themecolor::Count) return QColor(0, 0, 0);
  const Entry& e = kTable[index - 1];
  switch (currentScheme()) {
    case ColorScheme::NormalColor: return QColor(e.normal);
    case ColorScheme::HomeStead: return QColor(e.homestead);
    case ColorScheme::Metallic: return QColor(e.metallic);
    case ColorScheme::Classic: break;
  }
  // Under Classic, entry 1 follows the desktop's ButtonShadow, while entry 13 has slot 0 and gives
  // its fixed grey (132, 130, 132).
  return e.classicSlot ? SystemColor(e.classicSlot) : QColor(e.classicFixed);
}

QColor XPThemeEngine::SystemColor(int index) const {
  std::lock_guard lock(crit_);
  ColorScheme scheme = currentScheme();
  // ThemeColor reaches this function only under Classic, so its classic entries skip this block
  // and take their colours from the palette below.
  if (scheme != ColorScheme::Classic) {
    SchemeSlots s = schemeSlots(scheme);
    switch (index) {
      case syscolor::ButtonFace: return QColor(s.buttonFace);
      case syscolor::ButtonShadow:
      case syscolor::GrayText: return QColor(s.buttonShadow);
      case syscolor::Highlight: return QColor(s.highlight);
      case syscolor::MenuBar: return QColor(s.menuBar);
      case syscolor::Menu:
      case syscolor::Window:
      case syscolor::ButtonHighlight:
      case syscolor::HighlightText: return QColor(Qt::white);
      case syscolor::AppWorkspace: return QColor(128, 128, 128);
      // Slots a scheme does not set, such as WindowText and ButtonText, leave the switch and take
      // the palette's colour.
      default: break;
    }
  }
  // Without a GUI application there is no palette to ask, so one is derived from a light grey
  // button colour.
  QPalette pal = qGuiApp ? QGuiApplication::palette() : QPalette(QColor(240, 240, 240));
  switch (index) {
    case syscolor::Menu:
    case syscolor::Window: return pal.color(QPalette::Base);
    case syscolor::WindowText: return pal.color(QPalette::Text);
    case syscolor::AppWorkspace: return pal.color(QPalette::Dark);
    case syscolor::Highlight: return pal.color(QPalette::Highlight);
    case syscolor::HighlightText: return pal.color(QPalette::HighlightedText);
    case syscolor::ButtonShadow: return pal.color(QPalette::Mid);
    case syscolor::GrayText: return pal.color(QPalette::Disabled, QPalette::WindowText);
    case syscolor::ButtonText: return pal.color(QPalette::ButtonText);
    case syscolor::ButtonHighlight: return pal.color(QPalette::Light);
    case syscolor::ButtonFace:
    case syscolor::MenuBar:
    // Unknown slots get the same window colour as ButtonFace, so every index yields a colour.
    default: return pal.color(QPalette::Window);
  }
}

std::pair<std::string, std::string> XPThemeEngine::CurrentThemeName() const {
  std::lock_guard lock(crit_);
  VisualStyle s = probe();
  // The scheme name is returned as the probe gave it, trailing spaces included, and whether or not
  // the style is active.
  return {s.themeFile, s.colorScheme};
}

QColor ToColorRef(long long runtimeColor, const XPThemeEngine& engine) {
  // Has to come before the cast, which would turn -1 into 0xFFFFFFFF and so into a request for
  // slot 255.
  if (runtimeColor == -1) return engine.SystemColor(syscolor::ButtonFace);
  uint32_t value = static_cast<uint32_t>(runtimeColor);
  // With the top four bits clear, the value is a colour with red in the lowest byte: 0x00FF8000 is
  // red 0, green 128, blue 255.
  if ((value & 0xF0000000u) == 0) return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
  // Otherwise the low byte names a desktop slot, so 0x8000000F asks for slot 15.
  return engine.SystemColor(static_cast<int>(value & 0xFF));
}

XPThemeEngine& AppThemeEngine() {
  // Built on the first call and shared from then on, so a probe set through it applies to every
  // user of this engine.
  static XPThemeEngine engine;
  return engine;
}

}  // namespace theme
