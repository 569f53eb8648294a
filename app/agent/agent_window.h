// The agent's figure on the desktop: a frameless window that stays on top
// and plays the character's animations. It is translucent where the desktop
// composites and shaped to the figure where it does not, so that no box is
// ever drawn around it; it is wider than the character by the room its
// raised wings take. It can be dragged, and sent away by a double click or
// its menu.
#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/logic/agent_character.h"

namespace krav::app {

class AgentWindow : public QWidget, public AgentView {
  Q_OBJECT
 public:
  explicit AgentWindow(const AgentManifest& manifest);

  bool isShown() const override { return isVisible(); }
  void showFigure() override;
  void hideFigure() override { hide(); }
  Box figureGeometry() const override;
  void moveFigure(int left, int top) override;
  int play(const AgentAnimation& animation) override;
  void stop(int request) override;
  void setDismiss(std::function<void()> dismiss) override { dismiss_ = std::move(dismiss); }
  void dismiss();  // what a double click and the menu's «Убрать» do

  // The animation playing now, empty when idle.
  QString playing() const;
  // Draws the figure at a moment of an animation, for pictures of it.
  QImage still(const AgentAnimation& animation, double progress) const;
  // Shaped to the figure (no compositing desktop) or translucent.
  bool shaped() const { return shaped_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void contextMenuEvent(QContextMenuEvent*) override;

 private:
  void tick();
  QRectF figureBox() const;
  double progress() const;  // of the animation playing; -1 when idle
  void reshape();

  AgentManifest manifest_;
  QTimer frames_;
  QElapsedTimer clock_;
  std::optional<AgentAnimation> current_;
  int request_ = 0;
  qint64 nextBlinkMs_ = 4000;
  QPoint dragFrom_;
  QMargins wingRoom_;  // around the character's box, for the wings and the sign
  bool shaped_ = false;
  std::function<void()> dismiss_;
};

}  // namespace krav::app
