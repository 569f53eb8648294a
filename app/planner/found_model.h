// The planner page's search results: a model over the entries found, with
// the kind's picture, the date (or next occurrence) and the text.
#pragma once

#include <QAbstractTableModel>

#include "engine/search.h"

namespace krav::app {

class FoundModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit FoundModel(QObject* parent) : QAbstractTableModel(parent) {}
  void setResult(SearchResult result);
  const SearchResult& result() const { return result_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  SearchResult result_;
};

}  // namespace krav::app
