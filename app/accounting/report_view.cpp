/*
 * Builds the accounting report as one scrolling column: a heading with a picture and a link index,
 * then, for each report table, a coloured title strip over a ReportTable backed by a
 * ReportTableModel, with a chart label under the table that has a chart. Building and showing are
 * separate steps. prepare assembles the whole column into next_ while nothing owns it, and
 * showPrepared fills in the chart, moves next_ into shown_ and hands the column to the scroll
 * area, which deletes the previous one. Each table is exactly as tall as its rows and splits its
 * width by the report's percentages. The view watches its tables' focus and key events to keep the
 * current row visible.
 */
#include "app/accounting/report_view.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/frame/elided_tips.h"
#include "app/kit/qt_text.h"
#include "platform/encoding.h"
#include "shell/paths.h"

namespace krav::app {
namespace {

// The report's colours: title strips, header and total rows, data rows.
const QColor kTitleBack(0x00, 0x00, 0xA0);
const QColor kHeaderBack(0xBB, 0xDD, 0xFF);
const QColor kDataBack(0xDD, 0xEE, 0xFF);

// Reads an image through the root's help page path; a file that cannot be read gives a null
// QImage, which the arrow decoration checks for.
QImage Picture(const std::string& root, const char* file) {
  return QImage(QString::fromStdString(FsPath(shell::HelpPage(root, file))));
}

// A label in colours of its own over the column's white.
void Fill(QWidget* w, const QColor& background, const QColor& text) {
  QPalette colours = w->palette();
  colours.setColor(QPalette::Window, background);
  colours.setColor(QPalette::WindowText, text);
  w->setPalette(colours);
  // Without the auto-filled Window role a QLabel paints no background of its own, so the strip
  // would show the column's white.
  w->setBackgroundRole(QPalette::Window);
  w->setAutoFillBackground(true);
}

// Left, and any value the switch does not list, falls through to left alignment, vertically
// centred.
Qt::Alignment AlignmentOf(CellAlign a) {
  switch (a) {
    case CellAlign::Centre: return Qt::AlignCenter;
    case CellAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case CellAlign::Left: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

ReportTableModel::ReportTableModel(ReportTableView table, QImage arrow, QObject* parent)
    : QAbstractTableModel(parent), table_(std::move(table)), arrow_(std::move(arrow)) {}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: only the invalid root index has rows, and a valid parent has none.
  return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
}

int ReportTableModel::columnCount(const QModelIndex& parent) const {
  // The column count comes from the width percentages, not from the cells; a row with fewer cells
  // gives empty data for the missing columns.
  return parent.isValid() ? 0 : static_cast<int>(table_.widths.size());
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const ReportRowView& row = table_.rows[static_cast<std::size_t>(index.row())];
  const std::size_t column = static_cast<std::size_t>(index.column());
  if (column >= row.cells.size()) return {};
  const ReportCellView& cell = row.cells[column];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    // Tooltip and accessible text repeat the display text, converted from CP1251, so text cut off
    // with "…" can still be read in full.
    case Qt::AccessibleTextRole: return FromCp1251(cell.text);
    case Qt::TextAlignmentRole: return QVariant::fromValue(AlignmentOf(cell.align));
    case Qt::BackgroundRole: return row.kind == ReportRowKind::Header ? kHeaderBack : kDataBack;
    case Qt::ForegroundRole: return QColor(Qt::black);
    case Qt::FontRole: {
      // Data rows return no font, so the view's own font applies to them.
      if (row.kind != ReportRowKind::Header) return {};
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    case Qt::DecorationRole: {
      // The arrow goes only in the bottom-right cell; with 5 rows and 4 columns that is cell (4,
      // 3). It appears only when the table sets a direction and the image could be loaded.
      const bool changeFigure = index.row() == rowCount() - 1 && index.column() == columnCount() - 1;
      if (changeFigure && table_.arrow != ReportArrow::None && !arrow_.isNull()) return arrow_;
      return {};
    }
    default: return {};
  }
}

ReportTable::ReportTable(ReportTableModel* model, QWidget* parent) : QTableView(parent), model_(model) {
  setModel(model);
  // addTable creates the model with no parent; reparenting it here makes it die with the view.
  model->setParent(this);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Every row gets the same fixed height, the font height plus 6 pixels. sizeHint depends on this
  // to make the table exactly as tall as its rows.
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  // With both scroll bars off and a fixed vertical size policy, the table never scrolls by itself;
  // the outer column scrolls instead.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setWordWrap(true);  // the headers over two rows wrap; the rest fit or end in "…"
  setTextElideMode(Qt::ElideRight);
  setFrameShape(QFrame::NoFrame);
  // Colours through the palette: a style sheet per table would cost more
  // than the table itself.
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Midlight, Qt::white);  // the grid
  setPalette(colours);
  setAccessibleName(FromCp1251(model->table().title));
  const auto& rows = model->table().rows;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const auto& cells = rows[static_cast<std::size_t>(r)].cells;
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
      const ReportCellView& cell = cells[static_cast<std::size_t>(c)];
      // Only the top-left cell of a span sets it; the cells it covers still exist in the row's
      // vector.
      if (cell.rowSpan > 1 || cell.columnSpan > 1) setSpan(r, c, cell.rowSpan, cell.columnSpan);
    }
  }
  // What each column needs for its widest date or figure, once: the texts
  // of the greatest length are measured, a few of them (digits are as wide
  // as each other). The widest column takes the rest and needs nothing.
  const auto& widths = model->table().widths;
  // The index of the largest percentage; on a tie max_element takes the first one.
  const std::size_t wide =
      static_cast<std::size_t>(std::max_element(widths.begin(), widths.end()) - widths.begin());
  needs_.assign(widths.size(), 0);
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics plainMetrics(font()), boldMetrics(bold);
  for (std::size_t c = 0; c < widths.size(); ++c) {
    if (c == wide) continue;
    std::size_t longest = 0;
    for (const ReportRowView& row : rows) {
      const ReportCellView& cell = row.cells[c];
      // Lengths are counted in bytes of CP1251 text, one byte per character. Spanned cells are
      // skipped because their width is shared across columns or rows.
      if (cell.columnSpan == 1 && cell.rowSpan == 1) longest = std::max(longest, cell.text.size());
    }
    int measured = 0;
    for (const ReportRowView& row : rows) {
      const ReportCellView& cell = row.cells[c];
      // Only texts of the greatest length are measured, at most four of them, with header rows in
      // bold. For lengths 10, 8 and 10, both 10-character texts are measured, and the wider
      // advance plus 12 pixels becomes the column's need.
      if (cell.text.size() != longest || cell.columnSpan > 1 || cell.rowSpan > 1 || longest == 0) continue;
      const QFontMetrics& m = row.kind == ReportRowKind::Header ? boldMetrics : plainMetrics;
      needs_[c] = std::max(needs_[c], m.horizontalAdvance(FromCp1251(cell.text)) + 12);
      if (++measured == 4) break;
    }
  }
  ShowTipsForCutTexts(this);
}

QSize ReportTable::sizeHint() const {
  const int rows = model_->rowCount();
  // For example, 6 rows of 20 pixels give 121 pixels plus twice the frame width, so every row
  // shows with no scrolling.
  const int height = rows * verticalHeader()->defaultSectionSize() + 2 * frameWidth() + 1;
  return {QTableView::sizeHint().width(), height};
}

void ReportTable::resizeEvent(QResizeEvent* e) {
  QTableView::resizeEvent(e);
  // The columns are refitted after each resize, because fitColumns works from the viewport's
  // current width.
  fitColumns();
}

// The columns share the width as the report's percentages say, each at
// least as wide as its widest date or figure; the widest column (the
// description or the name) gives up what the others need and takes the rest.
void ReportTable::fitColumns() {
  const auto& widths = model_->table().widths;
  if (widths.empty()) return;

  int total = 0;
  for (int w : widths) total += w;
  const std::size_t wide =
      static_cast<std::size_t>(std::max_element(widths.begin(), widths.end()) - widths.begin());
  const int room = viewport()->width();
  int used = 0;
  for (std::size_t c = 0; c < widths.size(); ++c) {
    if (c == wide) continue;
    // For example, percentages 50, 20 and 30 with 400 pixels of room give the narrow columns
    // max(80, need) and max(120, need), and the widest gets what is left. Integer division
    // truncates. When the percentages total zero, only the needs count.
    const int w = std::max(total > 0 ? room * widths[c] / total : 0, needs_[c]);
    setColumnWidth(static_cast<int>(c), w);
    used += w;
  }
  // The widest column never goes below 60 pixels, even when the others take up all the room.
  setColumnWidth(static_cast<int>(wide), std::max(60, room - used));
}

ReportView::ReportView(QWidget* parent) : QScrollArea(parent) {
  setObjectName("ReportView");
  setAccessibleName(QString::fromUtf8("Отчет"));
  // A resizable widget makes the column follow the viewport's width, which resizes each table and
  // so refits its columns.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setBackgroundRole(QPalette::Base);
}

void ReportView::showReport(const ReportPageView& page, const QImage& chart, const std::string& root) {
  // The one-step form of prepare followed by showPrepared, for when the files are already written.
  prepare(page, root);
  showPrepared(chart);
}

void ReportView::prepare(const ReportPageView& page, const std::string& root) {
  // A new prepare replaces any earlier unshown one; the unique_ptr deletes that one's column and
  // all its children.
  next_ = std::make_unique<Built>();
  next_->page = page;
  // A new column is built whole before it is shown.
  auto* column = new QWidget;
  next_->column.reset(column);
  column->setAutoFillBackground(true);
  column->setBackgroundRole(QPalette::Base);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 5, 0, 5);
  layout->setSpacing(0);
  layout->addWidget(buildHeading(page, root, column));
  // Both arrow images are read once per page and shared by the tables. A table with no arrow still
  // gets the down image, but data() never shows it.
  const QImage up = Picture(root, "up.bmp"), down = Picture(root, "down.bmp");
  for (const ReportTableView& table : page.tables)
    addTable(table, table.arrow == ReportArrow::Up ? up : down, layout, column);
  layout->addStretch(1);
}

// The heading: the picture beside the period and the index of links.
QWidget* ReportView::buildHeading(const ReportPageView& page, const std::string& root, QWidget* column) {
  auto* heading = new QWidget(column);
  auto* headingRow = new QHBoxLayout(heading);
  headingRow->setContentsMargins(4, 0, 4, 8);
  auto* picture = new QLabel(heading);
  picture->setPixmap(
      QPixmap::fromImage(Picture(root, "buh.jpg").scaled(50, 46, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  picture->setFixedWidth(60);
  headingRow->addWidget(picture);
  auto* texts = new QVBoxLayout;
  auto* title = new QLabel(FromCp1251(page.heading), heading);
  title->setObjectName("ReportHeading");
  QFont big = title->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.15);
  title->setFont(big);
  title->setWordWrap(true);
  texts->addWidget(title);
  QString links;
  for (const ReportIndexLink& link : page.index)
    links += QStringLiteral("<a href=\"#%1\">%2</a><br>")
                 .arg(QString::fromStdString(link.anchor), FromCp1251(link.text).toHtmlEscaped());
  // The label is kept in next_ so that indexLabel returns it once the page is shown.
  QLabel* index = next_->index = new QLabel(links, heading);
  index->setObjectName("ReportIndex");
  index->setAccessibleName(QString::fromUtf8("Содержание отчета"));
  index->setTextFormat(Qt::RichText);
  index->setTextInteractionFlags(Qt::TextBrowserInteraction);
  index->setFocusPolicy(Qt::StrongFocus);
  // A link's href is "#" followed by the anchor; mid(1) strips the "#". goTo searches shown_, so
  // the links only work after showPrepared.
  connect(index, &QLabel::linkActivated, this, [this](const QString& href) { goTo(href.mid(1).toStdString()); });
  texts->addWidget(index);
  headingRow->addLayout(texts, 1);
  return heading;
}

// A table under its title strip, and the chart's place under the one that has it.
void ReportView::addTable(const ReportTableView& table, const QImage& arrow, QVBoxLayout* layout,
                          QWidget* column) {
  QFont bold = font();
  bold.setBold(true);
  auto* strip = new QLabel(FromCp1251(table.title), column);
  strip->setObjectName(QString::fromStdString("Title" + table.anchor));
  Fill(strip, kTitleBack, Qt::white);
  strip->setFont(bold);
  strip->setMargin(2);
  layout->addWidget(strip);
  auto* view = new ReportTable(new ReportTableModel(table, arrow, nullptr), column);
  view->setObjectName(QString::fromStdString("Table" + table.anchor));
  // The view filters each of its tables' events; see eventFilter.
  view->installEventFilter(this);
  layout->addWidget(view);
  // The anchor is paired with the view so that table() and goTo can find it.
  next_->tables.emplace_back(table.anchor, view);
  if (table.chart) {  // the picture comes with showPrepared
    // next_ holds one chart pointer; if more than one table had a chart, the last one built would
    // be kept.
    QLabel* chart = next_->chart = new QLabel(column);
    chart->setObjectName("ReportChart");
    chart->setAccessibleName(QString::fromUtf8("Диаграмма сбережений"));
    chart->setFixedHeight(accounting::kChartHeight);
    chart->setAlignment(Qt::AlignRight);
    Fill(chart, kHeaderBack, Qt::black);
    layout->addWidget(chart);
  }
  layout->addSpacing(12);
}

void ReportView::showPrepared(const QImage& chart) {
  // Nothing happens without a prepared page, for example after dropPrepared or a second call.
  if (!next_) return;
  if (next_->chart) {
    // A null chart hides the label instead of leaving an empty coloured strip.
    if (chart.isNull()) next_->chart->hide();
    else next_->chart->setPixmap(QPixmap::fromImage(chart));
  }
  // From here on, page, index, chart and tables describe what is on screen, so page(), table() and
  // goTo see the new report.
  shown_ = std::move(*next_);
  next_.reset();
  setWidget(shown_.column.release());  // deletes the old column with its tables
  // The column was already released, so this only leaves shown_.column empty, as Built's "until
  // shown" rule says.
  shown_.column.reset();
}

// Deletes the unshown column and its widgets; the shown report is left as it is.
void ReportView::dropPrepared() { next_.reset(); }

ReportTable* ReportView::table(const std::string& anchor) const {
  // A linear search; if two tables share an anchor, the first one wins.
  for (const auto& [name, view] : shown_.tables)
    if (name == anchor) return view;
  return nullptr;
}

bool ReportView::goTo(const std::string& anchor) {
  ReportTable* t = table(anchor);
  if (!t) return false;
  // The title strip above the table comes into view with it.
  verticalScrollBar()->setValue(std::max(0, t->y() - t->fontMetrics().height() - 8));
  // OtherFocusReason marks this focus as goTo's own, so that eventFilter does not scroll a second
  // time.
  t->setFocus(Qt::OtherFocusReason);
  return true;
}

// A table that takes the focus, or whose current row moves, keeps that row in view.
bool ReportView::eventFilter(QObject* watched, QEvent* event) {
  // A key release covers the arrow and page keys that move the current row inside a table.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::KeyRelease) {
    const bool placed =
        event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason;
    auto* t = qobject_cast<ReportTable*>(watched);
    if (t && !placed) {  // goTo places the tables it focuses itself
      const QModelIndex current = t->currentIndex();
      // With no current cell, a 1×1 rectangle at the origin brings the table's top into view
      // instead.
      const QRect cell = current.isValid() ? t->visualRect(current) : QRect(0, 0, 1, 1);
      // Maps into the column widget's coordinates, which ensureVisible works in; the cell's height
      // is used as the vertical margin.
      const QPoint at = t->mapTo(widget(), cell.center());
      ensureVisible(at.x(), at.y(), 0, cell.height());
    }
  }
  // Events are only observed, never consumed.
  return QScrollArea::eventFilter(watched, event);
}

}  // namespace krav::app
