/*
 * Draws the small 16 by 16 pictures used for rows and tools: one per record kind, plus icons for
 * an account, an operation and a currency. Each is painted with antialiasing onto a transparent
 * canvas. Kinds 1 to 5 get a picture; any other kind returns the blank transparent canvas.
 */
#include "app/kit/row_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace krav::app {
namespace {

// Every picture starts from this cleared pixmap, so whatever is not painted stays transparent.
QPixmap Canvas() {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  return pm;
}

}  // namespace

QPixmap KindPicture(int kind) {
  QPixmap pm = Canvas();
  QPainter g(&pm);
  g.setRenderHint(QPainter::Antialiasing);
  switch (kind) {
    case 1:  // a note
      g.setPen(QPen(QColor(0x40, 0x70, 0xC0), 1));
      g.setBrush(QColor(0xF0, 0xF5, 0xFF));
      g.drawRect(QRectF(3.5, 1.5, 9, 13));
      // Three ruled lines at y 5, 8 and 11 inside the page outline.
      for (int y = 5; y <= 11; y += 3) g.drawLine(QPointF(5, y), QPointF(11, y));
      break;
    case 2:  // a coin
      g.setPen(QPen(QColor(0x8A, 0x6A, 0x00), 1));
      g.setBrush(QColor(0xF2, 0xC9, 0x4C));
      g.drawEllipse(QRectF(2, 2, 12, 12));
      break;
    case 3:  // a bell
      g.setPen(QPen(QColor(0x9A, 0x60, 0x00), 1));
      g.setBrush(QColor(0xF0, 0xA8, 0x20));
      // Two curves meet at the top near (8, 2.5) and the path closes along the bottom at y 12,
      // with the clapper circle below it at y 13.5.
      g.drawPath([] {
        QPainterPath p;
        p.moveTo(3, 12);
        p.cubicTo(5, 10, 4, 3, 8, 2.5);
        p.cubicTo(12, 3, 11, 10, 13, 12);
        p.closeSubpath();
        return p;
      }());
      g.drawEllipse(QPointF(8, 13.5), 1.5, 1.5);
      break;
    case 4:  // a start arrow
      g.setPen(Qt::NoPen);
      g.setBrush(QColor(0x90, 0x40, 0xB0));
      g.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
      break;
    case 5:  // a card of the address book
      g.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 1));
      g.setBrush(QColor(0xE8, 0xF5, 0xE9));
      g.drawRoundedRect(QRectF(1.5, 3.5, 13, 9), 1.5, 1.5);
      g.setBrush(QColor(0x2E, 0x7D, 0x32));
      g.drawEllipse(QPointF(5, 7), 1.6, 1.6);
      break;
    // An unknown kind leaves the canvas blank rather than failing.
    default: break;
  }
  return pm;
}

QIcon AccountIcon() {
  QPixmap pm = Canvas();
  QPainter g(&pm);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(0x5A, 0x3A, 0x10), 1));
  g.setBrush(QColor(0xB8, 0x7A, 0x30));
  g.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 2, 2);
  g.setBrush(QColor(0xE0, 0xB0, 0x60));
  // A smaller, lighter tab over the right edge of the body, from x 9.5 to 14.5.
  g.drawRoundedRect(QRectF(9.5, 7.5, 5, 3), 1, 1);
  return QIcon(pm);
}

QIcon OperationIcon() {
  QPixmap pm = Canvas();
  QPainter g(&pm);
  g.setRenderHint(QPainter::Antialiasing);
  // A green line pointing right on top with its head at (13, 5), and a red line pointing left
  // below with its head at (3, 11); round caps soften the 2-pixel strokes.
  g.setPen(QPen(QColor(0x1E, 0x88, 0x3C), 2, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(QPointF(2, 5), QPointF(13, 5));
  g.drawLine(QPointF(13, 5), QPointF(10, 2));
  g.setPen(QPen(QColor(0xC0, 0x28, 0x28), 2, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(QPointF(14, 11), QPointF(3, 11));
  g.drawLine(QPointF(3, 11), QPointF(6, 14));
  return QIcon(pm);
}

QIcon CurrencyIcon() {
  QPixmap pm = Canvas();
  QPainter g(&pm);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(0x8A, 0x6A, 0x00), 1));
  g.setBrush(QColor(0xF2, 0xC9, 0x4C));
  // Same colours as the kind 2 coin, with an inner ring 6 pixels across drawn in a slightly
  // thicker pen.
  g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  g.setPen(QPen(QColor(0x8A, 0x6A, 0x00), 1.4));
  g.drawEllipse(QRectF(5, 5, 6, 6));
  return QIcon(pm);
}

}  // namespace krav::app
