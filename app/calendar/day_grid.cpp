/*
 * Paints and handles the pop-up's day grid: a row of weekday names above six weeks of seven days,
 * 42 cells whose days setDays supplies. selected_ indexes days_ from 0 to 41. Moving the mouse
 * moves the selection, a press also emits picked(), and the arrow keys step within the grid while
 * any other key goes on to the pop-up.
 */
#include "app/calendar/day_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/kit/colours.h"
#include "app/kit/qt_text.h"
#include "app/logic/calendar_grid.h"
#include "engine/dates.h"

namespace krav::app {
namespace {
const QColor kFill(0xF0, 0xF8, 0xFF), kFrame(0x88, 0xB0, 0xFF);
}  // namespace

DayGrid::DayGrid(QWidget* parent) : QWidget(parent) {
  setFixedSize(kCalendarColumns * kCalendarCellWidth, kCalendarRows * kCalendarCellHeight);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void DayGrid::setDays(const std::array<DayNumber, 42>& days) {
  days_ = days;
  update();
}

void DayGrid::select(DayNumber day) {
  // A day that is absent leaves the selection unchanged.
  for (int i = 0; i < 42; ++i)
    if (days_[i] == day) selected_ = i;
  update();
}

QRect DayGrid::cellRect(int row, int column) const {
  return QRect(column * kCalendarCellWidth, row * kCalendarCellHeight, kCalendarCellWidth, kCalendarCellHeight);
}

int DayGrid::cellAt(QPoint p) const {
  if (p.x() < 0 || p.y() < 0 || p.x() >= width() || p.y() >= height()) return -1;
  const int row = p.y() / kCalendarCellHeight, column = p.x() / kCalendarCellWidth;
  // Row 0 holds the weekday names; row 2, column 3 gives (2 - 1) * 7 + 3 = 10.
  return row == 0 ? -1 : (row - 1) * 7 + column;
}

void DayGrid::paintEvent(QPaintEvent*) {
  QPainter g(this);
  for (int c = 0; c < 7; ++c) {
    const QRect r = cellRect(0, c);
    g.fillRect(r, kFill);
    g.setPen(kFrame);
    g.drawLine(r.bottomLeft(), r.bottomRight());
    g.setPen(colours::kCalendarToday);
    // Columns are weekdays 1 to 7.
    g.drawText(r, Qt::AlignCenter, FromCp1251(WeekdayName(c + 1, WeekdayForm::Short)));
  }
  for (int i = 0; i < 42; ++i) {
    const int row = 1 + i / 7, column = i % 7;
    const QRect r = cellRect(row, column);
    g.fillRect(r, Qt::white);
    if (i == selected_) {
      g.setPen(kFrame);
      g.setBrush(kFill);
      g.drawRect(r.adjusted(1, 1, -2, -2));
      g.setBrush(Qt::NoBrush);
    }
    const int dayOfMonth = DayToYmd(days_[i]).day;
    // Days outside the shown month, judged by their row and day number, get the neighbour colour.
    g.setPen(IsNeighbourDay(row, dayOfMonth) ? colours::kNeighbourDay : Qt::black);
    // Two digits: day 5 shows as "05".
    g.drawText(r, Qt::AlignCenter, QString::number(dayOfMonth).rightJustified(2, '0'));
  }
}

void DayGrid::mouseMoveEvent(QMouseEvent* e) {
  const int cell = cellAt(e->position().toPoint());
  // Hovering selects without emitting picked().
  if (cell >= 0 && cell != selected_) {
    selected_ = cell;
    update();
  }
}

void DayGrid::mousePressEvent(QMouseEvent* e) {
  const int cell = cellAt(e->position().toPoint());
  if (cell < 0) return;
  selected_ = cell;
  // The selection is set before the signal, so the pop-up's pick() reads the pressed day.
  emit picked();
}

void DayGrid::keyPressEvent(QKeyEvent* e) {
  int next = selected_;
  switch (e->key()) {
    case Qt::Key_Left: next -= 1; break;
    case Qt::Key_Right: next += 1; break;
    case Qt::Key_Up: next -= 7; break;
    case Qt::Key_Down: next += 7; break;
    // The ignored event goes on to the parent pop-up.
    default: e->ignore(); return;  // Enter and Esc go to the pop-up
  }
  // A step off the grid is dropped, while Left from cell 7 wraps to cell 6 at the end of the row
  // above.
  if (next >= 0 && next < 42) selected_ = next;
  update();
}

}  // namespace krav::app
