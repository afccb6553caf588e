/*
 * Decides which controls of a window get themed objects and gives the window its theme colour.
 * Exclusions and the window colour switch must be set before Init, which walks the controls at
 * once and consults both in AttachControl. A control is recorded once its object's Init succeeds,
 * and the first record starts the watching of the window. Two properties lead back from the
 * window: one set at construction, which of reads, and one set when watching starts, which find
 * reads.
 */
#include "app/theme/window_theming.h"

#include <QEvent>
#include <QMdiArea>
#include <QVariant>
#include <QWidget>

#include "app/theme/background.h"
#include "app/theme/theme_engine.h"
#include "app/theme/themed_control.h"
#include "app/theme/themed_tab.h"

namespace theme {

XPWindowTheming* XPWindowTheming::find(const QWidget* window) {
  if (!window) return nullptr;
  return qobject_cast<XPWindowTheming*>(window->property(kProperty).value<QObject*>());
}

XPWindowTheming* XPWindowTheming::of(const QWidget* window) {
  if (!window) return nullptr;
  return qobject_cast<XPWindowTheming*>(window->property(kOwnerProperty).value<QObject*>());
}

XPWindowTheming::XPWindowTheming(QWidget* window) : window_(window) {
  if (!window) return;
  window->setProperty(kOwnerProperty, QVariant::fromValue<QObject*>(this));
  // It goes when its window has gone, so it never touches a window halfway
  // through being destroyed.
  connect(window, &QObject::destroyed, this, [this] { delete this; });
}

// When the window itself is going, window_ is already null and the first block is skipped; it
// matters for a theming freed early.
XPWindowTheming::~XPWindowTheming() {
  if (window_) {
    if (subclassed_) {
      window_->removeEventFilter(this);
      window_->setProperty(kProperty, QVariant());
    }
    window_->setProperty(kOwnerProperty, QVariant());
  }
  subclassed_ = false;
  // Objects with auto-clean-up delete themselves with their control, so only the others are
  // deleted. The record holds a QPointer, so one already gone is null and deleting it does
  // nothing.
  for (Record& r : controls_)
    if (!r.autoCleanup) delete r.object;
}

void XPWindowTheming::ExcludeControlType(int type) { excludeTypes_.push_back(type); }

void XPWindowTheming::SetWindowColor(bool on) { BSETWNDCOLOR = on; }

void XPWindowTheming::SetForceBuffer() { FORCEBUFFER = true; }

void XPWindowTheming::Init(XPThemeEngine& engine, bool noSubclass) {
  PGLOBAL = &engine;
  if (!window_) return;
  // Tab pages are left out, as AttachControl would only have their sheet's strip redrawn.
  for (QWidget* control : controlsOf(window_))
    if (controlTypeOf(control) != ctype::Tab) AddControl(control, false);
  if (!noSubclass) subclass();
}

XPWindowTheming& XPWindowTheming::AddControl(QWidget* control, bool editInPlace) {
  // Goes with auto-clean-up, so the object belongs to the control and not to this window; that
  // suits an editor that comes and goes.
  AttachControl(control, true, editInPlace);
  return *this;
}

void XPWindowTheming::AttachControl(QWidget* control, bool autoCleanup, bool editInPlace) {
  if (!PGLOBAL || !control) return;
  ControlTraits traits = traitsOf(control);
  if (traits.inToolbar) return;
  // Done before the exclusion test, so an excluded entry still gets its white background when its
  // traits call for one.
  if (getsWhiteBackground(traits, BSETWNDCOLOR)) setOwnBackground(control, QColor(Qt::white));
  if (isExcluded(traits, excludeTypes_)) return;

  ThemedChoice choice = themedObjectFor(traits);
  XPControlClass* object = nullptr;
  switch (choice.object) {
    case ThemedObject::None: return;
    case ThemedObject::TabOfSheet:
      if (auto* sheet = qobject_cast<XPTabClass*>(FindControl(sheetOfTab(control)))) sheet->AddTab(control);
      return;
    case ThemedObject::Entry: object = new XPEntryClass; break;
    case ThemedObject::Combo: object = new XPComboClass; break;
    case ThemedObject::Spin: object = new XPSpinClass; break;
    case ThemedObject::Sheet: object = new XPTabClass; break;
    case ThemedObject::List: {
      auto* list = new XPListClass;
      list->NDEFAULTLINEHEIGHT = NDEFAULTLINEHEIGHT;
      object = list;
      break;
    }
  }
  object->AUTOCLEANUP = autoCleanup;
  object->PGLOBAL = PGLOBAL;
  object->PWINDOW = this;
  object->ISEIP = editInPlace;
  if (!autoCleanup) object->setParent(this);
  if (!object->Init(control)) {
    delete object;
    return;
  }
  RecordControl(object, control, choice.kind);
  if (auto* sheet = qobject_cast<XPTabClass*>(object)) {
    sheets_.push_back(sheet);
    themeSheetContents(sheet, control);
  }
}

void XPWindowTheming::themeSheetContents(XPTabClass* sheet, QWidget* sheetControl) {
  for (QWidget* control : controlsOf(window_)) {
    bool onSheet = false;
    // Walks from the control up to the window, so one nested several levels deep on a page of this
    // sheet is found too.
    for (QWidget* p = control->parentWidget(); p && p != window_; p = p->parentWidget())
      if (sheetOfTab(p) == sheetControl) onSheet = true;
    if (!onSheet) continue;
    ControlTraits traits = traitsOf(control);
    switch (onThemedSheet(traits)) {
      case OnSheet::ThemedButton: {
        // With a sheet inside a sheet, a button can be met once for each; the first to record it
        // keeps it.
        if (FindControl(control)) break;
        auto* button = new XPButtonClass;
        button->PGLOBAL = PGLOBAL;
        button->PWINDOW = this;
        button->PSHEET = sheet;
        button->setParent(this);
        if (!button->Init(control)) {
          delete button;
          break;
        }
        RecordControl(button, control, traits.type);
        break;
      }
      case OnSheet::MadeTransparent:
        // The themed pane shows through.
        control->setProperty("transparent", true);
        control->setAutoFillBackground(false);
        break;
      case OnSheet::Nothing: break;
    }
  }
}

XPControlClass* XPWindowTheming::FindControl(const QWidget* control) const {
  if (!control) return nullptr;
  // Records stay after their control or object has gone; their QPointers are then null, so they
  // never match.
  for (const Record& r : controls_)
    if (r.control == control && r.object) return r.object;
  return nullptr;
}

void XPWindowTheming::RecordControl(XPControlClass* object, QWidget* control, int kind) {
  controls_.push_back({object, control, object->AUTOCLEANUP, kind});
  // The first themed control has its window watched even when Init was told
  // not to.
  if (!subclassed_) subclass();
}

void XPWindowTheming::subclass() {
  if (subclassed_ || !window_) return;
  subclassed_ = true;
  window_->setProperty(kProperty, QVariant::fromValue<QObject*>(this));
  window_->installEventFilter(this);
  takeWindowColor();
}

void XPWindowTheming::SetAppFrameColor() {
  // Noted even when the colour can't be set yet, since takeWindowColor repeats this call when it
  // colours the window.
  BSETAPPFRAMECOLOR = true;
  if (!PGLOBAL || !window_) return;
  QColor color = PGLOBAL->ThemeColor(COLORSTYLE == 1 ? themecolor::FrameAlt : themecolor::FrameBackground);
  for (QMdiArea* workspace : window_->findChildren<QMdiArea*>()) workspace->setBackground(color);
}

void XPWindowTheming::takeWindowColor() {
  if (!BSETWNDCOLOR || !PGLOBAL || !window_ || ownBackground(window_)) return;
  if (BSETAPPFRAMECOLOR) SetAppFrameColor();
  setOwnBackground(
      window_, PGLOBAL->ThemeColor(COLORSTYLE == 1 ? themecolor::WindowAlt : themecolor::WindowBackground));
  colorByTheme_ = true;
}

bool XPWindowTheming::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || event->type() != QEvent::ThemeChange) return false;
  // Only the colour the theming gave is given back: a window that has a
  // colour of its own keeps it across a change of theme.
  if (BSETWNDCOLOR && colorByTheme_) {
    // The old colour must go first: takeWindowColor leaves a window alone that already has a
    // background.
    setOwnBackground(window_, std::nullopt);
    colorByTheme_ = false;
    takeWindowColor();
  }
  return false;
}

WindowThemingOptions WindowThemingOptions::frame() {
  WindowThemingOptions o;
  o.noSubclass = true;
  o.appFrameColor = true;
  return o;
}

XPWindowTheming* applyWindowTheming(QWidget* window, const WindowThemingOptions& options,
                                    XPThemeEngine* engine) {
  XPThemeEngine& e = engine ? *engine : AppThemeEngine();
  if (!window || !e.IsThemeActive()) return nullptr;
  // The object has no parent and no owner to delete it; it goes with the window, so callers need
  // not keep the pointer.
  auto* theming = new XPWindowTheming(window);
  for (int type : options.excludeTypes) theming->ExcludeControlType(type);
  theming->SetWindowColor(options.windowColor);
  theming->Init(e, options.noSubclass);
  if (options.appFrameColor) theming->SetAppFrameColor();
  theming->SetForceBuffer();
  return theming;
}

void themeEditor(QWidget* editor) {
  if (!editor) return;
  // The search starts at the parent and stops at the nearest window with a theming. It uses of,
  // not find, so a window that isn't watched yet counts as well.
  for (QWidget* w = editor->parentWidget(); w; w = w->parentWidget())
    if (XPWindowTheming* theming = XPWindowTheming::of(w)) {
      theming->AddControl(editor, true);
      return;
    }
}

}  // namespace theme
