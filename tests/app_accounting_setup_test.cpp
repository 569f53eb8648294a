// The setup dialog's lists without a screen: opening, the checks of every
// add, deletions, the base-currency rule and the writing on close.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "accounting/ledger_files.h"
#include "app/logic/accounting_questions.h"
#include "app/logic/accounting_setup.h"
#include "app/logic/preset_asking.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "support.h"

namespace krav::app {
namespace {

using accounting::Ledger;

// Each test gets its own temporary root and ledger. The scoped member installs the preset asking
// service for the test's lifetime, so questions and messages are recorded rather than shown.
// Member order matters: ledger is built from t, and scope from asked.
class SetupLogic : public ::testing::Test {
 protected:
  test::TempRoot t;
  Ledger ledger{t.root(), t.user()};
  PresetAsking asked;
  ScopedAsking scope{asked};
  AccountingQuestions questions;

  // Queues a Yes before the load, so the first load on an empty ledger takes the example data.
  SetupLists exampleLists() {
    asked.answerNext(Answer::Yes);  // "Да": the example data
    return LoadSetupLists(ledger, questions);
  }
};

// Answering No gives empty operations and accounts, but still one currency, which is also the
// base. After the save, a second load does not ask again: the message count stays at 1.
TEST_F(SetupLogic, AnsweringNoOpensEmptyListsAndClosingEndsTheQuestion) {
  asked.answerNext(Answer::No);  // "Нет"
  SetupLists lists = LoadSetupLists(ledger, questions);
  ASSERT_EQ(asked.messages().size(), 1u);
  EXPECT_EQ(asked.messages()[0].title, Ru("Бухгалтерские операции"));
  EXPECT_TRUE(lists.operations.empty());
  EXPECT_TRUE(lists.accounts.empty());
  EXPECT_EQ(lists.currencies, Lines{Ru("Рубли")});
  EXPECT_EQ(lists.base, Ru("Рубли"));
  EXPECT_EQ(SaveSetupLists(ledger, lists), std::nullopt);
  EXPECT_TRUE(FileExists(ledger.operationsFile()));
  EXPECT_TRUE(t.read(ledger.operationsFile()).empty());
  EXPECT_TRUE(t.read(ledger.accountsFile()).empty());
  (void)LoadSetupLists(ledger, questions);
  EXPECT_EQ(asked.messages().size(), 1u);  // not asked again
}

// The example ledger holds 7 accounts, 6 operations and 2 currencies. An operation side with no
// account reads "[Нет]".
TEST_F(SetupLogic, TheExampleDataOpensWithItsRowsAndBase) {
  const SetupLists lists = exampleLists();
  ASSERT_EQ(lists.accounts.size(), 7u);
  EXPECT_EQ(lists.accounts[0], (AccountRow{Ru("Наличные"), Ru("Рубли"), Ru("Сбережения")}));
  ASSERT_EQ(lists.operations.size(), 6u);
  EXPECT_EQ(lists.operations[1].name, Ru("Положил деньги в банк"));
  EXPECT_EQ(lists.operations[1].incomeName, Ru("Счет в банке А"));
  EXPECT_EQ(lists.operations[1].expenseName, Ru("Наличные"));
  EXPECT_EQ(lists.operations[0].expenseName, Ru("[Нет]"));
  EXPECT_EQ(lists.currencies, (Lines{Ru("Рубли"), Ru("Доллары США")}));
  EXPECT_EQ(lists.base, Ru("Рубли"));
}

// The base comes from Baseval in section Buh of the settings file. A name not among the currency
// rows ("Евро" here) falls back to the first row, while a listed name is kept.
TEST_F(SetupLogic, ABaseCurrencyNamingNoRowFallsBackToTheFirst) {
  (void)exampleLists();
  EXPECT_TRUE(WriteIniString(ledger.settingsFile(), "Buh", "Baseval", Ru("Евро")));
  EXPECT_EQ(LoadSetupLists(ledger, questions).base, Ru("Рубли"));
  EXPECT_TRUE(WriteIniString(ledger.settingsFile(), "Buh", "Baseval", Ru("Доллары США")));
  EXPECT_EQ(LoadSetupLists(ledger, questions).base, Ru("Доллары США"));
}

// The checks run in a fixed order: empty name, then duplicate name compared without case
// ("зАРПЛАТА" matches the example operation), then two real accounts holding different currencies.
// Each failure returns the dialog's title together with the message.
TEST_F(SetupLogic, AddChecksInTheirOrder) {
  SetupLists lists = exampleLists();
  const std::string title = Ru("Добавление операции");
  EXPECT_EQ(AddOperation(lists, "", Ru("[Нет]"), Ru("[Нет]")),
            (SetupError{title, Ru("Вы не указали название операции !")}));
  EXPECT_EQ(AddOperation(lists, Ru("зАРПЛАТА"), Ru("[Нет]"), Ru("[Нет]")),
            (SetupError{title, Ru("Такая операция уже есть !")}));
  EXPECT_EQ(
      AddOperation(lists, Ru("Обмен"), Ru("Наличные"), Ru("Валютный счет в банке Б")),
      (SetupError{title, Ru("Указанные счета содержат средства в разных валютах, такая операция невозможна !")}));
  const std::size_t before = lists.operations.size();
  EXPECT_EQ(AddOperation(lists, Ru("Доход Б"), Ru("Валютный счет в банке Б"), Ru("[Нет]")), std::nullopt);
  ASSERT_EQ(lists.operations.size(), before + 1);
  const OperationRow& added = lists.operations.back();
  // A stored side joins name, currency and type with kSep2. "[Нет]" has an empty currency and the
  // type "Нет", so it reads "[Нет]", kSep2, kSep2, "Нет".
  EXPECT_EQ(added.incomeRef, Ru("Валютный счет в банке Б") + kSep2 + Ru("Доллары США") + kSep2 + Ru("Сбережения"));
  EXPECT_EQ(added.expenseRef, Ru("[Нет]") + kSep2 + kSep2 + Ru("Нет"));
  // Both sides "[Нет]", or the same account on both: allowed.
  EXPECT_EQ(AddOperation(lists, "x", Ru("[Нет]"), Ru("[Нет]")), std::nullopt);
  EXPECT_EQ(AddOperation(lists, "y", Ru("Наличные"), Ru("Наличные")), std::nullopt);

  const std::string accountTitle = Ru("Добавление счета");
  EXPECT_EQ(AddAccount(lists, "", Ru("Рубли"), 0),
            (SetupError{accountTitle, Ru("Вы не указали название счета !")}));
  EXPECT_EQ(AddAccount(lists, Ru("наличные"), Ru("Рубли"), 0),
            (SetupError{accountTitle, Ru("Такой счет уже есть !")}));
  // The last argument picks the account type by index; 2 gives savings, as the added row shows.
  EXPECT_EQ(AddAccount(lists, Ru("Кошелёк"), Ru("Рубли"), 2), std::nullopt);
  EXPECT_EQ(lists.accounts.back(), (AccountRow{Ru("Кошелёк"), Ru("Рубли"), Ru("Сбережения")}));
  // AccountChoices lists "[Нет]" first, then the account names in list order, so the newest
  // account comes last.
  EXPECT_EQ(AccountChoices(lists).front(), Ru("[Нет]"));
  EXPECT_EQ(AccountChoices(lists).back(), Ru("Кошелёк"));

  // Currency errors carry the account page's title, not a currency title of their own.
  EXPECT_EQ(AddCurrency(lists, ""), (SetupError{accountTitle, Ru("Вы не указали название валюты !")}));
  EXPECT_EQ(AddCurrency(lists, Ru("ДОЛЛАРЫ сша")), (SetupError{accountTitle, Ru("Такая валюта уже есть !")}));
  EXPECT_EQ(AddCurrency(lists, Ru("Евро")), std::nullopt);
  EXPECT_EQ(lists.currencies.back(), Ru("Евро"));
}

// kSep1 to kSep4, CR and LF are stripped from names before the checks. So "Ко", kSep1, "т", kSep2,
// CRLF, kSep3, kSep4, "!" becomes "Кот!". A name made only of these characters becomes empty and
// fails the empty-name check.
TEST_F(SetupLogic, NamesCannotCarrySeparatorsOrLineEnds) {
  SetupLists lists = exampleLists();
  const std::string pasted = std::string("Ко") + kSep1 + "т" + kSep2 + "\r\n" + kSep3 + kSep4 + "!";
  EXPECT_EQ(AddAccount(lists, pasted, Ru("Рубли"), 0), std::nullopt);
  EXPECT_EQ(lists.accounts.back().name, "Ко" + std::string("т!"));
  EXPECT_EQ(AddOperation(lists, std::string(1, kSep1) + "\n", Ru("[Нет]"), Ru("[Нет]")),
            (SetupError{Ru("Добавление операции"), Ru("Вы не указали название операции !")}));
  EXPECT_EQ(AddCurrency(lists, Ru("Лиры") + kSep3), std::nullopt);
  EXPECT_EQ(lists.currencies.back(), Ru("Лиры"));
  ASSERT_EQ(SaveSetupLists(ledger, lists), std::nullopt);
  // Every saved accounts line holds exactly two kSep2, that is three fields, so no pasted
  // separator splits a row.
  for (const auto& line : t.read(ledger.accountsFile())) EXPECT_EQ(std::count(line.begin(), line.end(), kSep2), 2);
}

// After a deletion the row before becomes current. Traced: (3,5) gives 2, the top row stays 0,
// (4,4) gives 3, and an empty list gives -1. ChoiceAfterRefill finds the old choice's index in the
// refilled list, or 0 if it is gone. The turnover type maps to index 1, and an unknown type to 0.
TEST(SetupRows, TheRowAfterADeletion) {
  EXPECT_EQ(RowAfterDeletion(3, 5), 2);
  EXPECT_EQ(RowAfterDeletion(0, 4), 0);
  EXPECT_EQ(RowAfterDeletion(4, 4), 3);
  EXPECT_EQ(RowAfterDeletion(0, 0), -1);
  EXPECT_EQ(ChoiceAfterRefill({"a", "b"}, "b"), 1);
  EXPECT_EQ(ChoiceAfterRefill({"a", "b"}, "gone"), 0);
  EXPECT_EQ(AccountTypeIndex(accounting::TurnoverBalanceType()), 1);
  EXPECT_EQ(AccountTypeIndex("?"), 0);
}

// The rule returns the new base and rewrites the boxes. With base R and R and D ticked, D becomes
// the base and only D stays ticked. With base D and nothing ticked, D is kept and ticked again. A
// base with no row, X, stays in force and nothing is ticked.
TEST(SetupRows, TheBaseCurrencyRule) {
  const Lines names{"R", "D", "E"};
  std::vector<bool> checked{true, true, false};  // "D" ticked while "R" is the base
  EXPECT_EQ(ApplyBaseCurrencyRule("R", names, checked), "D");
  EXPECT_EQ(checked, (std::vector<bool>{false, true, false}));
  checked = {false, false, false};  // the base's own box cleared: undone
  EXPECT_EQ(ApplyBaseCurrencyRule("D", names, checked), "D");
  EXPECT_EQ(checked, (std::vector<bool>{false, true, false}));
  checked = {false, false, false};  // the base's row was deleted: it stays in force
  EXPECT_EQ(ApplyBaseCurrencyRule("X", names, checked), "X");
  EXPECT_EQ(checked, (std::vector<bool>{false, false, false}));
}

// Deleting an account leaves the operations that reference it untouched. The save writes
// operations, accounts, currencies and Baseval, and a reload gives equal lists.
TEST_F(SetupLogic, ClosingWritesTheThreeFilesAndTheBase) {
  SetupLists lists = exampleLists();
  lists.accounts.erase(lists.accounts.begin() + 2);  // "Долги"; operations keep their references
  ASSERT_EQ(AddCurrency(lists, Ru("Евро")), std::nullopt);
  lists.base = Ru("Евро");
  ASSERT_EQ(SaveSetupLists(ledger, lists), std::nullopt);
  EXPECT_EQ(t.read(ledger.accountsFile()).size(), 6u);
  EXPECT_EQ(t.read(ledger.currenciesFile()).back(), Ru("Евро"));
  EXPECT_EQ(ReadIniString(ledger.settingsFile(), "Buh", "Baseval", ""), Ru("Евро"));
  const SetupLists again = LoadSetupLists(ledger, questions);
  EXPECT_EQ(again.operations, lists.operations);
  EXPECT_EQ(again.accounts, lists.accounts);
  EXPECT_EQ(again.base, Ru("Евро"));

  // A file that cannot be written is named; the others stay whole.
  RemoveFile(ledger.operationsFile());
  // A directory at the operations path makes that write fail. The result names the path, and the
  // accounts file keeps its 6 lines.
  ForceDir(ledger.operationsFile());
  EXPECT_EQ(SaveSetupLists(ledger, lists), ledger.operationsFile());
  EXPECT_EQ(t.read(ledger.accountsFile()).size(), 6u);
}

// Another program changed a list while the dialog was open: what it wrote
// is kept, a list changed here too is not written over it, and a dialog
// closed without a change (Escape) writes nothing.
TEST_F(SetupLogic, AListChangedOnDiskMeanwhileIsNotWrittenOver) {
  // The save compares each list with what is on disk. Since nothing was changed in the dialog, it
  // writes nothing, and the line added by the other program survives.
  SetupLists lists = exampleLists();
  Lines theirs = t.read(ledger.accountsFile());
  theirs.push_back(accounting::AccountReference({Ru("Их счёт"), Ru("Рубли"), accounting::SavingsType()}));
  t.write(ledger.accountsFile(), theirs);
  EXPECT_EQ(SaveSetupLists(ledger, lists), std::nullopt);  // nothing changed here
  EXPECT_EQ(t.read(ledger.accountsFile()), theirs);

  ASSERT_EQ(AddAccount(lists, Ru("Мой счёт"), Ru("Рубли"), 2), std::nullopt);
  ASSERT_EQ(AddCurrency(lists, Ru("Евро")), std::nullopt);
  const Lines currencies = t.read(ledger.currenciesFile());
  // Starts at Unwritable so the test can see the save overwrite it.
  SetupNotSaved why = SetupNotSaved::Unwritable;
  // The accounts changed both here and on disk, so the save returns the accounts path with
  // ChangedMeanwhile. It also leaves the changed currencies unwritten.
  EXPECT_EQ(SaveSetupLists(ledger, lists, &why), ledger.accountsFile());
  EXPECT_EQ(why, SetupNotSaved::ChangedMeanwhile);
  EXPECT_EQ(t.read(ledger.accountsFile()), theirs);
  EXPECT_EQ(t.read(ledger.currenciesFile()), currencies);  // all or none
  EXPECT_NE(NotSavedMessage(ledger.accountsFile(), why).find(Ru("другая программа")), std::string::npos);

  // Opened again, the dialog shows both and saves.
  SetupLists again = LoadSetupLists(ledger, questions);
  // A fresh load sees the other program's account; adding ours again then saves one line more than
  // theirs.
  ASSERT_EQ(AddAccount(again, Ru("Мой счёт"), Ru("Рубли"), 2), std::nullopt);
  EXPECT_EQ(SaveSetupLists(ledger, again), std::nullopt);
  EXPECT_EQ(t.read(ledger.accountsFile()).size(), theirs.size() + 1);
}

// A list that could not be read is shown empty, named, and never written:
// the old code saved the empty list over it on every close.
TEST(Unreadable, TheSetupDialogNeverWritesAListItCouldNotRead) {
  // Skipped as root, since root can read a file whose mode is 0.
  KRAV_SKIP_AS_ROOT();
  test::TempRoot t;
  Ledger ledger{t.root(), t.user()};
  PresetAsking asked;
  ScopedAsking scope{asked};
  AccountingQuestions questions;
  asked.answerNext(Answer::Yes);
  (void)LoadSetupLists(ledger, questions);
  const Lines accounts = t.read(ledger.accountsFile());
  ASSERT_FALSE(accounts.empty());
  ::chmod(FsPath(ledger.accountsFile()).c_str(), 0);
  // With mode 0 the accounts file cannot be read. The load records its path in unreadable and
  // shows the accounts list empty.
  SetupLists lists = LoadSetupLists(ledger, questions);
  EXPECT_EQ(lists.unreadable, std::vector<std::string>{ledger.accountsFile()});
  EXPECT_NE(UnreadableMessage(lists).find(ledger.accountsFile()), std::string::npos);
  EXPECT_TRUE(lists.accounts.empty());
  // Another list changed here is saved; the unreadable one is left alone.
  ASSERT_EQ(AddCurrency(lists, Ru("Евро")), std::nullopt);
  // Only the currencies changed, so the save succeeds without touching the accounts file.
  EXPECT_EQ(SaveSetupLists(ledger, lists), std::nullopt);
  // A change to the list that could not be read is refused whole.
  ASSERT_EQ(AddAccount(lists, Ru("Новый"), Ru("Рубли"), 0), std::nullopt);
  SetupNotSaved why = SetupNotSaved::Unwritable;
  // Changing the unreadable list makes the save refuse with Unreadable.
  EXPECT_EQ(SaveSetupLists(ledger, lists, &why), ledger.accountsFile());
  EXPECT_EQ(why, SetupNotSaved::Unreadable);
  ::chmod(FsPath(ledger.accountsFile()).c_str(), 0644);
  // After the mode is restored, the accounts file matches its old content and the currencies still
  // end with "Евро".
  EXPECT_EQ(t.read(ledger.accountsFile()), accounts);
  EXPECT_EQ(t.read(ledger.currenciesFile()).back(), Ru("Евро"));
}

}  // namespace
}  // namespace krav::app
