#include "platform/ui/qt/image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "platform/ui/keys.h"
#include "platform/ui/qt/placement.h"

namespace ui {

// The picture at its drawn size; the scroll area moves it about.
class ImageView::Canvas : public QWidget {
 public:
  explicit Canvas(ImageView& view) : view_(view) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (view_.picture_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, size() != view_.picture_.size());
    p.drawImage(rect(), view_.picture_);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) view_.clicked(e->position().toPoint(), key::MouseLeft);
    else if (e->button() == Qt::RightButton) view_.clicked(e->position().toPoint(), key::MouseRight);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) view_.clicked(e->position().toPoint(), key::MouseDouble);
  }

 private:
  ImageView& view_;
};

ImageView::ImageView(QWidget* parent) : QScrollArea(parent), canvas_(new Canvas(*this)) {
  setWidget(canvas_);
  setWidgetResizable(false);
  setAlignment(Qt::AlignCenter);
  setFrameShape(QFrame::NoFrame);
  // The right button is the picture's own click, not a context menu.
  canvas_->setContextMenuPolicy(Qt::PreventContextMenu);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QImage ImageView::fromBitmap(const std::shared_ptr<const Bitmap>& bitmap) {
  if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0 ||
      bitmap->pixels.size() < size_t(bitmap->width) * size_t(bitmap->height))
    return {};
  // The image keeps the bitmap alive for as long as it uses its pixels.
  auto* keep = new std::shared_ptr<const Bitmap>(bitmap);
  return QImage(
      reinterpret_cast<const uchar*>(bitmap->pixels.data()), bitmap->width, bitmap->height, bitmap->width * 4,
      QImage::Format_ARGB32, [](void* p) { delete static_cast<std::shared_ptr<const Bitmap>*>(p); }, keep);
}

QImage ImageView::fromFile(const std::string& path) { return QImage(QString::fromStdString(path)); }

void ImageView::setPicture(QImage picture) {
  picture_ = std::move(picture);
  relayout();
  canvas_->update();
  widenForPicture();
}

void ImageView::setFit(ImageFit fit, int zoom) {
  fit_ = fit;
  zoom_ = std::max(1, zoom);
  relayout();
  canvas_->update();
  widenForPicture();
}

// The window opened in the size its controls asked (a picture still to come
// asks for little) or was kept: the first picture drawn at its own size gets
// the width it needs, its scroll bar's too when it is taller than the room.
// Only once: the user's zoom or resize later is his to judge.
void ImageView::widenForPicture() {
  if (widened_ || !isVisible() || picture_.isNull()) return;
  widened_ = true;
  if (fit_ != ImageFit::Natural) return;
  const QSize drawn = drawnSize(), room = maximumViewportSize();
  int wanted = drawn.width();
  if (drawn.height() > room.height()) wanted += verticalScrollBar()->sizeHint().width();
  if (wanted > room.width()) widenWindow(this, wanted - room.width());
}

void ImageView::showEvent(QShowEvent* e) {
  QScrollArea::showEvent(e);
  // A picture given with the window's declaration: once the window has
  // the size it shows in.
  QTimer::singleShot(0, this, [this] { widenForPicture(); });
}

QSize ImageView::drawnSize() const {
  if (picture_.isNull()) return {0, 0};
  const QSize natural = picture_.size();
  const QSize room = maximumViewportSize();
  switch (fit_) {
    case ImageFit::Natural: return natural * (zoom_ / 100.0);
    case ImageFit::Whole: return natural.scaled(room.expandedTo({1, 1}), Qt::KeepAspectRatio);
    case ImageFit::Width: {
      int width = std::max(1, room.width());
      int height = int(double(natural.height()) * width / natural.width() + 0.5);
      if (height > room.height()) {
        // The vertical scroll bar takes its width from the room.
        width = std::max(1, width - verticalScrollBar()->sizeHint().width());
        height = int(double(natural.height()) * width / natural.width() + 0.5);
      }
      return {width, height};
    }
  }
  return natural;
}

void ImageView::relayout() {
  QSize drawn = drawnSize();
  if (canvas_->size() != drawn) canvas_->resize(drawn);
}

void ImageView::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  if (fit_ != ImageFit::Natural) relayout();
}

QSize ImageView::sizeHint() const {
  // A picture of its own size asks for that room, within reason; a fitted
  // one takes what the window gives it.
  if (picture_.isNull() || fit_ != ImageFit::Natural) return {320, 240};
  return drawnSize().boundedTo({800, 600}) + QSize(2 * frameWidth(), 2 * frameWidth());
}

void ImageView::scrollTo(int xPercent, int yPercent) {
  // After the picture's new size has reached the scroll bars.
  QTimer::singleShot(0, this, [this, xPercent, yPercent] {
    for (auto [bar, percent] :
         {std::pair{horizontalScrollBar(), xPercent}, std::pair{verticalScrollBar(), yPercent}})
      bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * percent / 100);
  });
}

void ImageView::scrollBy(int dx, int dy) {
  for (auto [bar, by] : {std::pair{horizontalScrollBar(), dx}, std::pair{verticalScrollBar(), dy}})
    if (by) bar->setValue(bar->value() + (bar->maximum() - bar->minimum()) * by / 255);
}

void ImageView::clicked(QPoint at, int button) {
  if (picture_.isNull() || !click_ || canvas_->width() <= 0 || canvas_->height() <= 0) return;
  int x = int(double(at.x()) * picture_.width() / canvas_->width());
  int y = int(double(at.y()) * picture_.height() / canvas_->height());
  x = std::clamp(x, 0, picture_.width() - 1);
  y = std::clamp(y, 0, picture_.height() - 1);
  click_(x, y, button);
}

}  // namespace ui
