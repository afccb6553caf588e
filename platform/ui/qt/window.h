#pragma once
// One window of the Qt back end: the widgets built from a declaration, kept
// in step with the model, and the widget signals turned into user actions on
// the model. Lives on the GUI thread only.

#include <map>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/ui/spec.h"

class QAbstractButton;
class QAction;
class QDialog;
class QLayout;
class QLineEdit;
class QMdiArea;
class QMenuBar;
class QObject;
class QTreeWidget;
class QWidget;

namespace ui {

class Screen;

class QtWindow {
 public:
  // `parent`: the window it is shown over (dialogs, message boxes).
  QtWindow(Screen& screen, const WindowSpec& spec, QWidget* parent, QMdiArea* mdi);
  ~QtWindow();
  QtWindow(const QtWindow&) = delete;
  QtWindow& operator=(const QtWindow&) = delete;

  int id() const { return id_; }
  const std::string& procedure() const { return procedure_; }
  QWidget* top() const;  // the shown widget (MDI child or dialog)
  QWidget* widget(int control) const;
  int controlOf(const QWidget* w) const;

  // Shows a window built by the constructor, once it is placed: moved
  // before it is shown, a window stands with its frame where it is put;
  // after, the window manager may not have framed it yet, and Qt places
  // the window itself there, its title bar above.
  void show(const WindowSpec& spec);
  void changed(const WindowSpec& spec, const Change& c);
  void setBlocked(bool blocked);
  // Lets the widgets go: the program closed the window.
  void dismiss();

  // User actions through the widgets; false when the widget did not take it.
  bool edit(int control, const QString& typed);
  bool press(int control);
  bool choose(int control, int index);
  bool activate(int control, int row);
  bool answerFile(const QString& path);
  bool click(int control, int x, int y, int button);
  bool hover(int control);
  bool resize(int control, int width, int height);
  // What the entries, text boxes and spin boxes hold typed and not yet
  // accepted goes to the model, as leaving each would: the user acts on the
  // window (Screen::takeTyped).
  void takeTyped();
  void finishDays(int control, const QString& typed, bool day);

  // Dialog units of this window's font, in pixels.
  double unitX() const;
  double unitY() const;

 private:
  void buildWindow(const WindowSpec& spec, QWidget* parent, QMdiArea* mdi);
  void buildMessage(const WindowSpec& spec, QWidget* parent);
  void buildFileDialog(const WindowSpec& spec, QWidget* parent);
  void buildMenu(const WindowSpec& spec, QWidget* parent);
  // A control's widget, built by the builder of its kind and put into its
  // parent; null for a menu item or a stretch, which have none.
  QWidget* build(const ControlSpec& c, QWidget* into);
  void containerLayout(const ControlSpec& c, QWidget* holder, bool horizontal);
  QWidget* buildPrompt(const ControlSpec& c);
  QWidget* buildText(const ControlSpec& c);
  QWidget* buildEntry(const ControlSpec& c);
  QWidget* buildTextBox(const ControlSpec& c);
  QWidget* buildCheck(const ControlSpec& c);
  QWidget* buildGroup(const ControlSpec& c);
  QWidget* buildRadio(const ControlSpec& c);
  QWidget* buildSpin(const ControlSpec& c);
  QWidget* buildCombo(const ControlSpec& c);
  QWidget* buildButton(const ControlSpec& c);
  QWidget* buildGrid(const ControlSpec& c);
  QWidget* buildBox(const ControlSpec& c);
  QWidget* buildProgress(const ControlSpec& c);
  QWidget* buildList(const ControlSpec& c);
  QWidget* buildImage(const ControlSpec& c);
  QWidget* buildChart(const ControlSpec& c);
  QWidget* buildTab(const ControlSpec& c);
  QWidget* buildSubmenu(const ControlSpec& c);
  void dressControl(const ControlSpec& c, QWidget* w);
  QLayout* layoutOf(int control) const;
  void addToParent(const ControlSpec& c, QWidget* w);
  void showValue(const ControlSpec& c);
  void watchTabs(const WindowSpec& window);
  void showPage(const ControlSpec& c);
  bool refillPage(QTreeWidget* list, const ControlSpec& c);
  void showSelection(const ControlSpec& c);
  void showItems(const ControlSpec& c);
  bool commitEdit(int control);
  bool typingUnseen(const QLineEdit* edit) const;
  void buildMenuItem(const ControlSpec& c);
  void changedMenuItem(const ControlSpec& c, const Change& ch);
  void setBuddies(const WindowSpec& spec);
  void growToHoldControls();
  void watchSize(QWidget* w, int control);
  void reportSizes();
  bool blocked() const;
  const ControlSpec* spec(int control) const;

  Screen& screen_;
  int id_;
  WindowKind kind_;
  std::string procedure_;
  QPointer<QWidget> top_;      // what was shown
  QPointer<QWidget> content_;  // the window's own widget (dialog, box)
  QPointer<QWidget> body_;     // the controls' holder in a window
  std::map<int, QPointer<QWidget>> widgets_;
  std::map<int, QPointer<QAction>> menuActions_;
  QPointer<QMenuBar> menuBar_;
  QObject* watcher_ = nullptr;              // the mouse and size watcher, a child of the guard
  std::map<int, QPointer<QWidget>> sized_;  // control (0: the body) → what its size is read from
  std::map<int, QSize> sentSizes_;
  int hovered_ = 0;
  std::map<int, QLayout*> layouts_;   // container → the layout its children go into
  std::map<int, ControlSpec> specs_;  // the model's state as last shown
  bool dismissed_ = false;
  bool result_ = false;  // what the last widget action answered
  // The context of every connection that calls back into this object: the
  // widgets are deleted later than it, and must not reach it meanwhile.
  QObject guard_;
  friend class QtWindowEvents;
};

}  // namespace ui
