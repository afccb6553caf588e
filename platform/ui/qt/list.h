#pragma once
// A list on Qt: a tree widget whose header draws each column group's title
// over its columns, whose cells keep colours of their own when selected,
// and which, when the program hands it its rows a page at a time, shows a
// scroll bar of the whole view rather than of the page: its thumb stands
// where the program estimates the page stands, and dragging it asks for the
// rows at that place. The user's arrangement of the columns (widths, order)
// goes back to the model. GUI thread only.

#include <set>
#include <vector>

#include <QTreeWidget>

#include "platform/ui/spec.h"

class QScrollBar;
class QTimer;

namespace ui {

class Screen;

// Item data roles of a cell's colours when its row is selected.
constexpr int kSelectedColorRole = Qt::UserRole + 1;
constexpr int kSelectedBackgroundRole = Qt::UserRole + 2;

class ListWidget : public QTreeWidget {
  Q_OBJECT

 public:
  ListWidget(Screen& screen, int window, const ControlSpec& c, double unitX);

  // After the page's rows are in: the scroll bar, and the columns as
  // arranged when first shown.
  void showPage(const ControlSpec& c);
  // The columns as the program arranged them.
  void showLayout(const ControlSpec& c);

  // The width the list asks for when its window opens; it may be made
  // narrower down to a few columns' width.
  void setPreferredWidth(int pixels) {
    preferredWidth_ = pixels;
    updateGeometry();
  }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The scroll bar of a paged list (tests).
  QScrollBar* pageBar() const { return pageBar_; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void updateGeometries() override;

 private:
  void makeBar();
  void placeBar();
  void scrollAction(int action);
  void reportLayout();
  void reportRows();
  int codeWidth(const ControlSpec& c, int column) const;
  static int widestNameColumn(const std::vector<Column>& columns);
  static bool isFigure(const Column& column);
  void fitCodes(const ControlSpec& c);
  void fillWithNames();
  void widenToShowColumns();

  Screen& screen_;
  int window_, control_;
  double unitX_;
  std::vector<Column> columns_;
  QScrollBar* pageBar_ = nullptr;
  QTimer* layoutTimer_ = nullptr;
  bool applying_ = false;  // the program's arrangement going in: not reported back
  bool layoutShown_ = false;
  int rowsTold_ = 0;         // the rows the room shows, as last told
  std::vector<int> widths_;  // last width of each column, hidden ones too (dialog units)
  int preferredWidth_ = 0;
  int nameColumn_ = -1;          // the column that takes the room the others leave
  int nameWidth_ = 0;            // its width as laid out (pixels)
  bool fillsWithNames_ = false;  // until the user arranges the columns
  bool declared_ = false;        // the columns stand as declared, not as a layout kept
  std::set<int> codes_;          // columns that showed codes or numbers only
};

}  // namespace ui
