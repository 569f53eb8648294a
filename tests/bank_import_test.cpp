// Bank statements: every format's fixture read as the bank means it, the
// refusals, and the import's rules against duplicates, typed operations
// and the bank's balance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "accounting/balances.h"
#include "accounting/bank_import.h"
#include "accounting/ledger_files.h"
#include "engine/line_views.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "shell/paths.h"
#include "support.h"

namespace krav::accounting {
namespace {

std::string Fixture(const std::string& name) {
  std::string bytes;
  EXPECT_TRUE(LoadBytes(std::string(KRAV_SOURCE_DIR) + "/tests/data/statements/" + name, bytes)) << name;
  return bytes;
}

Statement Read(const std::string& bytes, StatementOptions options = {}) {
  Reading<Statement> s = ReadStatement(bytes, options);
  EXPECT_TRUE(s) << Cp1251ToUtf8(s.why);
  return s ? *s.value : Statement();
}

TEST(Statements, EachBankFormatReadsAsTheBankMeansIt) {
  const Statement tb = Read(Fixture("tbank.csv"));
  EXPECT_EQ(tb.format, "tbank");
  ASSERT_EQ(tb.rows.size(), 4u);  // the FAILED row is skipped
  ASSERT_EQ(tb.skipped.size(), 1u);
  EXPECT_EQ(tb.skipped[0].row.text, Ru("Отклонено"));
  EXPECT_EQ(tb.skipped[0].row.amount, -999900);
  EXPECT_EQ(tb.rows[0].amount, -125000);
  EXPECT_EQ(tb.rows[0].category, Ru("Супермаркеты"));
  EXPECT_EQ(tb.rows[3].text, Ru("Перевод; Иванов И."));  // a quoted separator stays in its field
  EXPECT_EQ(tb.rows[3].amount, 5000000);
  EXPECT_EQ(tb.currency, "RUB");

  const Statement sb = Read(Fixture("sber.csv"));  // UTF-8 with its BOM, LF
  EXPECT_EQ(sb.format, "sber");
  ASSERT_EQ(sb.rows.size(), 3u);
  EXPECT_EQ(sb.rows[0].amount, 6200000);  // "+62 000,00"
  EXPECT_EQ(sb.rows[1].amount, -1);       // "-,01"
  EXPECT_EQ(sb.rows[2].amount, -123456);  // "-1 234,56"
  EXPECT_EQ(sb.rows[2].text, Ru("Магнит, Тверская"));

  const Statement al = Read(Fixture("alfa.csv"));
  EXPECT_EQ(al.format, "alfa");
  ASSERT_EQ(al.rows.size(), 3u);
  EXPECT_EQ(al.rows[0].amount, -45050);
  EXPECT_EQ(al.rows[2].amount, 1500000);
  EXPECT_EQ(al.rows[0].bankId, "CRD_1001");
  EXPECT_EQ(al.accountNumber, "40817810000000000001");
}

TEST(Statements, OneCInEitherCodePageAndQifInEitherDateOrder) {
  const Statement win = Read(Fixture("1c-windows.txt")), dos = Read(Fixture("1c-dos.txt"));
  ASSERT_EQ(win.rows.size(), 2u);
  EXPECT_EQ(win.accountNumber, "40702810900000000002");
  EXPECT_EQ(win.rows[0].amount, 500000);  // the account receives it
  EXPECT_EQ(win.rows[1].amount, -120050);
  EXPECT_EQ(win.rows[0].text, Ru("ООО \"Заказчик\": Оплата по счёту 5"));
  ASSERT_EQ(dos.rows.size(), 2u);
  EXPECT_EQ(dos.rows[0].text, win.rows[0].text);
  EXPECT_EQ(*win.closing, 479950);
  EXPECT_EQ(StatementDiscrepancy(win), "");

  const Statement dmy = Read(Fixture("dmy.qif")), mdy = Read(Fixture("mdy.qif"));
  ASSERT_EQ(dmy.rows.size(), 2u);
  EXPECT_EQ(DateToText(static_cast<double>(dmy.rows[0].day)), "25.03.2026");
  EXPECT_EQ(DateToText(static_cast<double>(dmy.rows[1].day)), "02.03.2026");
  EXPECT_EQ(dmy.rows[0].amount, -123450);  // "-1,234.50"
  ASSERT_EQ(mdy.rows.size(), 2u);
  EXPECT_EQ(DateToText(static_cast<double>(mdy.rows[1].day)), "02.03.2026");
}

// OFX through libofx: SGML 1.x and XML 2.x, their FITIDs, the account and
// the ledger balance; a file that only looks like one is refused.
TEST(Statements, OfxInBothItsForms) {
  const Statement one = Read(Fixture("ofx1.ofx")), two = Read(Fixture("ofx2.ofx"));
  EXPECT_EQ(one.format, "ofx");
  ASSERT_EQ(one.rows.size(), 2u);
  EXPECT_EQ(DateToText(static_cast<double>(one.rows[0].day)), "05.03.2026");
  EXPECT_EQ(one.rows[0].amount, -150000);
  EXPECT_EQ(one.rows[0].bankId, "F-1");
  EXPECT_EQ(one.rows[0].text, "Grocery: Card 1234");
  EXPECT_EQ(one.accountNumber, "40817810000000000005");
  EXPECT_EQ(one.currency, "RUB");
  EXPECT_EQ(*one.closing, 2850000);
  ASSERT_EQ(two.rows.size(), 1u);
  EXPECT_EQ(two.rows[0].text, Ru("Кафе"));  // UTF-8 of the XML form
  EXPECT_EQ(two.rows[0].amount, -25050);
  EXPECT_FALSE(ReadStatement("OFXHEADER:100\r\n\r\n<OFX>nothing here"));
}

TEST(Statements, WhatCannotBeReadIsRefusedWithItsLine) {
  // Dates that do not tell day from month are never read with a guess.
  const Reading<Statement> undecided = ReadStatement(Fixture("undecided.qif"));
  EXPECT_FALSE(undecided);
  EXPECT_NE(undecided.why.find("--date-order"), std::string::npos);
  StatementOptions dayFirst;
  dayFirst.dateOrder = DateOrder::DayMonth;
  EXPECT_EQ(DateToText(static_cast<double>(Read(Fixture("undecided.qif"), dayFirst).rows[0].day)), "01.02.2026");
  // A date over 12 in each place: the file contradicts itself.
  EXPECT_FALSE(ReadStatement("!Type:Bank\nD25/03/2026\nT-1\n^\nD03/25/2026\nT-1\n^\n"));
  std::string tb = Fixture("tbank.csv");
  const std::string coffee = Ru("Кофейня у дома\"");
  tb.erase(tb.find(coffee) + coffee.size() - 1, 1);  // its closing quote, on line 3
  const Reading<Statement> unclosed = ReadStatement(tb);
  ASSERT_FALSE(unclosed);
  EXPECT_EQ(unclosed.why.substr(0, 9), Ru("строка 3:"));
  std::string badAmount = Fixture("sber.csv");
  badAmount.replace(badAmount.find("-,01"), 4, "-x,01");
  EXPECT_EQ(ReadStatement(badAmount).why, Ru("строка 3: сумма не читается"));
  std::string farDate = Fixture("sber.csv");  // past the last year a record may name
  farDate.replace(farDate.find("01.03.2026"), 10, "01.03.8026");
  EXPECT_EQ(ReadStatement(farDate).why, Ru("строка 2: дата операции не читается"));
  // A 1C file whose totals do not add up.
  std::string onec = Fixture("1c-windows.txt");
  onec.replace(onec.find("4799.50"), 7, "4800.00");
  EXPECT_NE(StatementDiscrepancy(Read(onec)), "");
  EXPECT_FALSE(ReadStatement("just some text\nof no bank\n"));
  EXPECT_FALSE(ReadStatement(std::string("1CClientBankExchange\r\nРасчСчет=1\r\n")));  // cut short
}

// Another bank's CSV through the person's mapping: kept as text and read back.
TEST(Statements, AnyCsvThroughAMappingOfItsColumns) {
  const std::optional<CsvMapping> m = ReadCsvMapping(";|cp1251|2|1|3|0|0|2|4|dmy|.");
  ASSERT_TRUE(m);
  EXPECT_EQ(ReadCsvMapping(CsvMappingText(*m)), m);
  StatementOptions options;
  options.format = "csv";
  options.mapping = m;
  const Statement s = Read(Fixture("other.csv"), options);
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(DateToText(static_cast<double>(s.rows[0].day)), "05.03.2026");
  EXPECT_EQ(s.rows[0].amount, -123450);
  EXPECT_EQ(s.rows[1].text, Ru("Возврат; частичный"));
  EXPECT_EQ(s.rows[1].bankId, "A2");
  for (const char* bad :
       {"", ";|cp1251|1|0|2|0|0|3|0|dmy|,", "x|cp1251|1|1|2|0|0|3|0|dmy|,", ";|cp1251|1|1|2|0|0|3"})
    EXPECT_FALSE(ReadCsvMapping(bad)) << bad;
  options.mapping->skipLines = 1;  // the header row read as a row
  EXPECT_EQ(ReadStatement(Fixture("other.csv"), options).why, Ru("строка 2: дата не читается"));
}

TEST(Statements, CurrenciesAreMatchedByCodeOrName) {
  EXPECT_TRUE(CurrencyFits("RUB", Ru("Рубли")));
  EXPECT_TRUE(CurrencyFits("RUR", Ru("Рубли")));
  EXPECT_TRUE(CurrencyFits("", Ru("Евро")));
  EXPECT_TRUE(CurrencyFits("usd", Ru("Доллары США")));
  EXPECT_FALSE(CurrencyFits("USD", Ru("Рубли")));
}

class BankImport : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string none = NoAccountReference();
    card = {Ru("Карта"), Ru("Рубли"), SavingsType()};
    food = {Ru("Продукты"), Ru("Рубли"), TurnoverType()};
    t.write(ledger.accountsFile(), {AccountReference(card), AccountReference(food)});
    t.write(ledger.currenciesFile(), {Ru("Рубли")});
    t.write(ledger.operationsFile(),
            {OperationLine({Ru("Супермаркеты"), AccountReference(food), AccountReference(card)}),
             OperationLine({Ru("Еда"), AccountReference(food), AccountReference(card)})});
  }
  ImportPlan plan(const Statement& s, bool keepMatches = false) {
    ImportPlan p;
    std::string why;
    EXPECT_TRUE(PlanImport(ledger, s, {Ru("Карта"), keepMatches}, p, why)) << Cp1251ToUtf8(why);
    return p;
  }
  ImportPlan import(const Statement& s, bool keepMatches = false) {
    ImportPlan p = plan(s, keepMatches);
    std::string why;
    EXPECT_TRUE(WriteImport(ledger, p, why)) << Cp1251ToUtf8(why);
    return p;
  }
  Lines journal(const std::string& date) { return t.read(ledger.journalFile(date)); }
  Statement rows(std::vector<std::tuple<const char*, Kopecks, const char*>> list) {
    Statement s;
    s.format = "test";
    for (const auto& [day, amount, text] : list) s.rows.push_back({*ReadDay(day), amount, Ru(text), "", "", 0});
    return s;
  }
  test::TempRoot t;
  Ledger ledger{t.root(), t.user()};
  Account card, food;
};

TEST_F(BankImport, TheSameFileTwiceAddsNothingAndOverlapsAddOnlyWhatIsNew) {
  const Statement a =
      rows({{"01.03.2026", -15000, "Кофе"}, {"01.03.2026", -15000, "Кофе"}, {"02.03.2026", -500, "Хлеб"}});
  EXPECT_EQ(import(a).count(RowState::New), 3);  // two identical purchases stay two
  EXPECT_EQ(journal("01.03.2026").size(), 3u);
  const ImportPlan again = import(a);
  EXPECT_EQ(again.count(RowState::Imported), 3);
  EXPECT_EQ(journal("01.03.2026").size(), 3u);
  // B overlaps A: a third coffee that day and a new day.
  const Statement b = rows({{"01.03.2026", -15000, "Кофе"},
                            {"01.03.2026", -15000, "Кофе"},
                            {"01.03.2026", -15000, "Кофе"},
                            {"02.03.2026", -500, "Хлеб"},
                            {"03.04.2026", -700, "Молоко"}});
  const ImportPlan overlap = import(b);
  EXPECT_EQ(overlap.count(RowState::Imported), 3);
  EXPECT_EQ(overlap.count(RowState::New), 2);
  EXPECT_EQ(journal("01.03.2026").size(), 4u);  // A∪B: three coffees and the bread
  EXPECT_EQ(journal("01.04.2026").size(), 1u);  // one update over both months
}

TEST_F(BankImport, AReusedBankIdentifierDoesNotHideAnotherRow) {
  Statement s = rows({{"02.03.2026", -45050, "Аптека"}, {"02.03.2026", -9900, "Аптека"}});
  s.rows[0].bankId = s.rows[1].bankId = "CRD_1001";
  EXPECT_EQ(import(s).count(RowState::New), 2);
  EXPECT_EQ(import(s).count(RowState::Imported), 2);
  Statement later = rows({{"20.03.2026", -45050, "Аптека"}});
  later.rows[0].bankId = "CRD_1001";  // the same identifier on another day is another row
  EXPECT_EQ(import(later).count(RowState::New), 1);
}

TEST_F(BankImport, AnOperationTypedByHandIsAskedAboutNotDuplicated) {
  const std::string typed =
      WriteOperation("04.03.2026", "12:00",
                     OperationLine({Ru("Еда"), AccountReference(food), AccountReference(card)}), "", "1 200.00");
  ForceDir(t.data("Plan"));
  t.write(ledger.journalFile("01.03.2026"), {typed});
  const Statement s = rows({{"06.03.2026", -120000, "Магазин"}, {"20.03.2026", -120000, "Магазин"}});
  const ImportPlan p = import(s);
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(p.rows[0].state, RowState::MaybeEntered);  // 2 days from the typed one
  EXPECT_EQ(p.rows[0].matchedLine, typed);
  EXPECT_EQ(p.rows[1].state, RowState::New);  // 16 days: another purchase
  EXPECT_EQ(journal("01.03.2026").size(), 2u);
  EXPECT_EQ(journal("01.03.2026")[0], typed);  // nothing changed or deleted
  // Said so, it is imported; and an imported row is never taken for a typed one.
  const ImportPlan kept = import(s, true);
  EXPECT_EQ(kept.count(RowState::MaybeEntered), 1);
  EXPECT_EQ(journal("01.03.2026").size(), 3u);
  EXPECT_EQ(plan(rows({{"21.03.2026", -120000, "Другой"}})).count(RowState::MaybeEntered), 0);
}

TEST_F(BankImport, OperationsComeFromRulesThenCategoriesThenDefaults) {
  ASSERT_TRUE(RememberImportRule(ledger, {Ru("пятёрочка"), Ru("Еда")}));
  Statement s = rows({{"05.03.2026", -125000, "ПЯТЕРОЧКА 123"},
                      {"05.03.2026", -3000, "Лента"},
                      {"06.03.2026", 900000, "Зарплата"}});
  s.rows[1].category = Ru("Супермаркеты");
  const ImportPlan p = import(s);
  EXPECT_EQ(ParseOperationLine(p.rows[0].operation).name, Ru("Еда"));  // the rule, «ё» as «е»
  EXPECT_EQ(ParseOperationLine(p.rows[1].operation).name, Ru("Супермаркеты"));
  EXPECT_EQ(ParseOperationLine(p.rows[2].operation).name, Ru("Прочие поступления"));
  EXPECT_EQ(ParseAccountReference(ParseOperationLine(p.rows[2].operation).incomeRef).name, Ru("Карта"));
  const Lines ops = t.read(ledger.operationsFile());
  EXPECT_EQ(ops.size(), 3u);  // the default, added once
  // The balances count the imported rows on the card.
  std::vector<AccountBalance> balances;
  ASSERT_TRUE(ComputeBalanceTotals(ledger, *ReadDay("31.03.2026"), *ReadDay("01.03.2026"), balances));
  bool found = false;
  for (const auto& b : balances)
    if (b.column.name == Ru("Карта")) {
      found = true;
      EXPECT_EQ(b.totals.closing, 900000 - 125000 - 3000);
    }
  EXPECT_TRUE(found);
  // A row imported before that a rule now sends nowhere falls to a default;
  // written nowhere, the default does not join the list.
  ASSERT_TRUE(RememberImportRule(ledger, {Ru("пятёрочка"), Ru("Нет такой")}));
  const ImportPlan again = import(rows({{"05.03.2026", -125000, "ПЯТЕРОЧКА 123"}}));
  EXPECT_EQ(again.count(RowState::Imported), 1);
  EXPECT_EQ(again.newOperations.size(), 1u);
  EXPECT_EQ(t.read(ledger.operationsFile()).size(), 3u);
}

// The bank's balance day by day (its closing less the rows after each day)
// against the ledger's: the first day they part is named.
TEST_F(BankImport, TheCheckAgainstTheBankNamesTheFirstDayTheyDisagree) {
  Statement s = rows({{"02.03.2026", 100000, "Зарплата"}, {"05.03.2026", -20000, "Кафе"}});
  s.closing = 80000;
  import(s);
  BankCheck check;
  std::string why;
  ASSERT_TRUE(CheckAgainstBank(ledger, s, card, check, why)) << Cp1251ToUtf8(why);
  EXPECT_TRUE(check.agrees());
  EXPECT_EQ(check.ours, 80000);
  // A typed expense on the 4th that the bank does not know.
  const std::string typed =
      WriteOperation("04.03.2026", "10:00",
                     OperationLine({Ru("Еда"), AccountReference(food), AccountReference(card)}), "", "50.00");
  Lines journal = t.read(ledger.journalFile("01.03.2026"));
  journal.push_back(typed);
  t.write(ledger.journalFile("01.03.2026"), journal);
  ASSERT_TRUE(MarkChangedOperations(ledger, {typed}));
  ASSERT_TRUE(CheckAgainstBank(ledger, s, card, check, why));
  EXPECT_FALSE(check.agrees());
  EXPECT_EQ(check.ours, 75000);
  ASSERT_TRUE(check.firstDisagreement);
  EXPECT_EQ(DateToText(static_cast<double>(*check.firstDisagreement)), "05.03.2026");
}

TEST_F(BankImport, AStatementInAnotherCurrencyOrForNoAccountIsRefused) {
  Statement s = rows({{"05.03.2026", -100, "x"}});
  s.currency = "USD";
  ImportPlan p;
  std::string why;
  EXPECT_FALSE(PlanImport(ledger, s, {Ru("Карта"), false}, p, why));
  EXPECT_NE(why.find("USD"), std::string::npos);
  s.currency = "RUB";
  EXPECT_FALSE(PlanImport(ledger, s, {Ru("Нет такого"), false}, p, why));
}

}  // namespace
}  // namespace krav::accounting
