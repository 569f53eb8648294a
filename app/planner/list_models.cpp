/*
 * Two table models for the planner's lists. PlannerModel shows a PlannerList whose rows are either
 * day separators or occurrences read through the list's accessors. It offers a checkable mark, a
 * highlight for the row whose key equals currentKey_, and custom roles for kind, amount and
 * separator. TrashModel shows TrashRow values with a mark in column 0. Both replace their data
 * under a model reset and route mark changes through toggleMark, which setData also uses.
 */
#include "app/planner/list_models.h"

#include "app/kit/qt_text.h"
#include "engine/dates.h"
#include "engine/text.h"
#include "platform/encoding.h"

namespace krav::app {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

void PlannerModel::setList(PlannerList list) {
  beginResetModel();
  list_ = std::move(list);
  endResetModel();
}

// Moves the lines out and leaves an empty list inside the reset, so afterwards the model has no
// rows.
Lines PlannerModel::releaseLines() {
  beginResetModel();
  Lines lines = std::move(list_.lines);
  list_ = PlannerList{};
  endResetModel();
  return lines;
}

void PlannerModel::setCurrentKey(const std::string& key) {
  if (key == currentKey_) return;
  currentKey_ = key;
  // Only the highlight role changes, for every row across all five columns. With no rows,
  // index(rowCount() - 1, 4) would be invalid, so nothing is emitted.
  if (!list_.rows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 4), {kHighlightRole});
}

bool PlannerModel::toggleMark(int row) {
  if (row < 0 || row >= rowCount()) return false;
  PlannerRow& r = list_.rows[static_cast<std::size_t>(row)];
  // Separators and rows of kind "5" cannot be marked and return false, just as an out-of-range row
  // does.
  if (r.separator() || list_.kind(r) == "5") return false;
  r.marked = !r.marked;
  emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
  return true;
}

int PlannerModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(list_.rows.size());
}
int PlannerModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant PlannerModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const PlannerRow& r = list_.rows[static_cast<std::size_t>(index.row())];
  const int column = index.column();
  // Answered before the separator branch, so every row reports whether it is a separator.
  if (role == kSeparatorRole) return r.separator();
  if (r.separator()) {
    if ((role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && column <= 1)
      return column == 0 ? FromCp1251(DateToLongText(DateToText(static_cast<double>(r.day)))) : QString();
    return {};
  }
  const std::string_view kind = list_.kind(r);
  switch (role) {
    case kKindRole: return TextToInt(kind);
    // Always false while no key is set, so an empty key highlights no row even when a row's key is
    // empty.
    case kHighlightRole: return !currentKey_.empty() && list_.key(r) == currentKey_;
    case Qt::CheckStateRole:
      if (column != 0 || kind == "5") return {};
      return r.marked ? Qt::Checked : Qt::Unchecked;
    case kAmountRole: return column == 2 ? FromCp1251(list_.fields(r).amount) : QVariant();
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      if (column == 1)
        return FromCp1251(role == Qt::DisplayRole ? RowTime(list_.when(r)) : std::string(list_.when(r)));
      if (column == 2) {
        const OccurrenceFields f = list_.fields(r);
        QString text = FromCp1251(f.description);
        // Only for kind "2" does the accessible text add the amount after the description.
        if (role == Qt::AccessibleTextRole && kind == "2") text += " " + FromCp1251(f.amount);
        return text;
      }
      // Columns 3 and 4 carry data, but flags gives them no item flags.
      if (column == 3) return FromCp1251(list_.fields(r).index);
      if (column == 4) return FromCp1251(list_.fields(r).source);
      return {};
    default: return {};
  }
}

QVariant PlannerModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 1) return U("Дата и время");
  if (section == 2) return U("Описание");
  // Only sections 1 and 2 have titles; all other sections are empty.
  return QString();
}

Qt::ItemFlags PlannerModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.column() >= 3) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const PlannerRow& r = list_.rows[static_cast<std::size_t>(index.row())];
  // Column 0 is checkable on exactly the rows that toggleMark accepts.
  if (index.column() == 0 && !r.separator() && list_.kind(r) != "5") f |= Qt::ItemIsUserCheckable;
  return f;
}

bool PlannerModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0) return false;
  const PlannerRow& r = list_.rows[static_cast<std::size_t>(index.row())];
  if (r.separator()) return false;
  // Setting the state the row already has succeeds with no change and no signal.
  if ((value.toInt() == Qt::Checked) == r.marked) return true;
  // toggleMark may still refuse here, for a row of kind "5".
  return toggleMark(index.row());
}

void TrashModel::setRows(std::vector<TrashRow> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

bool TrashModel::toggleMark(int row) {
  if (row < 0 || row >= rowCount()) return false;
  rows_[static_cast<std::size_t>(row)].marked = !rows_[static_cast<std::size_t>(row)].marked;
  emit dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
  return true;
}

int TrashModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}
int TrashModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant TrashModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const TrashRow& r = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case kKindRole: return r.kind;
    case kSeparatorRole:
    // Trash rows are never separators and never highlighted.
    case kHighlightRole: return false;
    case Qt::CheckStateRole:
      if (index.column() != 0) return {};
      return r.marked ? Qt::Checked : Qt::Unchecked;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      if (index.column() == 1) return FromCp1251(r.deletedAt);
      if (index.column() == 2) return FromCp1251(r.description);
      return {};
    default: return {};
  }
}

QVariant TrashModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 1) return U("Дата и время удаления");
  if (section == 2) return U("Описание");
  return QString();
}

Qt::ItemFlags TrashModel::flags(const QModelIndex& index) const {
  // Columns 3 and above are neither enabled nor selectable.
  if (!index.isValid() || index.column() >= 3) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == 0) f |= Qt::ItemIsUserCheckable;
  return f;
}

bool TrashModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0) return false;
  // As in PlannerModel, asking for the current state returns true at once; otherwise any trash row
  // can be toggled.
  if ((value.toInt() == Qt::Checked) == rows_[static_cast<std::size_t>(index.row())].marked) return true;
  return toggleMark(index.row());
}

}  // namespace krav::app
