/*
 * Draws the owl in its own units, with the origin between the feet and the head at negative y.
 * PoseFor turns a motion and its progress into a Pose, and PaintOwl moves, scales and turns the
 * painter before drawing body, head, face and sign in that order, so later parts cover earlier
 * ones. Unit fits the 100 by 160 unit figure into the area, and OwlWingRoom uses the same unit.
 */
#include "app/agent/owl_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace krav::app {
namespace {

const QColor kFeathers(0x8B, 0x5A, 0x2B), kBelly(0xE8, 0xC9, 0x96), kDark(0x3B, 0x25, 0x12);
const QColor kBeak(0xF2, 0x9B, 0x1D), kEye(0xFF, 0xFF, 0xF4), kPupil(0x1B, 0x1B, 0x2F);

// Cubic ease-out on a clamped t: Ease(0.5) = 1 - 0.125 = 0.875.
double Ease(double t) { return 1 - std::pow(1 - std::clamp(t, 0.0, 1.0), 3); }

// The default values are the idle standing pose.
struct Pose {
  double scale = 1, lift = 0, tilt = 0;  // whole figure
  double leftWing = 0, rightWing = 0;    // degrees, raised outwards
  double lid = 0;                        // 0 open .. 1 closed
  double eyeSize = 1;
  QPointF look{0, 0};  // pupils, in eye radii
  QString bubble;      // a sign above the head
  double bubbleAlpha = 0;
};

Pose PoseFor(Motion m, double t) {
  Pose p;
  // Negative progress means no motion, so the idle pose is returned.
  if (t < 0) return p;
  // Three full swings over the whole animation.
  const double wave = std::sin(t * 2 * M_PI * 3);
  switch (m) {
    // The figure is full size near t = 0.83, with a sine overshoot of up to 0.08 in the middle
    // that falls back to zero at t = 1.
    case Motion::Appear: p.scale = Ease(t * 1.2) + 0.08 * std::sin(std::clamp(t, 0.0, 1.0) * M_PI); break;
    case Motion::Wave: p.rightWing = 55 + 25 * wave; break;
    case Motion::Nod: p.tilt = 8 * std::sin(t * 2 * M_PI * 2); break;
    // The lid is shut at t = 0.5 and open once t is more than 1/6 away from it: t = 0.4 gives 0.4.
    case Motion::Blink: p.lid = std::max(0.0, 1 - std::abs(t - 0.5) * 6); break;
    // The absolute sine over one cycle gives two hops, each 14 units high.
    case Motion::Hop: p.lift = 14 * std::abs(std::sin(t * 2 * M_PI)); break;
    case Motion::Think:
      p.look = {-0.35, -0.4};
      p.bubble = "?";
      p.bubbleAlpha = std::min(1.0, t * 4);
      p.leftWing = 20;
      break;
    case Motion::Surprise:
      p.eyeSize = 1 + 0.25 * std::min(1.0, t * 5);
      p.bubble = "!";
      p.bubbleAlpha = std::min(1.0, t * 5);
      // A single jump in the first third; after t = 1/3 the sine of pi keeps the lift at zero.
      p.lift = 6 * std::max(0.0, std::sin(std::min(1.0, t * 3) * M_PI));
      break;
    case Motion::Explain:
      p.leftWing = 60 + 10 * wave;
      p.look = {0.35 * std::sin(t * 2 * M_PI * 2), 0};
      break;
    case Motion::Sleep:
      p.lid = 1;
      p.bubble = "z";
      // The "z" fades in and back out over the animation.
      p.bubbleAlpha = std::sin(t * M_PI);
      break;
  }
  return p;
}

// The wing hangs down from its shoulder at (x, y) and turns about it; the opposite sign for each
// side raises both outwards.
void Wing(QPainter& g, double x, double y, double w, double h, double raise, bool left) {
  g.save();
  g.translate(x, y);
  g.rotate(left ? raise : -raise);
  g.setBrush(kDark);
  g.drawEllipse(QRectF(-w / 2, 0, w, h));
  g.restore();
}

// Body, belly, wings and feet; the origin is between the feet.
void Body(QPainter& g, const Pose& p) {
  // The wings come first so the body covers their roots, and they rest at 12 degrees plus the
  // pose's raise.
  Wing(g, -34, -70, 20, 46, 12 + p.leftWing, true);
  Wing(g, 34, -70, 20, 46, 12 + p.rightWing, false);
  g.setBrush(kFeathers);
  g.drawEllipse(QRectF(-38, -92, 76, 90));
  g.setBrush(kBelly);
  g.drawEllipse(QRectF(-24, -56, 48, 52));
  g.setPen(QPen(kFeathers.darker(130), 1.6));
  // Three rows of three small feather arcs, with every other row shifted 5 units; Qt angles are in
  // sixteenths of a degree.
  for (int row = 0; row < 3; ++row)
    for (int i = -1; i <= 1; ++i)
      g.drawArc(QRectF(i * 11 - 5 + (row % 2) * 5, -46 + row * 12, 10, 8), 200 * 16, 140 * 16);
  g.setPen(Qt::NoPen);
  g.setBrush(kBeak);
  // The two feet, in the beak's colour.
  for (int side : {-1, 1}) g.drawEllipse(QRectF(side * 12 - 7, -6, 14, 7));
}

// Head with ear tufts.
void Head(QPainter& g) {
  QPainterPath tufts;
  tufts.moveTo(-34, -104);
  tufts.lineTo(-22, -132);
  tufts.lineTo(-10, -108);
  tufts.moveTo(34, -104);
  tufts.lineTo(22, -132);
  tufts.lineTo(10, -108);
  g.setBrush(kDark);
  g.drawPath(tufts);
  g.setBrush(kFeathers);
  // The head covers the bases of the tufts and the top of the body.
  g.drawEllipse(QRectF(-40, -124, 80, 62));
}

// Eyes with their lids, and the beak.
void Face(QPainter& g, const Pose& p) {
  for (int side : {-1, 1}) {
    const QPointF c(side * 17, -96);
    const double r = 13 * p.eyeSize;
    g.setBrush(kBelly);
    // A belly-coloured ring 4 units wider surrounds each eye.
    g.drawEllipse(c, r + 4, r + 4);
    g.setBrush(kEye);
    g.drawEllipse(c, r, r);
    g.setBrush(kPupil);
    // Pupils move by `look`, measured in eye radii, so they scale with eyeSize.
    g.drawEllipse(c + QPointF(p.look.x() * r, p.look.y() * r), r * 0.45, r * 0.45);
    g.setBrush(Qt::white);
    g.drawEllipse(c + QPointF(p.look.x() * r - r * 0.15, p.look.y() * r - r * 0.2), r * 0.13, r * 0.13);
    // Any lid shows the upper half; above 0.5 the lower half is added too, so a blink passes
    // through half-closed to closed.
    if (p.lid > 0) {
      g.setBrush(kFeathers);
      g.drawChord(QRectF(c.x() - r - 1, c.y() - r - 1, 2 * r + 2, 2 * r + 2), 0, 180 * 16);
      if (p.lid > 0.5) g.drawChord(QRectF(c.x() - r - 1, c.y() - r - 1, 2 * r + 2, 2 * r + 2), 180 * 16, 180 * 16);
      g.setPen(QPen(kDark, 2));
      g.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
      g.setPen(Qt::NoPen);
    }
  }
  QPainterPath beak;
  beak.moveTo(-6, -88);
  beak.lineTo(6, -88);
  beak.lineTo(0, -74);
  beak.closeSubpath();
  g.setBrush(kBeak);
  g.drawPath(beak);
}

// The sign above the head ("?", "!"), fading with the pose.
void Sign(QPainter& g, const Pose& p) {
  // An empty or fully faded sign draws nothing.
  if (p.bubble.isEmpty() || p.bubbleAlpha <= 0) return;
  QColor ink = kPupil;
  ink.setAlphaF(std::clamp(p.bubbleAlpha, 0.0, 1.0));
  QFont font = g.font();
  font.setBold(true);
  font.setPixelSize(26);
  g.setFont(font);
  g.setPen(ink);
  g.drawText(QRectF(24, -150, 30, 30), Qt::AlignCenter, p.bubble);
}

// One unit of the figure, which is 100 units wide and 160 high with its sign.
double Unit(const QSizeF& area) { return std::min(area.width() / 100.0, area.height() / 160.0); }

}  // namespace

// For a 100 by 160 area, the unit is 1 and the room is 88 - 50 = 38 pixels per side, rounded up
// and never negative.
int OwlWingRoom(const QSizeF& area) {
  // A wing raised outwards reaches 86 units from the middle, and its edge is smoothed.
  return static_cast<int>(std::ceil(std::max(0.0, 88 * Unit(area) - area.width() / 2)));
}

void PaintOwl(QPainter& g, const QRectF& area, Motion motion, double progress) {
  const Pose p = PoseFor(motion, progress);
  const double u = Unit(area.size());
  g.save();
  g.setRenderHint(QPainter::Antialiasing);
  // The feet are placed 4 units above the bottom, raised by the lift; y grows downwards, hence the
  // minus.
  g.translate(area.center().x(), area.bottom() - 4 * u - p.lift * u);
  // Scaling comes after the move, so Appear grows the owl about its feet.
  g.scale(p.scale * u, p.scale * u);
  g.rotate(p.tilt);
  g.setPen(Qt::NoPen);
  Body(g, p);
  Head(g);
  Face(g, p);
  Sign(g, p);
  g.restore();
}

}  // namespace krav::app
