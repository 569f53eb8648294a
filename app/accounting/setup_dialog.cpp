/*
 * A settings dialog over three lists loaded from the ledger: operations, accounts and currencies.
 * Each list sits on a stacked page with a list view over a SetupListModel, edit fields and add and
 * delete buttons, and a tab bar at the bottom switches the pages. Every change goes to the
 * in-memory lists_ through helper functions, and then the model is reloaded. The income, expense
 * and currency combo boxes are refilled whenever the list they draw from changes. Choosing a row
 * copies it into the edit fields. Nothing is written until done(), which saves the lists once,
 * however the dialog is closed.
 */
#include "app/accounting/setup_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/accounting/setup_model.h"
#include "app/frame/elided_tips.h"
#include "app/kit/colours.h"
#include "app/kit/qt_text.h"
#include "app/kit/row_icons.h"
#include "app/logic/accounting_questions.h"
#include "app/logic/asking.h"
#include "platform/encoding.h"

namespace krav::app {
namespace {

// The literals in this file are UTF-8 and go through U; text from the lists is CP1251 and goes
// through FromCp1251 and ToCp1251.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The title bar of a page.
QLabel* TitleBar(const char* text, QWidget* parent) {
  auto* bar = new QLabel(U(text), parent);
  bar->setStyleSheet("background: " + colours::Css(colours::kBandBlue) +
                     "; color: white; font-weight: bold; padding: 3px;");
  return bar;
}

QTreeView* ListView(const char* name, SetupListModel* model, const QString& accessible, QWidget* parent) {
  auto* view = new QTreeView(parent);
  view->setObjectName(name);
  view->setModel(model);
  // Without root decoration or expansion, the tree view looks like a flat list of rows.
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setAllColumnsShowFocus(true);
  view->setAccessibleName(accessible);
  ShowTipsForCutTexts(view);
  return view;
}

QPushButton* Button(const char* name, const char* caption, QWidget* parent) {
  auto* b = new QPushButton(U(caption), parent);
  b->setObjectName(name);
  b->setAccessibleName(U(caption));
  // In a QDialog, Enter presses an auto-default button; turning that off keeps Enter in an edit
  // field from adding or deleting.
  b->setAutoDefault(false);
  return b;
}

QComboBox* Choice(const char* name, const char* label, QWidget* parent) {
  auto* c = new QComboBox(parent);
  c->setObjectName(name);
  c->setEditable(false);  // pick only
  c->setAccessibleName(U(label));
  return c;
}

QLineEdit* Edit(const char* name, const char* label, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setAccessibleName(U(label));
  return e;
}

void SelectRow(QTreeView* view, int row) {
  // Out-of-range rows are ignored, such as -1 or any row once a list is empty.
  if (row < 0 || row >= view->model()->rowCount()) return;
  view->setCurrentIndex(view->model()->index(row, 0));
}

}  // namespace

TMess3Dlg::TMess3Dlg(const accounting::Ledger& ledger, QWidget* parent) : QDialog(parent), ledger_(ledger) {
  setObjectName("Mess3Dlg");
  setWindowTitle(U("Настройки"));
  AccountingQuestions questions;
  // The lists are read once. If some could not be read, the message is shown but the dialog still
  // opens with what was loaded.
  lists_ = LoadSetupLists(ledger_, questions);
  if (const std::string unreadable = UnreadableMessage(lists_); !unreadable.empty())
    Tell(Ru("Настройки"), unreadable);

  operations_ = new SetupListModel(SetupListModel::Kind::Operations, lists_, this);
  accounts_ = new SetupListModel(SetupListModel::Kind::Accounts, lists_, this);
  currencies_ = new SetupListModel(SetupListModel::Kind::Currencies, lists_, this);
  // Ticks in the currency list come here, and the base currency is recomputed from them.
  currencies_->setCheckHandler([this](std::vector<bool> checked) { applyCurrencyChecks(std::move(checked)); });

  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(U("Бухгалтерские настройки"), this);
  QFont bold = title->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  title->setFont(bold);
  auto* intro =
      new QLabel(U("С помощью диалога настройне счета, которыми Вы будете пользоваться, а также сформируйте "
                   "список используемых Вами валют ..."),
                 this);
  intro->setWordWrap(true);
  layout->addWidget(title);
  layout->addWidget(intro);

  notebook_ = new QStackedWidget(this);
  notebook_->setObjectName("Notebook1");
  // The pages are added in the same order as the tabs below, since the tab index is used directly
  // as the page index.
  notebook_->addWidget(buildOperationsPage());
  notebook_->addWidget(buildAccountsPage());
  notebook_->addWidget(buildCurrenciesPage());
  layout->addWidget(notebook_, 1);

  tabs_ = new QTabBar(this);
  tabs_->setObjectName("TabSet1");
  tabs_->setShape(QTabBar::RoundedSouth);
  for (const char* t : {"Операции", "Счета", "Валюты"}) tabs_->addTab(U(t));
  tabs_->setAccessibleName(U("Страницы"));
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { notebook_->setCurrentIndex(i); });
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(tabs_);
  bottom->addStretch();
  auto* close = Button("SpeedButton4", "Закрыть ", this);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  bottom->addWidget(close);
  layout->addLayout(bottom);

  // The combos are filled only once all pages exist: income_ and expense_ live on the operations
  // page, and currency_ and type_ on the accounts page.
  refreshAccountChoices();
  refreshCurrencyChoices();
  type_->setCurrentIndex(0);
  showPage(0);
  resize(560, 460);
}

TMess3Dlg::~TMess3Dlg() = default;

QWidget* TMess3Dlg::buildOperationsPage() {
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(TitleBar("Бухгалтерская операции", page));
  operationsView_ = ListView("ListView1", operations_, U("Бухгалтерская операции"), page);
  operationsView_->setColumnWidth(0, 150);
  operationsView_->setColumnWidth(1, 100);
  operationsView_->setColumnWidth(2, 100);
  v->addWidget(operationsView_, 1);
  auto* form = new QFormLayout;
  operationNameEdit_ = Edit("edit2", "Название операции", page);
  income_ = Choice("ComboBox20001", "Приход", page);
  expense_ = Choice("ComboBox20002", "Расход", page);
  form->addRow(U("Название операции"), operationNameEdit_);
  form->addRow(U("Приход"), income_);
  form->addRow(U("Расход"), expense_);
  v->addLayout(form);
  auto* buttons = new QHBoxLayout;
  auto* add = Button("SpeedButton3", "Добавить", page);
  auto* del = Button("SpeedButton5", "Удалить", page);
  buttons->addStretch();
  buttons->addWidget(add);
  buttons->addWidget(del);
  v->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, &TMess3Dlg::addOperation);
  connect(del, &QPushButton::clicked, this, &TMess3Dlg::deleteOperation);
  // A click covers choosing the row that is already current; currentRowChanged covers moves made
  // with the keyboard.
  connect(operationsView_, &QTreeView::clicked, this, [this](const QModelIndex& i) { copyOperation(i.row()); });
  connect(operationsView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) { copyOperation(i.row()); });
  return page;
}

QWidget* TMess3Dlg::buildAccountsPage() {
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(TitleBar("Список счетов", page));
  accountsView_ = ListView("ListView2", accounts_, U("Список счетов"), page);
  accountsView_->setColumnWidth(0, 150);
  accountsView_->setColumnWidth(1, 100);
  accountsView_->setColumnWidth(2, 100);
  v->addWidget(accountsView_, 1);
  auto* form = new QFormLayout;
  accountNameEdit_ = Edit("Edit1", "Название счета", page);
  currency_ = Choice("ComboBox20003", "Валюта", page);
  type_ = Choice("ComboBox20004", "Тип счета", page);
  // The account type choices are fixed, and addAccount passes their position in this list on as
  // the type.
  for (const auto& t : AccountTypeChoices()) type_->addItem(FromCp1251(t));
  form->addRow(U("Название счета"), accountNameEdit_);
  form->addRow(U("Валюта"), currency_);
  form->addRow(U("Тип счета"), type_);
  v->addLayout(form);
  auto* buttons = new QHBoxLayout;
  auto* add = Button("SpeedButton1", "Добавить", page);
  auto* del = Button("SpeedButton2", "Удалить", page);
  buttons->addStretch();
  buttons->addWidget(add);
  buttons->addWidget(del);
  v->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, &TMess3Dlg::addAccount);
  connect(del, &QPushButton::clicked, this, &TMess3Dlg::deleteAccount);
  connect(accountsView_, &QTreeView::clicked, this, [this](const QModelIndex& i) { copyAccount(i.row()); });
  connect(accountsView_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) { copyAccount(i.row()); });
  return page;
}

QWidget* TMess3Dlg::buildCurrenciesPage() {
  auto* page = new QWidget(this);
  auto* v = new QVBoxLayout(page);
  v->setContentsMargins(0, 0, 0, 0);
  v->addWidget(TitleBar("Список валют", page));
  currenciesView_ = ListView("ListView3", currencies_, U("Список валют"), page);
  currenciesView_->setHeaderHidden(true);
  v->addWidget(currenciesView_, 1);
  auto* form = new QFormLayout;
  currencyNameEdit_ = Edit("Edit3", "Название валюты", page);
  form->addRow(U("Название валюты"), currencyNameEdit_);
  v->addLayout(form);
  auto* buttons = new QHBoxLayout;
  auto* add = Button("SpeedButton6", "Добавить", page);
  auto* del = Button("SpeedButton7", "Удалить", page);
  buttons->addStretch();
  buttons->addWidget(add);
  buttons->addWidget(del);
  v->addLayout(buttons);
  auto* note =
      new QLabel(U("Сформируйте список валют, которыми Вы пользуетесь и укажите галочкой базовую валюту (в "
                   "этой валюте будет рассчитываться общая сумма Ваших сбережений )."),
                 page);
  note->setWordWrap(true);
  v->addWidget(note);
  connect(add, &QPushButton::clicked, this, &TMess3Dlg::addCurrency);
  connect(del, &QPushButton::clicked, this, &TMess3Dlg::deleteCurrency);
  return page;
}

void TMess3Dlg::showPage(int page) {
  // Setting the tab already switches the stack through currentChanged; setting it directly as well
  // keeps them in step even when the tab index does not change.
  tabs_->setCurrentIndex(page);
  notebook_->setCurrentIndex(page);
}

int TMess3Dlg::page() const { return notebook_->currentIndex(); }

void TMess3Dlg::refreshAccountChoices() {
  const std::vector<std::string> items = AccountChoices(lists_);
  for (QComboBox* box : {income_, expense_}) {
    // The current text is converted to CP1251 so that ChoiceAfterRefill can find it among the new
    // items after clear() wipes the box.
    const std::string remembered = ToCp1251(box->currentText());
    box->clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i == 0) box->addItem(FromCp1251(items[i]));  // "[Нет]", without a picture
      else box->addItem(AccountIcon(), FromCp1251(items[i]));
    }
    box->setCurrentIndex(ChoiceAfterRefill(items, remembered));
  }
}

void TMess3Dlg::refreshCurrencyChoices() {
  const std::string remembered = ToCp1251(currency_->currentText());
  currency_->clear();
  for (const auto& c : lists_.currencies) currency_->addItem(CurrencyIcon(), FromCp1251(c));
  currency_->setCurrentIndex(ChoiceAfterRefill(lists_.currencies, remembered));
}

void TMess3Dlg::report(const SetupError& e) { Tell(e.title, e.text); }

bool TMess3Dlg::confirm(const char* title, const char* text) {
  return AskYesNo(Ru(title), Ru(text)) == Answer::Yes;
}

template <class Rows>
bool TMess3Dlg::deleteCurrent(QTreeView* view, SetupListModel* model, Rows& rows, const char* title,
                              const char* text) {
  // With no current row, the row is -1 and nothing is deleted or asked.
  const int row = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
  if (row < 0 || row >= static_cast<int>(rows.size())) return false;
  // The question is asked only for a valid row; a "no" leaves the list unchanged.
  if (!confirm(title, text)) return false;
  // The row is removed from lists_ directly; the model shows the change only once it is reloaded.
  rows.erase(rows.begin() + row);
  model->reload();
  // The selection moves to the row RowAfterDeletion gives from the old index and the new size;
  // SelectRow ignores a row outside the list.
  SelectRow(view, RowAfterDeletion(row, static_cast<int>(rows.size())));
  return true;
}

void TMess3Dlg::addOperation() {
  // A returned error is reported, and nothing is reloaded or selected.
  if (auto e = AddOperation(lists_, ToCp1251(operationNameEdit_->text()), ToCp1251(income_->currentText()),
                            ToCp1251(expense_->currentText()))) {
    report(*e);
    return;
  }
  operations_->reload();
  // Selects the list's last row after the model is reloaded.
  SelectRow(operationsView_, static_cast<int>(lists_.operations.size()) - 1);
}

void TMess3Dlg::deleteOperation() {
  deleteCurrent(operationsView_, operations_, lists_.operations, "Удаление операции",
                "Вы действительно хотите удалить операцию ?");
}

void TMess3Dlg::addAccount() {
  if (auto e = AddAccount(lists_, ToCp1251(accountNameEdit_->text()), ToCp1251(currency_->currentText()),
                          type_->currentIndex())) {
    report(*e);
    return;
  }
  accounts_->reload();
  SelectRow(accountsView_, static_cast<int>(lists_.accounts.size()) - 1);
  // The income and expense combos draw their items from the accounts, so a new account is refilled
  // into them.
  refreshAccountChoices();
}

void TMess3Dlg::deleteAccount() {
  deleteCurrent(accountsView_, accounts_, lists_.accounts, "Удаление счета",
                "Вы действительно хотите удалить счет ? Удаление этого счета не повлияет на операции, в котором "
                "присутствует этот счет !");
  refreshAccountChoices();  // whatever the answer
}

void TMess3Dlg::addCurrency() {
  if (auto e = AddCurrency(lists_, ToCp1251(currencyNameEdit_->text()))) {
    report(*e);
    return;
  }
  currencies_->reload();
  SelectRow(currenciesView_, static_cast<int>(lists_.currencies.size()) - 1);
  // Refills the currency combo on the accounts page, keeping its current choice where it still
  // exists.
  refreshCurrencyChoices();
}

void TMess3Dlg::deleteCurrency() {
  deleteCurrent(currenciesView_, currencies_, lists_.currencies, "Удаление валюты",
                "Вы действительно хотите удалить валюту ?");
  refreshCurrencyChoices();  // whatever the answer
}

void TMess3Dlg::copyOperation(int row) {
  // Also guards against the -1 row of an invalid index from clicks or selection changes.
  if (row < 0 || row >= static_cast<int>(lists_.operations.size())) return;
  const OperationRow& o = lists_.operations[static_cast<std::size_t>(row)];
  operationNameEdit_->setText(FromCp1251(o.name));
  const std::vector<std::string> items = AccountChoices(lists_);
  // The operation's account names are looked up among the current choices, the same way a refill
  // keeps a choice.
  income_->setCurrentIndex(ChoiceAfterRefill(items, o.incomeName));
  expense_->setCurrentIndex(ChoiceAfterRefill(items, o.expenseName));
}

void TMess3Dlg::copyAccount(int row) {
  if (row < 0 || row >= static_cast<int>(lists_.accounts.size())) return;
  const AccountRow& a = lists_.accounts[static_cast<std::size_t>(row)];
  accountNameEdit_->setText(FromCp1251(a.name));
  // The stored type is turned back into a position among the type choices.
  type_->setCurrentIndex(AccountTypeIndex(a.type));
  currency_->setCurrentIndex(ChoiceAfterRefill(lists_.currencies, a.currency));
}

void TMess3Dlg::applyCurrencyChecks(std::vector<bool> checked) {
  // The base currency comes from the rule, given the current base, the currency list and the new
  // ticks.
  lists_.base = ApplyBaseCurrencyRule(lists_.base, lists_.currencies, checked);
}

void TMess3Dlg::done(int result) {
  // done can be reached more than once, through accept, reject or closing, but the lists are saved
  // only once. A failed save is not tried again.
  if (!saved_) {
    saved_ = true;
    // Unwritable is only the starting value; SaveSetupLists is given the pointer so it can record
    // the reason.
    SetupNotSaved why = SetupNotSaved::Unwritable;
    if (const auto failed = SaveSetupLists(ledger_, lists_, &why))
      Tell(Ru("Настройки"), NotSavedMessage(*failed, why));
  }
  // The dialog closes whatever the result of saving.
  QDialog::done(result);
}

}  // namespace krav::app
