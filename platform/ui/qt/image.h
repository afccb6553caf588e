#pragma once
// The Qt side of an image control that shows a picture file or pixels: the
// picture fitted to its room as the program asks (its own size times a zoom,
// the whole of it, or the room's width), scroll bars when it does not fit,
// and clicks turned back into points of the picture. The first picture of
// its own size wider than the room widens its window, as far as the frame or
// the screen has room: a page previewed opens whole across.

#include <functional>

#include <QImage>
#include <QScrollArea>

#include "platform/ui/spec.h"

namespace ui {

class ImageView : public QScrollArea {
 public:
  // `button` is key::MouseLeft, MouseRight or MouseDouble; x and y are in
  // the picture's own pixels.
  using ClickHandler = std::function<void(int x, int y, int button)>;

  explicit ImageView(QWidget* parent = nullptr);

  void setPicture(QImage picture);
  void setFit(ImageFit fit, int zoom);
  // Each scroll bar to that percent of its range.
  void scrollTo(int xPercent, int yPercent);
  void scrollBy(int dx, int dy);  // 255ths of each range
  void onClick(ClickHandler h) { click_ = std::move(h); }

  const QImage& picture() const { return picture_; }
  // The picture's size as drawn now.
  QSize drawnSize() const;

  QSize sizeHint() const override;

  // Pixels of a bitmap as a picture (shared, not copied, while the bitmap
  // lives), and a file's picture (null when it cannot be read).
  static QImage fromBitmap(const std::shared_ptr<const Bitmap>& bitmap);
  static QImage fromFile(const std::string& path);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  class Canvas;
  void relayout();
  void widenForPicture();
  void clicked(QPoint at, int button);

  Canvas* canvas_;
  QImage picture_;
  ImageFit fit_ = ImageFit::Natural;
  int zoom_ = 100;
  bool widened_ = false;  // the window has grown for a picture once
  ClickHandler click_;
};

}  // namespace ui
