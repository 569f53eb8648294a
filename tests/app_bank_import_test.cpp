// The statement import dialog: a statement opened, the account remembered
// for its number, a row's operation changed in the preview and kept as a
// rule, «Импортировать» writing once, the check against the bank shown.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "accounting/bank_import.h"
#include "app/accounting/bank_import_dialog.h"
#include "app/logic/bank_import_view.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "qt_support.h"
#include "support.h"

namespace krav::app {
namespace {

using accounting::Account;
using accounting::AccountReference;
using accounting::OperationLine;

// Each test gets a fresh temporary root with a small ledger: two savings accounts, one turnover
// account, one currency and one operation, «Аренда», built from the rent and bank references.
class BankImportUi : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Qt application must exist before any dialog is built in the tests.
    test::TestApp();
    const Account cash{Ru("Наличные"), Ru("Рубли"), accounting::SavingsType()};
    const Account bank{Ru("Расчётный"), Ru("Рубли"), accounting::SavingsType()};
    const Account rent{Ru("Аренда"), Ru("Рубли"), accounting::TurnoverType()};
    t.write(ledger.accountsFile(), {AccountReference(cash), AccountReference(bank), AccountReference(rent)});
    t.write(ledger.currenciesFile(), {Ru("Рубли")});
    t.write(ledger.operationsFile(),
            {OperationLine({Ru("Аренда"), AccountReference(rent), AccountReference(bank)})});
    // The settings file names t.user() as the active user before ForRoot reads the root, so the
    // context is built for the same user whose ledger files were just written.
    EXPECT_TRUE(WriteIniString(t.root() + "krav2000.ini", "Users", "Active", t.user()));
    context = ProgramContext::ForRoot(t.root());
  }
  // Statement samples are read from the source tree, not from the temporary root.
  std::string fixture(const char* name) { return std::string(KRAV_SOURCE_DIR) + "/tests/data/statements/" + name; }
  test::TempRoot t;
  // Declared after t, so it is built from a root and user that already exist; moving it above t
  // would read them uninitialised.
  accounting::Ledger ledger{t.root(), t.user()};
  ProgramContext context;
};

TEST_F(BankImportUi, AStatementIsPreviewedImportedOnceAndItsChoicesRemembered) {
  BankImportDialog d(context, nullptr);
  // The account is chosen before the file is opened, so the rows are previewed against
  // «Расчётный».
  d.accountBox()->setCurrentIndex(d.accountBox()->findText(QString::fromUtf8("Расчётный")));
  ASSERT_TRUE(d.openFile(fixture("1c-windows.txt")));
  QTableView* view = d.preview();
  ASSERT_EQ(view->model()->rowCount(), 2);
  EXPECT_EQ(view->model()->index(0, 4).data().toString(), QString::fromUtf8("новая"));
  EXPECT_EQ(view->model()->index(1, 3).data().toString(), QString::fromUtf8("Прочие расходы"));
  // The rent goes to «Аренда», chosen in the row's drop-down.
  ASSERT_TRUE(view->model()->setData(view->model()->index(1, 3), QString::fromUtf8("Аренда"), Qt::EditRole));
  // Row 0 brings money in, so an operation that takes money out is refused and the row keeps its
  // previous operation.
  EXPECT_FALSE(view->model()->setData(view->model()->index(0, 3), QString::fromUtf8("Аренда"), Qt::EditRole))
      << "money in cannot go to an operation that takes it out";
  d.resize(760, 420);
  d.show();
  test::SaveScreenshot(d.grab().toImage(), "bank-import-preview");
  // Both rows go to the journal of the statement's day, two lines in all.
  ASSERT_TRUE(d.importRows());
  EXPECT_EQ(t.read(ledger.journalFile("01.03.2026")).size(), 2u);
  // «расходится» is the wording BankCheckText uses when the statement's balance and the ledger's
  // differ.
  EXPECT_NE(d.findChild<QLabel*>("StatementCheck")->text().indexOf(QString::fromUtf8("расходится")), -1);
  // Both rows are now Imported and the import button is disabled, so a second import cannot write
  // the rows again.
  EXPECT_EQ(d.plan().count(accounting::RowState::Imported), 2);  // a second press adds nothing
  EXPECT_FALSE(d.findChild<QPushButton*>("StatementImport")->isEnabled());
  test::SaveScreenshot(d.grab().toImage(), "bank-import-done");

  // The choice became a rule, and the account is offered for this number again.
  std::vector<accounting::ImportRule> rules;
  ASSERT_TRUE(accounting::LoadImportRules(ledger, rules));
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].operation, Ru("Аренда"));
  // The account chosen for this statement's account number is stored in the user settings under
  // that number.
  EXPECT_EQ(RememberedAccount(context.userSettings, "40702810900000000002"), Ru("Расчётный"));
  BankImportDialog again(context, nullptr);
  // No account is chosen here: the dialog selects «Расчётный» on its own from the remembered
  // number.
  ASSERT_TRUE(again.openFile(fixture("1c-windows.txt")));
  EXPECT_EQ(again.accountBox()->currentText(), QString::fromUtf8("Расчётный"));
}

TEST_F(BankImportUi, AFileThatIsNoStatementSaysWhyAndOffersNothing) {
  BankImportDialog d(context, nullptr);
  const std::string file = t.root() + "notes.txt";
  ASSERT_TRUE(SaveBytes(file, "just some words\n"));
  EXPECT_FALSE(d.openFile(file));
  EXPECT_FALSE(d.findChild<QLabel*>("StatementMessage")->text().isEmpty());
  EXPECT_EQ(d.preview()->model()->rowCount(), 0);
  EXPECT_FALSE(d.findChild<QPushButton*>("StatementImport")->isEnabled());
  // Every control that can take focus and is not a label needs an accessible name; buttons and
  // check boxes are skipped because their caption serves as the name.
  for (QWidget* w : d.findChildren<QWidget*>()) {
    const bool control = w->focusPolicy() != Qt::NoFocus && qobject_cast<QLabel*>(w) == nullptr;
    const bool captioned = qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w);
    if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()))
      continue;  // the editor inside a spin box or a combo box: the box has the name
    if (!control || captioned) continue;
    EXPECT_FALSE(w->accessibleName().isEmpty())
        << w->metaObject()->className() << " " << w->objectName().toStdString();
  }
}

TEST_F(BankImportUi, AnotherBanksCsvIsReadThroughAMappingKeptForTheAccount) {
  BankImportDialog d(context, nullptr);
  d.accountBox()->setCurrentIndex(d.accountBox()->findText(QString::fromUtf8("Наличные")));
  // Without a mapping this CSV is refused, and the message points to «разметку».
  EXPECT_FALSE(d.openFile(fixture("other.csv")));
  EXPECT_NE(d.findChild<QLabel*>("StatementMessage")->text().indexOf(QString::fromUtf8("разметку")), -1);
  // The text is dereferenced without a check, so the test relies on ReadCsvMapping parsing it.
  accounting::CsvMapping m = *accounting::ReadCsvMapping(";|cp1251|2|1|3|0|0|2|4|dmy|.");
  // The mapping group is switched on before the mapping is filled in; then mapping() must give
  // back exactly what showMapping() put in.
  d.findChild<QGroupBox*>("StatementMapping")->setChecked(true);
  d.showMapping(m);
  EXPECT_EQ(d.mapping(), m);
  ASSERT_TRUE(d.readByMapping());
  ASSERT_EQ(d.preview()->model()->rowCount(), 2);
  // The second row's description is read whole, semicolon included.
  EXPECT_EQ(d.preview()->model()->index(1, 2).data().toString(), QString::fromUtf8("Возврат; частичный"));
  d.resize(760, 520);
  d.show();
  test::SaveScreenshot(d.grab().toImage(), "bank-import-mapping");
  ASSERT_TRUE(d.importRows());
  // The next dialog offers the same mapping for the account.
  BankImportDialog again(context, nullptr);
  again.accountBox()->setCurrentIndex(again.accountBox()->findText(QString::fromUtf8("Наличные")));
  EXPECT_EQ(again.mapping(), m);
}

// Amounts are in hundredths: 150000 is shown as "1 500.00". Only the New row counts toward the
// totals at first; the MaybeEntered -5000 adds "50.00" of spending only once keepMatches is set.
// The Imported and Skipped rows never count.
TEST(BankImportView, TextsOfTheStatesTotalsAndCheck) {
  accounting::ImportPlan plan;
  plan.rows.push_back({{1, 150000, "a", "", "", 0}, accounting::RowState::New, "", "", "", ""});
  plan.rows.push_back({{1, -5000, "b", "", "", 0}, accounting::RowState::MaybeEntered, "", "", "", ""});
  plan.rows.push_back({{1, -7000, "c", "", "", 0}, accounting::RowState::Imported, "", "", "", ""});
  plan.rows.push_back({{1, -900, "d", "", "", 0}, accounting::RowState::Skipped, "", "", "", Ru("не проведена")});
  EXPECT_EQ(SummaryText(plan), Ru("новых 1, уже было 1, возможно, уже введены 1, пропущено 1"));
  EXPECT_EQ(StateText(plan.rows[3], false), Ru("пропущена: не проведена"));
  EXPECT_EQ(TotalsText(plan), Ru("Будет импортировано: приход 1 500.00, расход 0.00"));
  plan.keepMatches = true;
  EXPECT_EQ(TotalsText(plan), Ru("Будет импортировано: приход 1 500.00, расход 50.00"));
  accounting::BankCheck check;
  // A check with no stated balance gives an empty text.
  EXPECT_EQ(BankCheckText(check), "");
  check.stated = true;
  check.bank = 100000;
  check.ours = 90000;
  // The difference is ours minus bank: 90000 - 100000 = -10000, shown as "-100.00".
  EXPECT_EQ(BankCheckText(check), Ru("Остаток по выписке 1 000.00, в учёте 900.00: расходится на -100.00"));
  check.firstDisagreement = *ReadDay("05.03.2026");
  EXPECT_EQ(BankCheckText(check),
            Ru("Остаток по выписке 1 000.00, в учёте 900.00: расходится на -100.00, впервые на конец 05.03.2026"));
}

}  // namespace
}  // namespace krav::app
