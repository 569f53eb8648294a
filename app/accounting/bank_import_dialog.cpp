/*
 * Shows a dialog that reads a bank statement file, lets the person choose the ledger account and,
 * for an unfamiliar CSV, a column mapping, and previews the planned import in a table whose
 * operation column can be edited. openFile loads the bytes up to a size cap and reads them with or
 * without the mapping. useStatement rejects statements that do not add up and selects the
 * remembered account. replan builds a fresh ImportPlan and the operations list. StatementRowsModel
 * keeps raw pointers to the dialog's plan_ and operations_, and replan hands them over again with
 * a model reset after each rebuild. importRows writes the rows, remembers the person's choices and
 * the mapping, checks the result against the bank, plans again and emits imported.
 */
#include "app/accounting/bank_import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "app/kit/qt_text.h"
#include "app/logic/asking.h"
#include "app/logic/bank_import_view.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace krav::app {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A label's text whose amounts never break between their digit groups.
QString Unbroken(const std::string& cp1251) {
  // Only a space with a digit on both sides becomes a no-break space. In "Итого 12 345,00" the
  // space inside the number changes, but the one after the word does not. The loop stops one short
  // of each end, so both neighbours always exist.
  QString text = FromCp1251(cp1251);
  for (int i = 1; i + 1 < text.size(); ++i)
    if (text[i] == u' ' && text[i - 1].isDigit() && text[i + 1].isDigit()) text[i] = QChar(0x00A0);
  return text;
}

// The order of the columns matches the titles in headerData, and kColumns is their count, five.
enum Column { kDate, kAmount, kText, kOperation, kState, kColumns };

// The operation column's editor: a drop-down of the operations that fit the row.
class OperationDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The static cast relies on the delegate being set only on the operation column of a view whose
  // model is a StatementRowsModel.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* box = new QComboBox(parent);
    box->setAccessibleName(U("Операция"));
    box->addItems(static_cast<const StatementRowsModel*>(index.model())->choices(index.row()));
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = static_cast<QComboBox*>(editor);
    // If the current text is not among the items, findText gives -1, and the combo box shows no
    // selection.
    box->setCurrentIndex(box->findText(index.data().toString()));
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
  }
};

}  // namespace

void StatementRowsModel::setPlan(accounting::ImportPlan* plan, const Lines* operations) {
  // The model does not own the plan or the lines. A reset makes the view read every row again,
  // even when the same pointers are passed.
  beginResetModel();
  plan_ = plan;
  operations_ = operations;
  endResetModel();
}

int StatementRowsModel::rowCount(const QModelIndex& parent) const {
  // A child index or a missing plan gives no rows, which keeps the table flat and empty before the
  // first plan.
  return parent.isValid() || !plan_ ? 0 : static_cast<int>(plan_->rows.size());
}
int StatementRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant StatementRowsModel::data(const QModelIndex& index, int role) const {
  if (!plan_ || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole &&
                 role != Qt::TextAlignmentRole))
    return {};
  // Only the amount column is right-aligned; the other columns use the default alignment.
  if (role == Qt::TextAlignmentRole)
    return index.column() == kAmount ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
  const accounting::ImportRow& r = plan_->rows[static_cast<std::size_t>(index.row())];
  const PreviewRow p = PreviewOf(r);
  switch (index.column()) {
    case kDate: return FromCp1251(p.date);
    case kAmount: return FromCp1251(p.amount);
    case kText: return FromCp1251(p.text);
    case kOperation: return FromCp1251(p.operation);
    // The state text depends on keepMatches as well as on the row, so toggling the checkbox
    // changes this column.
    default: return FromCp1251(StateText(r, plan_->keepMatches));
  }
}

QVariant StatementRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kTitles[] = {"Дата", "Сумма", "Текст", "Операция", "Состояние"};
  return section >= 0 && section < kColumns ? U(kTitles[section]) : QVariant();
}

Qt::ItemFlags StatementRowsModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  // Only rows the plan will write can have their operation changed.
  if (index.column() == kOperation && plan_ && plan_->writes(plan_->rows[static_cast<std::size_t>(index.row())]))
    f |= Qt::ItemIsEditable;
  return f;
}

QStringList StatementRowsModel::choices(int row) const {
  QStringList names;
  if (!plan_ || !operations_) return names;
  const accounting::ImportRow& r = plan_->rows[static_cast<std::size_t>(row)];
  // The list holds the operations that fit the plan's account and the sign of the row's amount.
  for (const auto& n : OperationChoices(*operations_, plan_->account, r.row.amount > 0)) names << FromCp1251(n);
  const QString proposed = FromCp1251(accounting::ParseOperationLine(r.operation).name);
  if (!names.contains(proposed)) names.prepend(proposed);  // a default still to be added to the list
  return names;
}

bool StatementRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Edits to any other column or role are refused, as is a call made before a plan is set.
  if (!plan_ || !operations_ || role != Qt::EditRole || index.column() != kOperation) return false;
  accounting::ImportRow& r = plan_->rows[static_cast<std::size_t>(index.row())];
  const std::string op =
      accounting::OperationNamed(*operations_, ToCp1251(value.toString()), plan_->account, r.row.amount > 0);
  // If the chosen name maps to no operation, the edit is refused and the row keeps its operation.
  if (op.empty()) return false;
  r.operation = op;
  emit dataChanged(index, index);
  return true;
}

BankImportDialog::BankImportDialog(const ProgramContext& context, QWidget* parent)
    : QDialog(parent), context_(context), ledger_{context.root, context.user} {
  setObjectName("BankImportDlg");
  setWindowTitle(U("Импорт выписки"));
  resize(720, 480);
  // The controls come first, because say writes to messageLabel_. When the first account is added
  // to the empty box, currentIndexChanged fires, which shows that account's saved mapping and runs
  // replan.
  buildControls();
  Lines accounts;
  // If the accounts file cannot be read, the message is shown, but the dialog still opens with an
  // empty account box.
  if (!LoadLinesForUpdate(ledger_.accountsFile(), accounts))
    say(Ru("Файл ") + ledger_.accountsFile() + Ru(" не читается"));
  for (const auto& a : accounts) accountBox_->addItem(FromCp1251(accounting::ParseAccountReference(a).name));
}

void BankImportDialog::buildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto* fileRow = new QHBoxLayout;
  fileEdit_ = new QLineEdit(this);
  fileEdit_->setObjectName("StatementFile");
  fileEdit_->setReadOnly(true);
  fileEdit_->setAccessibleName(U("Файл выписки"));
  auto* choose = new QPushButton(U("&Выбрать файл…"), this);
  choose->setObjectName("StatementChoose");
  choose->setAutoDefault(false);
  connect(choose, &QPushButton::clicked, this, &BankImportDialog::chooseFile);
  fileRow->addWidget(fileEdit_, 1);
  fileRow->addWidget(choose);
  form->addRow(U("Файл:"), fileRow);
  accountBox_ = new QComboBox(this);
  accountBox_->setObjectName("StatementAccount");
  accountBox_->setAccessibleName(U("Счёт"));
  auto* accountLabel = new QLabel(U("&Счёт:"), this);
  accountLabel->setBuddy(accountBox_);
  form->addRow(accountLabel, accountBox_);
  // showMapping fills in the widgets only; it does not check the mapping box.
  connect(accountBox_, &QComboBox::currentIndexChanged, this, [this] {
    // The mapping kept for the account is offered for its next file.
    if (const auto kept = accounting::SavedCsvMapping(ledger_, ToCp1251(accountBox_->currentText())))
      showMapping(*kept);
    replan();
  });
  layout->addLayout(form);

  model_ = new StatementRowsModel(this);
  previewView_ = new QTableView(this);
  previewView_->setObjectName("StatementRows");
  previewView_->setAccessibleName(U("Операции выписки"));
  previewView_->setModel(model_);
  previewView_->setItemDelegateForColumn(kOperation, new OperationDelegate(previewView_));
  // With every edit trigger on, a single click on an editable operation cell opens its drop-down.
  previewView_->setEditTriggers(QAbstractItemView::AllEditTriggers);
  previewView_->verticalHeader()->hide();
  previewView_->horizontalHeader()->setSectionResizeMode(kText, QHeaderView::Stretch);
  previewView_->horizontalHeader()->setResizeContentsPrecision(
      200);  // a long statement is measured by its first rows
  // A fixed row height keeps a long statement from being measured row by row.
  previewView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  layout->addWidget(previewView_, 1);

  layout->addWidget(buildMappingBox());
  keepMatchesBox_ = new QCheckBox(U("Импортировать и &похожие на введённые вручную"), this);
  keepMatchesBox_->setObjectName("StatementKeepMatches");
  connect(keepMatchesBox_, &QCheckBox::toggled, this, &BankImportDialog::replan);
  layout->addWidget(keepMatchesBox_);
  for (QLabel** label : {&totalsLabel_, &checkLabel_, &messageLabel_}) {
    *label = new QLabel(this);
    (*label)->setWordWrap(true);
    (*label)->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    layout->addWidget(*label);
  }
  totalsLabel_->setObjectName("StatementTotals");
  checkLabel_->setObjectName("StatementCheck");
  messageLabel_->setObjectName("StatementMessage");

  auto* buttons = new QHBoxLayout;
  importButton_ = new QPushButton(U("&Импортировать"), this);
  importButton_->setObjectName("StatementImport");
  importButton_->setEnabled(false);
  // The result is discarded because importRows reports success or failure through the labels
  // itself.
  connect(importButton_, &QPushButton::clicked, this, [this] { (void)importRows(); });
  auto* close = new QPushButton(U("Закрыть"), this);
  close->setObjectName("StatementClose");
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addStretch(1);
  buttons->addWidget(importButton_);
  buttons->addWidget(close);
  layout->addLayout(buttons);
}

// Another bank's CSV: the columns the person names, offered again for the account.
QGroupBox* BankImportDialog::buildMappingBox() {
  mappingBox_ = new QGroupBox(U("&Разметка CSV другого банка"), this);
  mappingBox_->setObjectName("StatementMapping");
  mappingBox_->setAccessibleName(U("Разметка CSV другого банка"));
  mappingBox_->setCheckable(true);
  mappingBox_->setChecked(false);
  auto* grid = new QGridLayout(mappingBox_);
  const auto combo = [&](const char* name, const char* label, QStringList items, int row, int column) {
    auto* box = new QComboBox(mappingBox_);
    box->setObjectName(name);
    box->setAccessibleName(U(label));
    box->addItems(items);
    grid->addWidget(new QLabel(U(label), mappingBox_), row, column);
    grid->addWidget(box, row, column + 1);
    return box;
  };
  // The order of the items is the index mapping used in mapping() and showMapping(). For the
  // separator, index 0 is ';', 1 is ',' and 2 is Tab.
  separatorBox_ = combo("MappingSeparator", "Разделитель", {U(";"), U(","), U("Tab")}, 0, 0);
  encodingBox_ = combo("MappingEncoding", "Кодировка", {U("Windows-1251"), U("UTF-8")}, 0, 2);
  dateOrderBox_ = combo("MappingDateOrder", "Дата", {U("день.месяц"), U("месяц/день")}, 0, 4);
  decimalBox_ = combo("MappingDecimal", "Дробная часть", {U(","), U(".")}, 0, 6);
  // The order of the labels matches the fields arrays in mapping() and showMapping().
  const char* const labels[] = {"Строк заголовка", "Столбец даты",   "Столбец суммы", "Столбец прихода",
                                "Столбец расхода", "Столбец текста", "Столбец номера"};
  for (int i = 0; i < 7; ++i) {
    auto* spin = new QSpinBox(mappingBox_);
    spin->setRange(0, 200);
    spin->setAccessibleName(U(labels[i]));
    spin->setObjectName(QString("MappingColumn%1").arg(i));
    // Four spin boxes fit in each grid row: box i sits at row 1 + i/4 and column (i%4)*2. For
    // example, box 5, the text column, lands at row 2, column 2, with its spin box in column 3.
    // This leaves columns 6 and 7 of row 2 for the read button.
    grid->addWidget(new QLabel(U(labels[i]), mappingBox_), 1 + i / 4, (i % 4) * 2);
    grid->addWidget(spin, 1 + i / 4, (i % 4) * 2 + 1);
    columnSpins_.push_back(spin);
  }
  auto* read = new QPushButton(U("Прочитать по разметке"), mappingBox_);
  read->setObjectName("MappingRead");
  read->setAutoDefault(false);
  connect(read, &QPushButton::clicked, this, [this] { (void)readByMapping(); });
  grid->addWidget(read, 2, 6, 1, 2);
  // Shows the default mapping until an account with a saved one is selected.
  showMapping(accounting::CsvMapping());
  return mappingBox_;
}

accounting::CsvMapping BankImportDialog::mapping() const {
  accounting::CsvMapping m;
  m.separator = separatorBox_->currentIndex() == 1 ? ',' : separatorBox_->currentIndex() == 2 ? '\t' : ';';
  m.utf8 = encodingBox_->currentIndex() == 1;
  m.dateOrder =
      dateOrderBox_->currentIndex() == 1 ? accounting::DateOrder::MonthDay : accounting::DateOrder::DayMonth;
  m.decimalMark = decimalBox_->currentIndex() == 1 ? '.' : ',';
  int* fields[] = {&m.skipLines, &m.date, &m.amount, &m.income, &m.expense, &m.text, &m.id};
  for (std::size_t i = 0; i < columnSpins_.size(); ++i) *fields[i] = columnSpins_[i]->value();
  return m;
}

void BankImportDialog::showMapping(const accounting::CsvMapping& m) {
  separatorBox_->setCurrentIndex(m.separator == ',' ? 1 : m.separator == '\t' ? 2 : 0);
  encodingBox_->setCurrentIndex(m.utf8 ? 1 : 0);
  dateOrderBox_->setCurrentIndex(m.dateOrder == accounting::DateOrder::MonthDay ? 1 : 0);
  decimalBox_->setCurrentIndex(m.decimalMark == '.' ? 1 : 0);
  const int values[] = {m.skipLines, m.date, m.amount, m.income, m.expense, m.text, m.id};
  for (std::size_t i = 0; i < columnSpins_.size(); ++i) columnSpins_[i]->setValue(values[i]);
}

bool BankImportDialog::readByMapping() {
  const accounting::CsvMapping m = mapping();
  // The mapping is checked by turning it into its text form and reading that back. A rejected
  // mapping leaves the current statement and plan as they were.
  if (!accounting::ReadCsvMapping(accounting::CsvMappingText(m))) {
    say(Ru("В разметке нужны столбцы даты, текста и суммы (или прихода и расхода)"));
    return false;
  }
  accounting::StatementOptions options;
  options.format = "csv";
  options.mapping = m;
  // mapped_ makes a later import save this mapping, and keeps a failure message from suggesting
  // the mapping again.
  mapped_ = true;
  return useStatement(accounting::ReadStatement(bytes_, options));
}

void BankImportDialog::say(const std::string& cp1251) { messageLabel_->setText(Unbroken(cp1251)); }

void BankImportDialog::chooseFile() {
  const std::optional<std::string> file = Ask().pickFile({Ru("Выписка банка"), ""});
  if (file) (void)openFile(*file);
}

bool BankImportDialog::openFile(const std::string& path) {
  // The statement is cleared first, so a file that fails to read leaves no old statement to
  // import.
  statement_.reset();
  fileEdit_->setText(QString::fromStdString(path));
  bytes_.clear();
  if (LoadBytesAtMost(Utf8ToCp1251(path), accounting::kMaxStatementBytes, bytes_) != 0) {
    // The cap is shown in whole megabytes by shifting right by 20 bits; for example, 16777216
    // bytes shows as 16.
    say(Ru("Файл не читается или больше ") + std::to_string(accounting::kMaxStatementBytes >> 20) + Ru(" МБ"));
    replan();
    return false;
  }
  mapped_ = false;
  // With the mapping box checked, the file is read only by the mapping, without trying the known
  // formats first.
  if (mappingBox_->isChecked()) return readByMapping();
  return useStatement(accounting::ReadStatement(bytes_));
}

bool BankImportDialog::useStatement(Reading<accounting::Statement> read) {
  statement_.reset();
  const std::string off = read ? accounting::StatementDiscrepancy(*read) : std::string();
  // A statement that was read but whose figures do not add up is refused just like one that could
  // not be read.
  if (!read || !off.empty()) {
    say(read ? Ru("Выписка не сходится: ") + off
             : read.why + (mapped_ ? "" : Ru(". Если это CSV другого банка, задайте разметку его столбцов.")));
    replan();
    return false;
  }
  statement_ = std::move(*read.value);
  const std::string remembered = RememberedAccount(context_.userSettings, statement_->accountNumber);
  // A different index replans through currentIndexChanged. The same index or a missing account
  // emits nothing, so replan is called below in any case.
  if (const int i = accountBox_->findText(FromCp1251(remembered)); i >= 0) accountBox_->setCurrentIndex(i);
  say({});
  replan();
  return true;
}

void BankImportDialog::replan() {
  plan_ = accounting::ImportPlan();
  proposed_.clear();
  operations_.clear();
  std::string why;
  // This chain stops at the first step that fails: no statement, no account, a failed plan or an
  // unreadable operations file. Any failure leaves an empty plan below.
  const bool planned =
      statement_ && accountBox_->currentIndex() >= 0 &&
      accounting::PlanImport(ledger_, *statement_,
                             {ToCp1251(accountBox_->currentText()), keepMatchesBox_->isChecked()}, plan_, why) &&
      LoadLinesForUpdate(ledger_.operationsFile(), operations_);
  if (!planned) plan_ = accounting::ImportPlan();
  // Whatever PlanImport put in why is shown whether or not planning succeeded.
  if (!why.empty()) say(why);
  // proposed_ keeps the operations as planned, so rememberChoices can tell which ones the person
  // changed.
  for (const auto& r : plan_.rows) proposed_.push_back(r.operation);
  model_->setPlan(&plan_, &operations_);
  totalsLabel_->setText(planned ? Unbroken(SummaryText(plan_) + ". " + TotalsText(plan_)) : QString());
  previewView_->resizeColumnsToContents();
  // Resizing to contents resets the text column, so it is set to stretch again.
  previewView_->horizontalHeader()->setSectionResizeMode(kText, QHeaderView::Stretch);
  checkLabel_->clear();
  importButton_->setEnabled(planned && std::any_of(plan_.rows.begin(), plan_.rows.end(),
                                                   [this](const auto& r) { return plan_.writes(r); }));
}

// The operations the person chose instead of the proposed ones become rules
// for the rows' texts, and the account the one for the statement's number.
void BankImportDialog::rememberChoices() {
  // Rows and proposals are compared by index, up to the shorter list. Only rows whose operation
  // changed and whose text is not empty become rules.
  for (std::size_t i = 0; i < plan_.rows.size() && i < proposed_.size(); ++i)
    if (plan_.rows[i].operation != proposed_[i] && !plan_.rows[i].row.text.empty())
      (void)accounting::RememberImportRule(
          ledger_, {plan_.rows[i].row.text, accounting::ParseOperationLine(plan_.rows[i].operation).name});
  if (statement_) (void)RememberAccount(context_.userSettings, statement_->accountNumber, plan_.account.name);
}

bool BankImportDialog::importRows() {
  if (!statement_) return false;
  std::string why;
  // If writing fails, only a message is shown, and nothing is remembered or saved.
  if (!accounting::WriteImport(ledger_, plan_, why)) {
    Tell(Ru("Импорт выписки"), why);
    return false;
  }
  rememberChoices();
  if (mapped_) (void)accounting::SaveCsvMapping(ledger_, plan_.account.name, mapping());
  // The summary, the account and the bank check are all taken before replan, because replan
  // replaces plan_ with one built from the ledger as it is now.
  const std::string summary = SummaryText(plan_);
  accounting::BankCheck check;
  std::string checkWhy;
  const bool checked = accounting::CheckAgainstBank(ledger_, *statement_, plan_.account, check, checkWhy);
  replan();  // the rows written are now the ones that were
  say(Ru("Импортировано: ") + summary + (why.empty() ? "" : ". " + why));
  checkLabel_->setText(Unbroken(checked ? BankCheckText(check) : Ru("Сверка с банком не сделана: ") + checkWhy));
  // The accounting page listens for imported and rebuilds its report.
  emit imported();
  return true;
}

}  // namespace krav::app
