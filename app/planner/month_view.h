// The planner's month view: a grid of the weeks from Monday that hold a
// month, each day with its first occurrences and "ещё N" when there is no
// room for the rest, today marked. Rows share the view's height at any size;
// arrows move the day, PageUp and PageDown the month, Enter or a double
// click opens the day into the list. To a screen reader it is a table whose
// cells name their date and their occurrences.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include "app/logic/month_grid.h"

namespace krav::app {

class MonthModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit MonthModel(QObject* parent) : QAbstractTableModel(parent) {}
  void setGrid(MonthGrid grid);
  const MonthGrid& grid() const { return grid_; }
  const MonthDay* dayAt(const QModelIndex& index) const;
  QModelIndex indexOf(DayNumber day) const;
  // How many occurrences a cell has room for; what a screen reader is told too.
  void setRoom(std::size_t lines);
  std::size_t room() const { return room_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  MonthGrid grid_;
  std::size_t room_ = 3;
};

class MonthDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class MonthView : public QTableView {
  Q_OBJECT
 public:
  explicit MonthView(QWidget* parent);
  MonthModel* monthModel() const { return model_; }
  void setGrid(MonthGrid grid, DayNumber current);

 signals:
  void monthStepRequested(int months);
  void dayOpened(DayNumber day);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void fitRoom();
  MonthModel* model_;
};

}  // namespace krav::app
