/*
 * Two event filters carry a drag between controls, and they meet only in the drag's mime data,
 * which holds the source's identifier. The source filter turns a left-button move into a QDrag;
 * the target filter judges the identifier as the drag enters, moves and drops, and asks the
 * program's callback on the drop alone. Each filter is a child of its widget and is deleted with
 * it.
 */
#include "platform/ui/qt/drag_drop.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QWidget>

namespace ui {

const char* const kDragMime = "application/x-work-drag";

namespace {

class DragSource : public QObject {
 public:
  DragSource(QWidget* w, std::string id) : QObject(w), id_(std::move(id)) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = static_cast<QWidget*>(o);
    if (e->type() == QEvent::MouseButtonPress) {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() == Qt::LeftButton) start_ = m->position().toPoint();
      return false;
    }
    if (e->type() != QEvent::MouseMove) return false;
    auto* m = static_cast<QMouseEvent*>(e);
    // With a start distance of 10, a move of 6 across and 4 down starts the drag; anything shorter
    // stays an ordinary press.
    if (!(m->buttons() & Qt::LeftButton) || !w->isEnabled() ||
        (m->position().toPoint() - start_).manhattanLength() < QApplication::startDragDistance())
      return false;
    auto* data = new QMimeData;
    data->setData(kDragMime, QByteArray::fromStdString(id_));
    auto* drag = new QDrag(w);
    // The drag takes ownership of the data, and Qt deletes the drag itself once it is over.
    drag->setMimeData(data);
    if (!w->grab().isNull()) drag->setPixmap(w->grab());
    drag->exec(Qt::CopyAction);
    // The press went to the drag: a button does not click when let go.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setDown(false);
    return true;
  }

 private:
  std::string id_;
  QPoint start_;
};

class DropTarget : public QObject {
 public:
  DropTarget(QWidget* w, std::vector<std::string> ids, std::function<bool(const std::string&)> dropped)
      : QObject(w), ids_(std::move(ids)), dropped_(std::move(dropped)) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::DragEnter && e->type() != QEvent::DragMove && e->type() != QEvent::Drop)
      return false;
    auto* d = static_cast<QDropEvent*>(e);
    if (!d->mimeData()->hasFormat(kDragMime)) return false;  // the widget's own drops
    const std::string id = d->mimeData()->data(kDragMime).toStdString();
    // A refusal still returns true, so the widget does not handle the event as a drop of its own.
    // The check is repeated on each event, as the control may have been disabled or made read-only
    // since the drag entered.
    if (!takes(static_cast<QWidget*>(o), id)) {
      d->ignore();
      return true;
    }
    if (e->type() == QEvent::Drop && !dropped_(id)) {
      d->ignore();
      return true;
    }
    d->setDropAction(Qt::CopyAction);
    d->accept();
    return true;
  }

 private:
  bool takes(QWidget* w, const std::string& id) const {
    if (!w->isEnabled()) return false;
    if (auto* e = qobject_cast<QLineEdit*>(w); e && e->isReadOnly()) return false;
    if (auto* e = qobject_cast<QPlainTextEdit*>(w); e && e->isReadOnly()) return false;
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
  }

  std::vector<std::string> ids_;
  std::function<bool(const std::string&)> dropped_;
};

}  // namespace

void makeDragSource(QWidget* w, std::string dragId) {
  w->installEventFilter(new DragSource(w, std::move(dragId)));
}

void makeDropTarget(QWidget* w, std::vector<std::string> dropIds,
                    std::function<bool(const std::string&)> dropped) {
  w->setAcceptDrops(true);
  // The filter installed last runs first and consumes the program's own drags, so a second call on
  // the same widget overrides the earlier identifiers and callback.
  w->installEventFilter(new DropTarget(w, std::move(dropIds), std::move(dropped)));
}

}  // namespace ui
