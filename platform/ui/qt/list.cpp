#include "platform/ui/qt/list.h"

#include <algorithm>
#include <cmath>

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWheelEvent>

#include "platform/ui/column_state.h"
#include "platform/ui/qt/placement.h"
#include "platform/ui/events.h"
#include "platform/runtime/qt_values.h"
#include "platform/ui/screen.h"

namespace ui {
namespace {

// A header of two rows where columns are grouped: each group's title over
// its columns, the columns' own titles under it; a column outside every
// group has both rows to itself.
class GroupHeader : public QHeaderView {
 public:
  GroupHeader(std::vector<QString> groups, QWidget* parent)
      : QHeaderView(Qt::Horizontal, parent), groups_(std::move(groups)) {
    for (const auto& g : groups_) grouped_ = grouped_ || !g.isEmpty();
  }

  QSize sizeHint() const override {
    QSize s = QHeaderView::sizeHint();
    if (grouped_) s.setHeight(s.height() * 2);
    return s;
  }

 protected:
  QString groupOf(int logical) const {
    return logical >= 0 && logical < int(groups_.size()) ? groups_[size_t(logical)] : QString();
  }

  void paintSection(QPainter* p, const QRect& rect, int logical) const override {
    if (groupOf(logical).isEmpty()) return QHeaderView::paintSection(p, rect, logical);
    QRect lower = rect;
    lower.setTop(rect.top() + rect.height() / 2);
    QHeaderView::paintSection(p, lower, logical);
  }

  void paintEvent(QPaintEvent* e) override {
    QHeaderView::paintEvent(e);
    if (!grouped_) return;
    QPainter p(viewport());
    int half = height() / 2;
    for (int v = 0; v < count();) {
      int logical = logicalIndex(v);
      QString group = groupOf(logical);
      if (isSectionHidden(logical) || group.isEmpty()) {
        ++v;
        continue;
      }
      int left = sectionViewportPosition(logical);
      int right = left + sectionSize(logical);
      int next = v + 1;
      for (; next < count(); ++next) {
        int other = logicalIndex(next);
        if (isSectionHidden(other)) continue;
        if (groupOf(other) != group) break;
        right = sectionViewportPosition(other) + sectionSize(other);
      }
      QStyleOptionHeader opt;
      initStyleOption(&opt);
      opt.rect = QRect(left, 0, right - left, half);
      opt.text = group;
      opt.textAlignment = Qt::AlignCenter;
      opt.section = logical;
      opt.position = QStyleOptionHeader::Middle;
      opt.sortIndicator = QStyleOptionHeader::None;
      style()->drawControl(QStyle::CE_Header, &opt, &p, this);
      v = next;
    }
  }

 private:
  std::vector<QString> groups_;
  bool grouped_ = false;
};

// A selected cell shows its own selected colours where it has them. Every
// row is as high as a cell editor, so that rows do not jump when one is
// edited and every list has rows of one height.
class CellDelegate : public QStyledItemDelegate {
 public:
  CellDelegate(int rowHeight, QObject* parent) : QStyledItemDelegate(parent), rowHeight_(rowHeight) {}

  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(o, index);
    s.setHeight(std::max(s.height(), rowHeight_));
    return s;
  }

 protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(o, index);
    if (!(o->state & QStyle::State_Selected)) return;
    QVariant text = index.data(kSelectedColorRole), back = index.data(kSelectedBackgroundRole);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
      if (text.isValid()) o->palette.setColor(group, QPalette::HighlightedText, text.value<QColor>());
      if (back.isValid()) o->palette.setColor(group, QPalette::Highlight, back.value<QColor>());
    }
  }

 private:
  int rowHeight_;
};

// A number as a picture shows it: digits in groups, a sign, a point.
bool isNumber(const QString& text) {
  for (QChar ch : text)
    if (!ch.isDigit() && !ch.isSpace() && ch != u'.' && ch != u',' && ch != u'-' && ch != u'+') return false;
  return true;
}

// The scroll bar's range; its value is where the page stands, in thousandths.
constexpr int kWhole = 1000;

}  // namespace

ListWidget::ListWidget(Screen& screen, int window, const ControlSpec& c, double unitX)
    : screen_(screen), window_(window), control_(c.id), unitX_(unitX), columns_(c.columns) {
  std::vector<QString> groups;
  for (const auto& col : c.columns) {
    groups.push_back(QString::fromStdString(col.group));
    widths_.push_back(col.width);
  }
  setHeader(new GroupHeader(std::move(groups), this));
  QDoubleSpinBox probe;  // the taller of the two cell editors
  probe.setFont(font());
  setItemDelegate(new CellDelegate(probe.sizeHint().height(), this));
  // A list of one column fills its width: no scroll bar across.
  if (c.columns.size() == 1) {
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  header()->setSectionsMovable(true);
  header()->setFirstSectionMovable(true);
  // Room the columns leave goes to the names (fillWithNames), not to
  // whichever column happens to stand last.
  if (c.columns.size() > 1) {
    header()->setStretchLastSection(false);
    nameColumn_ = widestNameColumn(c.columns);
  }

  // The user's arrangement goes back once the mouse has done with it.
  layoutTimer_ = new QTimer(this);
  layoutTimer_->setSingleShot(true);
  layoutTimer_->setInterval(200);
  connect(layoutTimer_, &QTimer::timeout, this, [this] { reportLayout(); });
  auto arranged = [this] {
    if (applying_ || !layoutShown_) return;
    fillsWithNames_ = false;  // the user arranges the columns now
    layoutTimer_->start();
  };
  connect(header(), &QHeaderView::sectionResized, this, arranged);
  connect(header(), &QHeaderView::sectionMoved, this, arranged);
}

QSize ListWidget::sizeHint() const {
  QSize s = QTreeWidget::sizeHint();
  if (preferredWidth_) s.setWidth(preferredWidth_);
  return s;
}

QSize ListWidget::minimumSizeHint() const {
  QSize s = QTreeWidget::minimumSizeHint();
  s.setWidth(std::min(s.width(), int(std::lround(60 * unitX_))));
  return s;
}

// A list is paged from its first page on: the scroll bar of the page gives
// way to that of the whole.
void ListWidget::makeBar() {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pageBar_ = new QScrollBar(Qt::Vertical, this);
  pageBar_->setRange(0, kWhole);
  pageBar_->hide();
  connect(pageBar_, &QScrollBar::actionTriggered, this, [this](int action) { scrollAction(action); });
  connect(pageBar_, &QScrollBar::sliderReleased, this,
          [this] { screen_.scrollTo(window_, control_, pageBar_->value()); });
}

void ListWidget::scrollAction(int action) {
  int request = 0;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: request = scroll::LineDown; break;
    case QAbstractSlider::SliderSingleStepSub: request = scroll::LineUp; break;
    case QAbstractSlider::SliderPageStepAdd: request = scroll::PageDown; break;
    case QAbstractSlider::SliderPageStepSub: request = scroll::PageUp; break;
    case QAbstractSlider::SliderToMinimum: request = scroll::Top; break;
    case QAbstractSlider::SliderToMaximum: request = scroll::Bottom; break;
    default: return;  // a drag asks once the thumb is let go
  }
  screen_.scroll(window_, control_, request);
}

void ListWidget::wheelEvent(QWheelEvent* e) {
  if (!pageBar_ || !pageBar_->isVisible()) return QTreeWidget::wheelEvent(e);
  int notches = e->angleDelta().y() / 120;
  if (notches == 0) notches = e->angleDelta().y() > 0 ? 1 : e->angleDelta().y() < 0 ? -1 : 0;
  for (int i = 0; i < std::abs(notches) * 3; ++i)
    screen_.scroll(window_, control_, notches > 0 ? scroll::LineUp : scroll::LineDown);
  e->accept();
}

void ListWidget::showPage(const ControlSpec& c) {
  if (c.page.paged && !pageBar_) makeBar();
  if (pageBar_) {
    const ListPage& p = c.page;
    int thumb = std::clamp(p.thumb, 1, kWhole);
    QSignalBlocker block(pageBar_);
    pageBar_->setPageStep(thumb >= kWhole ? 100 * kWhole : thumb * kWhole / (kWhole - thumb));
    pageBar_->setSingleStep(1);
    if (!pageBar_->isSliderDown()) pageBar_->setValue(std::clamp(p.position, 0, kWhole));
    bool shown = p.thumb > 0;
    if (pageBar_->isVisibleTo(this) != shown) {
      pageBar_->setVisible(shown);
      updateGeometries();
    }
  }
  if (!layoutShown_) showLayout(c);
  else fitCodes(c);
  reportRows();
}

void ListWidget::showLayout(const ControlSpec& c) {
  std::vector<ColumnState> layout = c.layout.empty() ? declaredLayout(c.columns) : c.layout;
  applying_ = true;
  QHeaderView* h = header();
  for (int v = 0; v < int(layout.size()); ++v) {
    const ColumnState& s = layout[size_t(v)];
    int logical = s.column - 1;
    if (logical < 0 || logical >= h->count()) continue;
    if (h->visualIndex(logical) != v) h->moveSection(h->visualIndex(logical), v);
    if (s.width > 0) {
      widths_[size_t(logical)] = s.width;
      int pixels = int(std::lround(s.width * unitX_));
      // As declared, a column is at least as wide as its title; a column
      // the user narrowed stays as narrow as he made it.
      if (c.layout.empty())
        pixels = std::max(pixels, h->fontMetrics().horizontalAdvance(
                                      QString::fromStdString(c.columns[size_t(logical)].title)) +
                                      16);
      h->resizeSection(logical, pixels);
    }
    h->setSectionHidden(logical, s.hidden);
  }
  if (nameColumn_ >= 0) nameWidth_ = h->sectionSize(nameColumn_);
  declared_ = c.layout.empty();
  fillsWithNames_ = declared_ && nameColumn_ >= 0;
  applying_ = false;
  layoutShown_ = true;
  fitCodes(c);
  fillWithNames();
  widenToShowColumns();
}

// While the columns are as declared, each column of codes grows to the
// longest the list has shown: a page further down, or an account just typed
// into a card, shows whole too. It never shrinks, so paging does not make
// the columns jump.
void ListWidget::fitCodes(const ControlSpec& c) {
  if (!declared_ || c.page.rows.empty()) return;
  QHeaderView* h = header();
  bool grew = false;
  applying_ = true;
  for (int i = 0; i < h->count() && i < int(c.columns.size()); ++i) {
    const int wanted = codeWidth(c, i);
    if (wanted > 0) codes_.insert(i);
    if (wanted > h->sectionSize(i)) {
      h->resizeSection(i, wanted);
      grew = true;
    }
  }
  applying_ = false;
  if (grew) {
    fillWithNames();
    widenToShowColumns();
  }
}

// Codes and figures standing past the list's right edge (grown to what the
// rows hold, or a window kept narrower than its columns) widen the window as
// far as its room goes, and where the frame or the screen has no room left
// the names give way, down to a few words: a figure is cut only where even
// that is not room enough. Names past the edge leave it as it is.
void ListWidget::widenToShowColumns() {
  // Before it shows, the list has no width of its own to compare.
  if (!isVisible()) return;
  QHeaderView* h = header();
  int right = 0, needed = 0;
  for (int v = 0; v < h->count(); ++v) {
    const int i = h->logicalIndex(v);
    if (h->isSectionHidden(i)) continue;
    right += i == nameColumn_ && fillsWithNames_ ? nameWidth_ : h->sectionSize(i);
    if (i < int(columns_.size()) && (isFigure(columns_[size_t(i)]) || codes_.count(i))) needed = right;
  }
  const int missing = needed - viewport()->width();
  if (missing <= 0) return;
  const int left = missing - widenWindow(this, missing);
  if (left <= 0 || !fillsWithNames_ || h->isSectionHidden(nameColumn_)) return;
  const int least = std::max(
      h->fontMetrics().horizontalAdvance(QString::fromStdString(columns_[size_t(nameColumn_)].title)) + 16,
      fontMetrics().averageCharWidth() * 16);
  if (nameWidth_ <= least) return;
  nameWidth_ = std::max(least, nameWidth_ - left);
  fillWithNames();
}

// A column of amounts or counts: a number's picture, or texts standing right.
bool ListWidget::isFigure(const Column& column) {
  return column.picture.empty() ? column.align == Align::Right
                                : column.picture[0] == 'n' || column.picture[0] == 'N';
}

// The width a column of codes (a taxpayer number, an account, a БИК, a
// number or a date: every text of the page one word or a number) needs to show the
// longest of them whole in the list's own font; 0 for any other column.
int ListWidget::codeWidth(const ControlSpec& c, int column) const {
  constexpr int kLongestCode = 34;  // characters: an account is 20, a date 10
  int widest = 0;
  // A row's icon stands before its text (a document's mark beside its
  // number), whether the column was declared to carry one or not.
  bool icon = c.columns[size_t(column)].icon;
  for (const Row& r : c.page.rows) {
    if (size_t(column) >= r.cells.size()) continue;
    const Cell& cell = r.cells[size_t(column)];
    const QString text = QString::fromStdString(cell.text).trimmed();
    if ((text.contains(u' ') && !isNumber(text)) || text.size() > kLongestCode) return 0;
    widest = std::max(widest, fontMetrics().horizontalAdvance(text));
    icon = icon || !cell.icon.empty();
  }
  if (widest == 0) return 0;
  // The list sets no icon size of its own: its cells draw the style's.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this);
  const int decoration = iconSize().isValid() ? iconSize().width()
                                              : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  return widest + margin * 2 + 12 + (icon ? decoration + 2 * (margin + 1) : 0);
}

// The column that takes the room the others leave: the widest declared
// column of texts that are no pictures of numbers or dates; -1 for none.
int ListWidget::widestNameColumn(const std::vector<Column>& columns) {
  int best = -1;
  for (int i = 0; i < int(columns.size()); ++i) {
    const Column& col = columns[size_t(i)];
    const bool text = col.picture.empty() ? col.align == Align::Left : col.picture[0] == 's';
    if (text && (best < 0 || col.width > columns[size_t(best)].width)) best = i;
  }
  return best;
}

// While the columns are as the program laid them out, the names' column
// fills the room the others leave, and gives it back, never narrower than
// it was laid out.
void ListWidget::fillWithNames() {
  if (!fillsWithNames_ || !layoutShown_) return;
  QHeaderView* h = header();
  if (h->isSectionHidden(nameColumn_)) return;
  int others = 0;
  for (int i = 0; i < h->count(); ++i)
    if (i != nameColumn_ && !h->isSectionHidden(i)) others += h->sectionSize(i);
  const int wanted = std::max(nameWidth_, viewport()->width() - others);
  if (wanted == h->sectionSize(nameColumn_)) return;
  applying_ = true;
  h->resizeSection(nameColumn_, wanted);
  applying_ = false;
}

void ListWidget::reportLayout() {
  QHeaderView* h = header();
  std::vector<ColumnState> layout;
  for (int v = 0; v < h->count(); ++v) {
    int logical = h->logicalIndex(v);
    bool hidden = h->isSectionHidden(logical);
    if (!hidden) widths_[size_t(logical)] = int(std::lround(h->sectionSize(logical) / unitX_));
    layout.push_back({logical + 1, widths_[size_t(logical)], hidden});
  }
  screen_.arrangeColumns(window_, control_, layout);
}

void ListWidget::updateGeometries() {
  QTreeWidget::updateGeometries();
  if (!pageBar_) return;
  QMargins m = viewportMargins();
  int right = pageBar_->isVisibleTo(this) ? pageBar_->sizeHint().width() : 0;
  if (m.right() != right) {
    m.setRight(right);
    setViewportMargins(m);
  }
  placeBar();
}

// Laid out before it first shows (a window's first page comes with its
// declaration), the list learns its width only now.
void ListWidget::showEvent(QShowEvent* e) {
  QTreeWidget::showEvent(e);
  if (layoutShown_) QTimer::singleShot(0, this, [this] { widenToShowColumns(); });
}

void ListWidget::resizeEvent(QResizeEvent* e) {
  QTreeWidget::resizeEvent(e);
  fillWithNames();
  placeBar();
  reportRows();
}

// A paged list's pages are as long as its room shows rows.
void ListWidget::reportRows() {
  if (!pageBar_ || topLevelItemCount() == 0) return;
  int row = visualItemRect(topLevelItem(0)).height();
  if (row <= 0) return;
  int rows = std::max(1, viewport()->height() / row);
  if (rows == rowsTold_) return;
  rowsTold_ = rows;
  screen_.pageRows(window_, control_, rows);
}

void ListWidget::placeBar() {
  if (!pageBar_ || !pageBar_->isVisibleTo(this)) return;
  QRect r = viewport()->geometry();
  pageBar_->setGeometry(r.right() + 1, r.top(), pageBar_->sizeHint().width(), r.height());
}

}  // namespace ui
