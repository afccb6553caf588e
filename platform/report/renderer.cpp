#include "platform/report/renderer.h"

#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/report/font.h"

namespace report {
namespace {

QPen penFor(const Item& it) {
  QPen pen(qtColor(it.color));
  if (it.lineWidth > 0) {
    pen.setWidthF(it.lineWidth);
  } else {
    pen.setWidth(0);  // cosmetic: one device dot wherever it is drawn
    pen.setCosmetic(true);
  }
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

QRectF rectOf(const Rect& r) { return QRectF(r.x, r.y, r.width, r.height); }

// The page's fonts made once and set only when a text's font differs from
// the last one's: a font set anew is looked up anew by every text drawn.
class PageFonts {
 public:
  PageFonts(QPainter& p, const Page& page) : p_(p), page_(page), fonts_(page.fonts.size()) {}
  void use(const Item& text) {
    if (text.font == current_) return;
    std::optional<QFont>& f = fonts_[size_t(text.font)];
    if (!f) f = qtFont(page_.fontOf(text));
    p_.setFont(*f);
    current_ = text.font;
  }

 private:
  QPainter& p_;
  const Page& page_;
  std::vector<std::optional<QFont>> fonts_;
  int current_ = -1;
};

void drawText(QPainter& p, const Page& page, const Item& it, PageFonts& fonts) {
  const Font& f = page.fontOf(it);
  fonts.use(it);
  p.setPen(qtColor(f.color));
  // A text wider than its control is cut at the control's edges, as printed
  // forms expect; the rest is drawn without a clip.
  bool clip = it.box.width > 0 && (it.textX < it.box.x || it.textX + it.textWidth > it.box.right());
  if (clip) {
    p.save();
    p.setClipRect(QRectF(it.box.x, it.box.y - it.box.height, it.box.width, it.box.height * 3),
                  Qt::IntersectClip);
  }
  p.drawText(QPointF(it.textX, it.baseline), QString::fromStdString(it.text));
  if (clip) p.restore();
}

void drawImage(QPainter& p, const Item& it) {
  QImageReader reader(QString::fromStdString(it.text));
  QImage img = reader.read();
  if (img.isNull()) return;
  p.drawImage(rectOf(it.box), img);
}

void drawCheck(QPainter& p, const Item& it) {
  QPen pen(qtColor(it.color));
  pen.setWidthF(std::max(10.0, it.box.width / 12.0));
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  QRectF r = rectOf(it.box);
  p.drawRect(r);
  if (it.checked) {
    QRectF in = r.adjusted(r.width() / 5, r.height() / 5, -r.width() / 5, -r.height() / 5);
    p.drawLine(in.topLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomLeft());
  }
}

}  // namespace

void useMils(QPainter& p) {
  QPaintDevice* d = p.device();
  p.scale(d->logicalDpiX() / kMilsPerInch, d->logicalDpiY() / kMilsPerInch);
}

void drawPage(QPainter& p, const Page& page) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  PageFonts fonts(p, page);
  for (const Item& it : page.items) {
    switch (it.kind) {
      case ItemKind::Text: drawText(p, page, it, fonts); break;
      case ItemKind::Line:
        p.setPen(penFor(it));
        p.drawLine(QPointF(it.box.x, it.box.y), QPointF(it.box.right(), it.box.bottom()));
        break;
      case ItemKind::Box:
        p.setPen(penFor(it));
        p.setBrush(it.fill == kNoColor ? QBrush(Qt::NoBrush) : QBrush(qtColor(it.fill)));
        p.drawRect(rectOf(it.box));
        break;
      case ItemKind::Ellipse:
        p.setPen(penFor(it));
        p.setBrush(it.fill == kNoColor ? QBrush(Qt::NoBrush) : QBrush(qtColor(it.fill)));
        p.drawEllipse(rectOf(it.box));
        break;
      case ItemKind::Image: drawImage(p, it); break;
      case ItemKind::Check: drawCheck(p, it); break;
    }
  }
  p.restore();
}

QImage renderPage(const Page& page, double dpi) {
  QImage img(std::max(1, int(std::lround(page.width * dpi / kMilsPerInch))),
             std::max(1, int(std::lround(page.height * dpi / kMilsPerInch))), QImage::Format_RGB32);
  img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
  img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
  img.fill(Qt::white);
  QPainter p(&img);
  p.scale(dpi / kMilsPerInch, dpi / kMilsPerInch);
  drawPage(p, page);
  p.end();
  return img;
}

bool savePng(const Page& page, const std::string& path, double dpi, std::string* error) {
  QImage img = renderPage(page, dpi);
  if (!img.save(QString::fromStdString(path), "PNG")) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace report
