/*
 * Runs the agent's owl as a frameless top-most tool window, painted by PaintOwl and driven by a 40
 * ms frame timer. play() stores an animation, restarts the clock and hands back a request number;
 * stop() clears it only for the latest number, and tick() ends an animation once its duration has
 * passed and starts idle blinks. Where the desktop does not composite, reshape() cuts the window
 * to the current frame's figure. The window is wider than the character by wingRoom_ on each side,
 * and figureGeometry() and moveFigure() convert between the two boxes.
 */
#include "app/agent/agent_window.h"

#include <QBitmap>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "app/agent/owl_painter.h"
#include "app/kit/qt_text.h"
#include "app/kit/screen.h"
#include "platform/encoding.h"

namespace krav::app {

AgentWindow::AgentWindow(const AgentManifest& manifest)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool), manifest_(manifest) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(FromCp1251(manifest.name));
  setAccessibleName(FromCp1251(manifest.name));
  setToolTip(QString::fromUtf8("Двойной щелчок — убрать"));
  // OwlWingRoom gives the pixels the wings reach past each side, so the window grows by twice that
  // in width only, and the margins have no top or bottom.
  const int room = OwlWingRoom(QSizeF(manifest.width, manifest.height));
  wingRoom_ = QMargins(room, 0, room, 0);
  setFixedSize(manifest.width + 2 * room, manifest.height);
  shaped_ = !DesktopComposites();
  frames_.setInterval(40);
  connect(&frames_, &QTimer::timeout, this, &AgentWindow::tick);
  clock_.start();
}

void AgentWindow::showFigure() {
  reshape();
  show();
  frames_.start();
  if (const AgentAnimation* a = manifest_.find("Show")) play(*a);
}

// The character's box: the window without the wings' room.
Box AgentWindow::figureGeometry() const {
  const QRect g = geometry().marginsRemoved(wingRoom_);
  return {g.x(), g.y(), g.width(), g.height()};
}

// The margins are subtracted so that the character's box, not the window, lands at (left, top).
void AgentWindow::moveFigure(int left, int top) { move(left - wingRoom_.left(), top - wingRoom_.top()); }

void AgentWindow::dismiss() {
  if (dismiss_) dismiss_();
}

QRectF AgentWindow::figureBox() const { return QRectF(rect().marginsRemoved(wingRoom_)); }

double AgentWindow::progress() const {
  // Elapsed share of the duration, capped at 1: 150 ms into a 300 ms blink gives 0.5.
  return current_ ? std::min(1.0, static_cast<double>(clock_.elapsed()) / current_->durationMs) : -1;
}

// Where the desktop cannot draw transparent pixels, the window is cut to the
// figure of this frame.
void AgentWindow::reshape() {
  if (!shaped_) return;
  // When idle, a placeholder Blink is drawn at progress -1, which PoseFor turns into the standing
  // pose.
  const QImage frame = still(current_ ? *current_ : AgentAnimation{"", Motion::Blink, 1}, progress());
  // Only pixels above the alpha threshold stay part of the window, so clicks outside the figure
  // fall through to the desktop.
  setMask(QRegion(QBitmap::fromImage(frame.createAlphaMask(Qt::ThresholdAlphaDither))));
}

int AgentWindow::play(const AgentAnimation& animation) {
  current_ = animation;
  clock_.restart();
  frames_.start();
  update();
  // Callers keep the returned number for stop(), so a caller holding an older number cannot stop a
  // newer animation.
  return ++request_;
}

void AgentWindow::stop(int request) {
  if (request != request_ || !current_) return;
  current_.reset();
  clock_.restart();
  update();
}

QString AgentWindow::playing() const { return current_ ? QString::fromStdString(current_->name) : QString(); }

void AgentWindow::tick() {
  // A hidden window stops its timer; showFigure() starts it again.
  if (!isVisible()) {
    frames_.stop();
    return;
  }
  if (current_ && clock_.elapsed() >= current_->durationMs) {
    current_.reset();
    clock_.restart();
    // The next blink comes 3000 to 6999 ms after this animation ends, varied by the request count:
    // request 1 gives 3000 + 977 = 3977 ms.
    nextBlinkMs_ = 3000 + (request_ * 977) % 4000;
  }
  // An idle owl blinks now and then.
  if (!current_ && clock_.elapsed() >= nextBlinkMs_) {
    // The blink has no name, so playing() reports it as empty, and it takes no request number.
    current_ = AgentAnimation{"", Motion::Blink, 300};
    clock_.restart();
  }
  reshape();
  update();
}

QImage AgentWindow::still(const AgentAnimation& animation, double progress) const {
  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  PaintOwl(painter, figureBox(), animation.motion, progress);
  return image;
}

void AgentWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Inside the mask the window is opaque, so the palette colour is laid under the antialiased
  // edges.
  if (shaped_) painter.fillRect(rect(), palette().window());  // behind the smoothed edges
  PaintOwl(painter, figureBox(), current_ ? current_->motion : Motion::Blink, progress());
}

void AgentWindow::mousePressEvent(QMouseEvent* e) {
  // The offset from the window's corner to the cursor, kept constant while dragging.
  if (e->button() == Qt::LeftButton) dragFrom_ = e->globalPosition().toPoint() - pos();
}

void AgentWindow::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) move(e->globalPosition().toPoint() - dragFrom_);
}

void AgentWindow::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) dismiss();
}

void AgentWindow::contextMenuEvent(QContextMenuEvent* e) {
  QMenu menu(this);
  menu.setObjectName("AgentMenu");
  // The menu's only item leads to dismiss(), the same as a double click.
  connect(menu.addAction(QString::fromUtf8("Убрать")), &QAction::triggered, this, &AgentWindow::dismiss);
  menu.exec(e->globalPos());
}

}  // namespace krav::app
