/*
 * Shows a MonthGrid as a table of weeks with seven day columns, each cell painted by MonthDelegate
 * from the day the model finds at row * 7 + column. MonthModel also holds room_, the number of
 * occurrence lines a cell can show. MonthView recomputes room_ through fitRoom after every setGrid
 * and resize, and the delegate and the tooltip text both read it back. The view does not handle
 * PageUp, PageDown or activation of a day itself; it passes them to its owner as
 * monthStepRequested and dayOpened.
 */
#include "app/planner/month_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include "app/kit/colours.h"
#include "app/kit/qt_text.h"
#include "app/kit/row_icons.h"

namespace krav::app {
namespace {

constexpr int kPad = 3;

int LineHeight(const QFontMetrics& m) { return m.height(); }

}  // namespace

void MonthModel::setGrid(MonthGrid grid) {
  beginResetModel();
  grid_ = std::move(grid);
  endResetModel();
}

const MonthDay* MonthModel::dayAt(const QModelIndex& index) const {
  if (!index.isValid()) return nullptr;
  // Cells are laid out row by row, so row 2, column 3 is grid_.days[17]; an invalid index or one
  // past the days gives nullptr, which data and paint treat as an empty cell.
  const auto i = static_cast<std::size_t>(index.row() * 7 + index.column());
  return i < grid_.days.size() ? &grid_.days[i] : nullptr;
}

QModelIndex MonthModel::indexOf(DayNumber day) const {
  // The offset from the grid's first day gives the cell: an offset of 10 is row 1, column 3. Days
  // outside the grid give an invalid index, which MonthView::setGrid skips.
  const DayNumber at = day - grid_.firstDay;
  if (at < 0 || at >= static_cast<DayNumber>(grid_.days.size())) return {};
  return index(static_cast<int>(at / 7), static_cast<int>(at % 7));
}

void MonthModel::setRoom(std::size_t lines) {
  // Resizes call this often, and an unchanged value would otherwise repaint every cell.
  if (lines == room_) return;
  room_ = lines;
  // Every cell changes at once, because both the painted lines and the tooltip text depend on
  // room_.
  if (!grid_.days.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 6));
}

int MonthModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.weeks; }
int MonthModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

QVariant MonthModel::data(const QModelIndex& index, int role) const {
  const MonthDay* d = dayAt(index);
  if (!d) return {};
  // Only the day of the month; the delegate reads this back through index.data() to draw the
  // number.
  if (role == Qt::DisplayRole) return QString::number(DayToYmd(d->day).day);
  if (role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) return FromCp1251(DayAccessibleText(*d, room_));
  return {};
}

QVariant MonthModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Vertical headers and other roles give nothing; column 0 asks for weekday 1.
  if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)) return {};
  return FromCp1251(
      WeekdayName(section + 1, role == Qt::DisplayRole ? WeekdayForm::Short : WeekdayForm::Nominative));
}

// The day's number at the top right, its first occurrences below, one a
// line with the kind's picture, and "ещё N" in the last line when they do
// not all fit.
void MonthDelegate::paint(QPainter* g, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = static_cast<const MonthModel*>(index.model());
  const MonthDay* d = model->dayAt(index);
  if (!d) return;
  g->save();
  // Focus and selection get the same highlight fill.
  const bool current = option.state & QStyle::State_HasFocus || option.state & QStyle::State_Selected;
  g->fillRect(option.rect, current      ? QColor(255, 225, 196)
                           : d->inMonth ? QColor(Qt::white)
                                        : colours::kNeighbourDay);
  g->setPen(QPen(QColor(0xC8, 0xD4, 0xE4)));
  g->drawRect(option.rect.adjusted(0, 0, -1, -1));
  const QRect r = option.rect.adjusted(kPad, 1, -kPad, -1);
  QFont bold = option.font;
  bold.setBold(d->today);
  g->setFont(bold);
  g->setPen(d->today ? colours::kCalendarToday : d->inMonth ? QColor(Qt::black) : colours::kShadowGrey);
  const QString number = index.data().toString();
  if (d->today) {
    // The ring around today's number is the text's width plus 6 pixels, right-aligned like the
    // number and one line high.
    const int w = option.fontMetrics.horizontalAdvance(number) + 6;
    const QRect mark(r.right() - w + 1, r.top(), w, LineHeight(option.fontMetrics));
    g->setPen(QPen(colours::kCalendarToday, 1.5));
    g->drawRoundedRect(mark, 3, 3);
  }
  g->drawText(r, Qt::AlignRight | Qt::AlignTop, number);
  g->setFont(option.font);
  g->setPen(QColor(Qt::black));
  const int lh = LineHeight(option.fontMetrics);
  // d->kinds is read with the same index as d->first, so it needs an entry for each line shown.
  const std::size_t shown = std::min(model->room(), d->first.size());
  int y = r.top() + lh;
  for (std::size_t i = 0; i < shown; ++i, y += lh) {
    // The text starts 14 pixels in: a 12-pixel picture, centred on the line, then a 2-pixel gap.
    const QRect line(r.left() + 14, y, r.width() - 14, lh);
    g->drawPixmap(r.left(), y + (lh - 12) / 2, 12, 12, KindPicture(d->kinds[i]));
    g->drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                option.fontMetrics.elidedText(FromCp1251(d->first[i]), Qt::ElideRight, line.width()));
  }
  // count is the day's total, not just the first entries listed. With 5 occurrences and 2 shown,
  // MoreText(3) goes on the line after the last one drawn.
  if (d->count > shown) {
    g->setPen(colours::kBandBlue);
    g->drawText(QRect(r.left(), y, r.width(), lh), Qt::AlignLeft | Qt::AlignVCenter,
                FromCp1251(MoreText(d->count - shown)));
  }
  g->restore();
}

MonthView::MonthView(QWidget* parent) : QTableView(parent), model_(new MonthModel(this)) {
  setObjectName("MonthView");
  setAccessibleName(QString::fromUtf8("Месяц"));
  setModel(model_);
  setItemDelegate(new MonthDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  verticalHeader()->hide();
  // Both headers stretch and the scroll bars are off, so the weeks and days share the viewport
  // exactly; a minimum section of 1 lets them shrink at small sizes.
  verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  verticalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  horizontalHeader()->setMinimumSectionSize(1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Enter or a double click on a cell that holds a day reports that day; empty cells do nothing.
  connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& i) {
    if (const MonthDay* d = model_->dayAt(i)) emit dayOpened(d->day);
  });
}

void MonthView::setGrid(MonthGrid grid, DayNumber current) {
  model_->setGrid(std::move(grid));
  // The new grid may have a different number of weeks, so the room per cell is worked out again.
  fitRoom();
  // The current day is selected only when it lies inside the grid.
  if (const QModelIndex i = model_->indexOf(current); i.isValid()) setCurrentIndex(i);
}

void MonthView::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) {
    // PageUp steps -1 month and PageDown +1. These keys are not passed on, so QTableView does not
    // move the current cell.
    emit monthStepRequested(e->key() == Qt::Key_PageUp ? -1 : 1);
    return;
  }
  QTableView::keyPressEvent(e);
}

void MonthView::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  fitRoom();
}

// The occurrences a cell shows: the lines under the day's number, one kept
// for "ещё N" when a day has more.
void MonthView::fitRoom() {
  // At least 1, so an empty grid does not divide by zero.
  const int weeks = std::max(1, model_->rowCount());
  // For example, a 600-pixel viewport with 5 weeks and 15-pixel lines gives 120 / 15 - 1 = 7 lines
  // under the number. One of those is kept for the "more" line, so room is 6. A small viewport
  // clamps to 0.
  const int lines = viewport()->height() / weeks / LineHeight(fontMetrics()) - 1;
  model_->setRoom(static_cast<std::size_t>(std::max(0, lines - 1)));
}

}  // namespace krav::app
