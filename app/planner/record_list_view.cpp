/*
 * Draws and drives the record grids of the planner and the trash. RecordListView sets up a table
 * of fixed 18-pixel rows with single-row selection and no editing, and hands every cell to
 * RecordListDelegate. It turns presses, double clicks and keys into markRequested, openRequested
 * and deleteRequested, and its listeners act on them. The delegate paints from the model's
 * separator, highlight, kind and amount roles and its check state.
 */
#include "app/planner/record_list_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/frame/elided_tips.h"
#include "app/kit/colours.h"
#include "app/kit/row_icons.h"
#include "app/planner/list_models.h"

namespace krav::app {
namespace {

const QColor kSeparatorBack(213, 234, 255);
const QColor kCurrentBack(255, 225, 196);
const QColor kHeaderBack(147, 190, 226);

// Red, green and blue each times 0.9: a selected cell.
QColor Darker(const QColor& c) {
  // qRound is applied per channel: the current-row background (255, 225, 196) becomes (230, 203,
  // 176), since 229.5 and 202.5 round up.
  return QColor(qRound(c.red() * 0.9), qRound(c.green() * 0.9), qRound(c.blue() * 0.9));
}

}  // namespace

QPixmap CheckBoxPicture(bool marked) {
  QPixmap pm(14, 14);
  pm.fill(Qt::transparent);
  QPainter g(&pm);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(colours::kBandBlue, 1));
  g.setBrush(Qt::white);
  // The 1.5 offset with a 1-pixel pen puts the square's edges on pixel centres, so the antialiased
  // outline stays sharp within the 14-pixel picture.
  g.drawRect(QRectF(1.5, 1.5, 11, 11));
  if (marked) {
    g.setPen(QPen(QColor(0x1E, 0x88, 0x3C), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    g.drawPolyline(QPolygonF({QPointF(4, 7), QPointF(6.5, 10), QPointF(11, 4)}));
  }
  return pm;
}

void RecordListDelegate::paint(QPainter* g, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const bool separator = index.data(kSeparatorRole).toBool();
  QColor back = separator                             ? kSeparatorBack
                : index.data(kHighlightRole).toBool() ? kCurrentBack
                                                      : QColor(Qt::white);
  if (option.state & QStyle::State_Selected) back = Darker(back);
  const QRect r = option.rect;
  g->save();
  g->fillRect(r, back);
  g->setPen(option.palette.color(QPalette::WindowText));
  QFont font = option.font;
  // A separator row paints its text only in column 0, in bold, and its other cells stay plain
  // background. This early return has to restore the painter, just as the end of the method does.
  if (separator) {
    if (index.column() == 0) {
      font.setBold(true);
      g->setFont(font);
      g->drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    }
    g->restore();
    return;
  }
  g->setFont(font);
  const int kind = index.data(kKindRole).toInt();
  switch (index.column()) {
    case 0: {
      const QVariant check = index.data(Qt::CheckStateRole);
      if (check.isValid()) {
        const bool marked = check.toInt() == Qt::Checked;
        // Cells whose model gives no check state stay empty, and a marked box is drawn one pixel
        // lower than an unmarked one.
        g->drawPixmap(r.left() + 3, r.top() + (marked ? 1 : 0) + 1, CheckBoxPicture(marked));
      }
      break;
    }
    case 1:
      g->drawPixmap(r.left() + 3, r.top() + 1, KindPicture(kind));
      g->drawText(QRect(r.left() + 25, r.top(), r.width() - 25, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                  index.data().toString());
      break;
    case 2: {
      const QString amount = index.data(kAmountRole).toString();
      g->drawText(r.adjusted(1, 0, -5, 0), Qt::AlignRight | Qt::AlignVCenter, amount);
      // The description gets the room the right-aligned amount leaves. For a 300-pixel cell and an
      // amount 40 pixels wide, room is 300 - 6 - 48 = 246 and the text is elided to that; with no
      // amount it gets 294.
      const int room = r.width() - 6 - (amount.isEmpty() ? 0 : g->fontMetrics().horizontalAdvance(amount) + 8);
      g->drawText(QRect(r.left() + 1, r.top(), room, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                  g->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, room));
      break;
    }
    default: break;
  }
  (void)trash_;
  g->restore();
}

RecordListView::RecordListView(bool trash, QWidget* parent) : QTableView(parent) {
  setItemDelegate(new RecordListDelegate(trash, this));
  setShowGrid(false);
  setFrameShape(QFrame::NoFrame);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setWordWrap(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows are chosen with the arrows; Tab leaves the list for the next control.
  setTabKeyNavigation(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(18);
  verticalHeader()->setDefaultSectionSize(18);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->setSectionResizeMode(trash ? QHeaderView::Fixed : QHeaderView::Interactive);
  horizontalHeader()->setStyleSheet("QHeaderView::section { background: " + colours::Css(kHeaderBack) +
                                    "; color: " + colours::Css(colours::kBandBlue) +
                                    "; font-weight: bold; border: none; border-right: 1px solid white; }");
  ShowTipsForCutTexts(this);
}

void RecordListView::fitColumns() {
  if (!model()) return;
  const int w = viewport()->width();
  // For a 520-pixel viewport, column 1 gets qRound(500 * 30 / 100.0) = 150 and column 2 gets 520 -
  // 150 - 20 = 350. Because this runs on every resize, widths the user dragged are reset.
  const int first = qRound((w - 20) * 30 / 100.0);
  setColumnWidth(0, 20);
  setColumnWidth(1, first);
  setColumnWidth(2, std::max(0, w - first - 20));
  for (int c = 3; c < model()->columnCount(); ++c) setColumnHidden(c, true);
}

void RecordListView::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  fitColumns();
}

void RecordListView::mousePressEvent(QMouseEvent* e) {
  // The base handler runs first so the pressed row becomes current. A press in column 0 then asks
  // for a mark, and the listener does the marking.
  QTableView::mousePressEvent(e);
  const QModelIndex i = indexAt(e->position().toPoint());
  if (i.isValid() && i.column() == 0) emit markRequested(i.row());
}

void RecordListView::mouseDoubleClickEvent(QMouseEvent* e) {
  // The base handler isn't called, so a double click in any column only emits openRequested.
  const QModelIndex i = indexAt(e->position().toPoint());
  if (i.isValid()) emit openRequested(i.row());
}

void RecordListView::keyPressEvent(QKeyEvent* e) {
  // The row is -1 when there is no current index. Space, Return and Enter are then swallowed with
  // no signal, while Delete is emitted whatever the current row.
  const int row = currentIndex().isValid() ? currentIndex().row() : -1;
  switch (e->key()) {
    case Qt::Key_Space:
      if (row >= 0) emit markRequested(row);
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (row >= 0) emit openRequested(row);
      return;
    case Qt::Key_Delete: emit deleteRequested(); return;
    default: QTableView::keyPressEvent(e);
  }
}

}  // namespace krav::app
