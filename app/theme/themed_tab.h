#pragma once
// A themed sheet: the strip of tabs drawn in the themed look, the Tab key
// and the strip's arrows selecting tabs, and a disabled selected tab giving
// way to an enabled one.

#include <vector>

#include "app/theme/tab_rules.h"
#include "app/theme/themed_control.h"

class QTabBar;
class QTabWidget;

namespace theme {

class XPTabClass : public XPControlClass {
  Q_OBJECT
 public:
  bool Init(QWidget* control) override;
  void Kill() override;
  void OpenTheme() override;

  // A tab page handed over on its own; the strip already shows every page
  // of the sheet, so this only redraws it.
  void AddTab(QWidget* tab);

  QTabWidget* sheet() const;
  QTabBar* strip() const;
  // The tabs as the rules see them, and the selected one, counted from 1.
  std::vector<TabState> tabs() const;
  int ACTIVETAB = 0;
  bool ISWIZARD = false;  // the sheet shows no tabs, only its pane

 protected:
  bool WindowProc(QObject* watched, QEvent* event) override;

 private:
  void currentChanged(int index);
  void select(int tab);

  bool selecting_ = false;
};

}  // namespace theme
