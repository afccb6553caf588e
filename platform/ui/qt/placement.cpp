#include "platform/ui/qt/placement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStyle>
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

void placeChild(QMdiSubWindow* sub, const QMdiSubWindow* caller, bool placed) {
  QMdiArea* mdi = sub ? sub->mdiArea() : nullptr;
  if (!mdi || sub->isMaximized()) return;
  const QRect area = mdi->viewport()->rect();
  if (caller) {
    const QRect over = caller->geometry();
    sub->move(
        fittedInto(QRect(over.center() - QPoint(sub->width() / 2, sub->height() / 2), sub->size()), area)
            .topLeft());
    return;
  }
  const int step = std::max(8, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub));
  auto taken = [&](QPoint at) {
    for (QMdiSubWindow* other : mdi->subWindowList())
      if (other != sub && other->isVisible() && (other->pos() - at).manhattanLength() < step / 2) return true;
    return false;
  };
  QPoint at = placed ? fittedInto(sub->geometry(), area).topLeft() : area.topLeft();
  // Each step as far as the area has room on that side: a window as wide as
  // the area steps down only.
  const QPoint last(std::max(area.left(), area.right() + 1 - sub->width()),
                    std::max(area.top(), area.bottom() + 1 - sub->height()));
  for (int i = 0; i < 100 && taken(at); ++i) {
    const QPoint next(std::min(at.x() + step, last.x()), std::min(at.y() + step, last.y()));
    if (next == at) break;
    at = next;
  }
  sub->move(at);
}

int widenWindow(QWidget* inside, int extra) {
  if (!inside || extra <= 0) return 0;
  QWidget* top = inside->window();
  for (QWidget* w = inside; w; w = w->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
      top = sub;
      break;
    }
  if (top->isMaximized() || top->isMinimized()) return 0;
  int room = 0;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(top)) {
    if (!sub->mdiArea()) return 0;
    room = sub->mdiArea()->viewport()->width();
  } else {
    QScreen* s = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
    if (!s) return 0;
    room = s->availableGeometry().width() - (top->frameGeometry().width() - top->width());
  }
  const int width = std::min(top->width() + extra, room);
  if (width <= top->width()) return 0;
  const int grown = width - top->width();
  top->resize(width, top->height());
  if (top->isVisible()) keepInside(top);
  return grown;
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
