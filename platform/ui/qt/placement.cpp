#include "platform/ui/qt/placement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace ui {

QRect fittedInto(QRect r, const QRect& area) {
  if (area.isEmpty()) return r;
  r.setWidth(std::min(r.width(), area.width()));
  r.setHeight(std::min(r.height(), area.height()));
  r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
  r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
  return r;
}

void keepInside(QWidget* top) {
  if (!top) return;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(top)) {
    QMdiArea* mdi = sub->mdiArea();
    if (!mdi || sub->isMaximized()) return;
    QRect area = mdi->viewport()->rect();
    QRect fitted = fittedInto(sub->geometry(), area);
    if (fitted != sub->geometry()) sub->setGeometry(fitted);
    return;
  }
  if (top->isMaximized()) return;
  // The screen the window mostly stands on, else the one under its middle
  // or the primary: a screen unplugged since is not where it comes back.
  QRect frame = top->frameGeometry();
  QScreen* best = nullptr;
  int bestArea = 0;
  for (QScreen* s : QGuiApplication::screens()) {
    QRect common = s->availableGeometry().intersected(frame);
    if (common.width() * common.height() > bestArea) {
      best = s;
      bestArea = common.width() * common.height();
    }
  }
  if (!best) best = QGuiApplication::primaryScreen();
  if (!best) return;
  // move() places the window manager's frame, resize() the window within it.
  QRect fitted = fittedInto(frame, best->availableGeometry());
  QSize client = fitted.size() - (frame.size() - top->size());
  if (client != top->size()) top->resize(client);
  if (fitted.topLeft() != frame.topLeft()) top->move(fitted.topLeft());
}

WindowPosition placeOf(const QWidget* top) {
  const bool normal = !top->isMaximized() && !top->isMinimized() && !top->isHidden();
  QRect r = normal || !top->normalGeometry().isValid() ? top->geometry() : top->normalGeometry();
  // geometry() is the window within its frame, while move() places the
  // frame: saved as it stands, the window would creep down by its title bar
  // on every start.
  QPoint frameOffset = top->geometry().topLeft() - top->pos();
  WindowPosition p;
  p.x = r.x() - frameOffset.x();
  p.y = r.y() - frameOffset.y();
  p.width = r.width();
  p.height = r.height();
  p.state = top->isMaximized() ? WindowState::Maximized : WindowState::Normal;
  return p;
}

}  // namespace ui
