/*
 * Shows a SearchResult as a flat three-column table. setResult replaces it under a model reset,
 * and each data call formats the requested entry with ShowFound.
 */
#include "app/planner/found_model.h"

#include "app/kit/qt_text.h"
#include "app/kit/row_icons.h"
#include "app/logic/found_list.h"

namespace krav::app {

void FoundModel::setResult(SearchResult result) {
  beginResetModel();
  result_ = std::move(result);
  endResetModel();
}

int FoundModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(result_.entries.size());
}

int FoundModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant FoundModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The row is formatted anew on every call; nothing is cached between roles.
  const FoundRow row = ShowFound(result_.entries[static_cast<std::size_t>(index.row())]);
  const int column = index.column();
  if (role == Qt::DecorationRole && column == 0) return KindPicture(row.kind);
  if (role == Qt::TextAlignmentRole && column == 2) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
  // Display, accessible text and tooltip all give the same text: column 0 the date, column 1 the
  // text, column 2 the amount. The picture appears only in column 0.
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole) return {};
  if (column == 0) return FromCp1251(row.when);
  if (column == 1) return FromCp1251(row.text);
  return FromCp1251(row.amount);
}

QVariant FoundModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  if (section == 0) return QString::fromUtf8("Когда");
  if (section == 1) return QString::fromUtf8("Текст");
  return QString::fromUtf8("Сумма");
}

}  // namespace krav::app
