// «Импорт выписки…»: a bank statement chosen, the account it goes to, a
// preview of its rows with the operation proposed for each (a drop-down)
// and their state, the totals and the check against the bank; «Импортировать»
// writes the new rows to the journal.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <optional>

#include "accounting/bank_import.h"
#include "app/logic/program_context.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace krav::app {

// The preview rows over the plan; the operation column is edited with the
// operations that fit a row's direction.
class StatementRowsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit StatementRowsModel(QObject* parent) : QAbstractTableModel(parent) {}
  void setPlan(accounting::ImportPlan* plan, const Lines* operations);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  // The operation names a row may take.
  QStringList choices(int row) const;

 private:
  accounting::ImportPlan* plan_ = nullptr;
  const Lines* operations_ = nullptr;
};

class BankImportDialog : public QDialog {
  Q_OBJECT
 public:
  BankImportDialog(const ProgramContext& context, QWidget* parent);
  // Reads a statement (UTF-8 path); false, said in the dialog, when it cannot be read.
  bool openFile(const std::string& path);
  // «Импортировать»: true when rows were written.
  bool importRows();
  const accounting::ImportPlan& plan() const { return plan_; }
  // The mapping of another bank's CSV as its fields show it, and showing one.
  accounting::CsvMapping mapping() const;
  void showMapping(const accounting::CsvMapping& m);
  // «Прочитать по разметке»: the chosen file read through the mapping.
  bool readByMapping();
  QTableView* preview() const { return previewView_; }
  QComboBox* accountBox() const { return accountBox_; }

 signals:
  void imported();

 private:
  void buildControls();
  QGroupBox* buildMappingBox();
  bool useStatement(Reading<accounting::Statement> read);
  void chooseFile();
  void replan();
  void say(const std::string& cp1251);
  void rememberChoices();

  ProgramContext context_;
  accounting::Ledger ledger_;
  std::optional<accounting::Statement> statement_;
  accounting::ImportPlan plan_;
  std::vector<std::string> proposed_;  // the operation first proposed for each row
  std::string bytes_;                  // the chosen file's
  bool mapped_ = false;                // the statement was read through the mapping
  Lines operations_;
  StatementRowsModel* model_ = nullptr;
  QLineEdit* fileEdit_ = nullptr;
  QComboBox* accountBox_ = nullptr;
  QTableView* previewView_ = nullptr;
  QCheckBox* keepMatchesBox_ = nullptr;
  QLabel* totalsLabel_ = nullptr;
  QLabel* checkLabel_ = nullptr;
  QLabel* messageLabel_ = nullptr;
  QPushButton* importButton_ = nullptr;
  QGroupBox* mappingBox_ = nullptr;
  QComboBox* separatorBox_ = nullptr;
  QComboBox* encodingBox_ = nullptr;
  QComboBox* dateOrderBox_ = nullptr;
  QComboBox* decimalBox_ = nullptr;
  std::vector<QSpinBox*> columnSpins_;  // header lines, date, amount, income, expense, text, id
};

}  // namespace krav::app
