#include "forms/about/ProgramLogo.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <map>

namespace {

constexpr int kLogoWidth = 32;
constexpr int kLogoHeight = 28;
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

const QColor kInk(24, 94, 104);
const QColor kBackPage(176, 216, 216);
const QColor kHeader(42, 138, 150);
const QColor kText(138, 155, 160);
const QColor kGlobe(240, 160, 64);
const QColor kGlobeInk(168, 92, 24);

// Draws the logo in its design units (32 x 28) onto the painter's current transform.
void Draw(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  const QPen ink(kInk, 1.0);
  // The page behind, and the page in front with a folded corner.
  painter.setPen(ink);
  painter.setBrush(kBackPage);
  painter.drawRect(QRectF(8.5, 0.5, 19, 21));
  QPainterPath page;
  page.moveTo(3.5, 4.5);
  page.lineTo(18.5, 4.5);
  page.lineTo(22.5, 8.5);
  page.lineTo(22.5, 26.5);
  page.lineTo(3.5, 26.5);
  page.closeSubpath();
  painter.setBrush(Qt::white);
  painter.drawPath(page);
  painter.drawPolyline(QPolygonF({QPointF(18.5, 4.5), QPointF(18.5, 8.5), QPointF(22.5, 8.5)}));
  // The header and three lines of text.
  painter.setPen(Qt::NoPen);
  painter.setBrush(kHeader);
  painter.drawRect(QRectF(6, 7, 11, 3));
  painter.setPen(QPen(kText, 2.0, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(QPointF(6, 14), QPointF(15, 14));
  painter.drawLine(QPointF(6, 18), QPointF(13, 18));
  painter.drawLine(QPointF(6, 22), QPointF(11, 22));
  // The globe, its equator and one meridian.
  const QPointF centre(23.5, 19.5);
  painter.setPen(QPen(kGlobeInk, 1.0));
  painter.setBrush(kGlobe);
  painter.drawEllipse(centre, 7.5, 7.5);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Qt::white, 1.2));
  painter.drawEllipse(centre, 3.2, 6.6);
  painter.drawLine(QPointF(16.6, 19.5), QPointF(30.4, 19.5));
}

}  // namespace

QImage ProgramLogo() {
  QImage image(kLogoWidth, kLogoHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Draw(painter);
  return image;
}

void DrawProgramIcon(QPainter& painter, int size) {
  const qreal scale = static_cast<qreal>(size) / kLogoWidth;
  painter.translate(0, (size - kLogoHeight * scale) / 2);
  painter.scale(scale, scale);
  Draw(painter);
}

QImage ProgramIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  DrawProgramIcon(painter, size);
  return image;
}

namespace {

// Draws the logo at a size when the platform first asks for it and keeps it: start-up itself
// draws none, and each size is drawn once.
class LogoIconEngine : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    if (side <= 0) return QPixmap();
    auto found = drawn_.find(side);
    if (found == drawn_.end())
      found = drawn_.emplace(side, QPixmap::fromImage(ProgramIconImage(side))).first;
    return found->second;
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (int size : kIconSizes) sizes.append(QSize(size, size));
    return sizes;
  }
  QIconEngine* clone() const override { return new LogoIconEngine(*this); }
  QString key() const override { return QStringLiteral("ProgramLogo"); }

 private:
  std::map<int, QPixmap> drawn_;
};

}  // namespace

QIcon ProgramIcon() { return QIcon(new LogoIconEngine()); }
