#include "app/window/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QFontMetrics>
#include <algorithm>

namespace qm::window {
namespace {

const QColor kAccent(0x1f, 0x5f, 0x9f);

QPixmap Transparent(int width, int height) {
  QPixmap pixmap(width, height);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

constexpr int kSmallestNameSize = 7;

// The room the banner's name takes at `pixels` pixels: the width of its first line (the
// widest) and the height of its lines.
QSize NameSize(QFont font, int pixels, const QString& name, const QRect& room) {
  font.setPixelSize(pixels);
  const QFontMetrics metrics(font);
  return {metrics.horizontalAdvance(name.section(QLatin1Char('\n'), 0, 0)),
          metrics.boundingRect(room, Qt::AlignRight | Qt::AlignVCenter, name).height()};
}

bool Fits(const QSize& size, const QRect& room) {
  return size.width() <= room.width() && size.height() <= room.height();
}

// The largest pixel size, from kSmallestNameSize to `largest`, at which `name` fits in
// `room` (kSmallestNameSize when none does). Each size measured loads a font engine,
// the dearest part of the banner: text grows about in proportion to its size, so the
// search starts at the size the measure at `largest` predicts and moves a step or two.
int LargestFittingSize(const QFont& font, const QRect& room, const QString& name, int largest) {
  const QSize at_largest = NameSize(font, largest, name, room);
  if (Fits(at_largest, room)) return largest;
  const double scale =
      std::min(static_cast<double>(room.width()) / std::max(at_largest.width(), 1),
               static_cast<double>(room.height()) / std::max(at_largest.height(), 1));
  int size = std::clamp(static_cast<int>(largest * scale), kSmallestNameSize, largest);
  while (size > kSmallestNameSize && !Fits(NameSize(font, size, name, room), room)) --size;
  while (size < largest && Fits(NameSize(font, size + 1, name, room), room)) ++size;
  return size;
}

}  // namespace

QPixmap ImageCd(int size) {
  QPixmap pixmap = Transparent(size, size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(1, 1, size - 2, size - 2);
  QConicalGradient shine(disc.center(), 30);
  shine.setColorAt(0.0, QColor(0xe8, 0xe8, 0xf0));
  shine.setColorAt(0.25, QColor(0xb0, 0xd8, 0xf0));
  shine.setColorAt(0.5, QColor(0xf0, 0xe0, 0xb0));
  shine.setColorAt(0.75, QColor(0xc8, 0xb8, 0xe8));
  shine.setColorAt(1.0, QColor(0xe8, 0xe8, 0xf0));
  p.setPen(QPen(QColor(0x70, 0x70, 0x80), 1));
  p.setBrush(shine);
  p.drawEllipse(disc);
  p.setBrush(QColor(0xf4, 0xf4, 0xf4));
  const qreal hub = size * 0.32;
  p.drawEllipse(disc.center(), hub / 2, hub / 2);
  p.setBrush(Qt::transparent);
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.drawEllipse(disc.center(), size * 0.07, size * 0.07);
  return pixmap;
}

QPixmap Banniere(int width, int height) {
  QPixmap pixmap = Transparent(width, height);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient band(0, 0, width, 0);
  band.setColorAt(0.0, QColor(0xff, 0xff, 0xff, 0));
  band.setColorAt(0.35, kAccent.lighter(160));
  band.setColorAt(1.0, kAccent);
  p.fillRect(pixmap.rect(), band);
  p.drawPixmap(width - height + 6, 6, ImageCd(height - 12));
  // The name on two lines, as large as the room beside the disc allows.
  const QRect room(4, 4, width - height - 2, height - 8);
  const QString name = QStringLiteral("Quavermill\nRipper");
  QFont font = p.font();
  font.setBold(true);
  font.setPixelSize(LargestFittingSize(font, room, name, height / 2));
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(room, Qt::AlignRight | Qt::AlignVCenter, name);
  return pixmap;
}

QIcon IconeLecteur() {
  QPixmap drawn = Transparent(16, 16);
  QPainter p(&drawn);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x50, 0x50, 0x58));
  p.setBrush(QColor(0xd8, 0xd8, 0xdc));
  p.drawRoundedRect(QRectF(0.5, 4.5, 15, 8), 1.5, 1.5);
  p.drawLine(QPointF(3, 10), QPointF(13, 10));
  p.setBrush(QColor(0x30, 0xa0, 0x30));
  p.drawEllipse(QPointF(12.5, 7), 1, 1);
  return QIcon::fromTheme(QStringLiteral("drive-optical"), QIcon(drawn));
}

QIcon GlypheEtape(int step) {
  QPixmap pixmap = Transparent(24, 24);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawEllipse(QRectF(1, 1, 22, 22));
  QFont font = p.font();
  font.setPixelSize(14);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Qt::white);
  p.drawText(pixmap.rect(), Qt::AlignCenter, QString::number(step));
  return QIcon(pixmap);
}

}  // namespace qm::window
