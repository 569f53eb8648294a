/*
 * Turns a computed BalanceTable into an AccountingReport value, and then into the written report.
 * ComposeAccountingReport orders the table's columns into entries, with moved accounts first. It
 * builds a section for each moved account with AccountOf, which also stores that account's income
 * and expense in its entry. SummaryOf (non-savings accounts) and SavingsOf (savings accounts) then
 * read those totals. SavingsOf may ask questions through AskCurrencyRate to convert into the base
 * currency. BuildAccountingReport computes the balances first and writes the file only when every
 * rate was answered.
 */
#include "accounting/report.h"

#include <cmath>

#include "engine/text.h"
#include "platform/ini.h"

namespace krav::accounting {
namespace {

// An amount in another currency; a product beyond the ledger's range stops at its end.
Kopecks Times(Kopecks k, double rate) {
  // The product is rounded with llround, so 12345 kopecks at rate 2.5 gives 30862.5 and then
  // 30863. The test is written as !(x < kEnd) so that a NaN product also lands there; it yields 0,
  // because NaN > 0 is false.
  const double x = static_cast<double>(k) * rate;
  constexpr double kEnd = 9.2e18;
  if (!(x < kEnd)) return x > 0 ? static_cast<Kopecks>(kEnd) : 0;
  if (x < -kEnd) return -static_cast<Kopecks>(kEnd);
  return static_cast<Kopecks>(std::llround(x));
}

// Binds a column index to its income and expense totals. Only AccountOf fills the totals, so
// entries of accounts that did not move keep 0 in the summary and savings rows.
struct Entry {
  std::size_t column;
  Kopecks income = 0, expense = 0;
};

// The operations of one moved account; fills in its totals.
ReportAccount AccountOf(const BalanceTable& t, Entry& e) {
  const auto& col = t.columns[e.column];
  ReportAccount a;
  a.name = col.name;
  a.currency = col.currency;
  a.turnoverOnly = col.type == TurnoverType();
  a.opening = t.openingBalance(e.column);
  a.closing = t.closing(e.column);
  const BalanceTable::Totals totals = t.totals(e.column);
  a.income = e.income = totals.income;
  a.expense = e.expense = totals.expense;
  // Walks the column's rows in order and compares each row's balance with the previous one. A row
  // that leaves the balance unchanged is skipped. Otherwise the difference becomes the amount and
  // rose tells its side: 1000 then 750 gives amount 250, rose false, balance 750.
  Kopecks before = a.opening;
  a.operations.reserve(t.rowsOf[e.column].size());
  for (const std::uint32_t i : t.rowsOf[e.column]) {
    const BalanceTable::Row& r = t.rows[i];
    const Kopecks after = t.balance(i, e.column);
    if (before == after) continue;
    const bool rose = after > before;
    a.operations.push_back({r.when(), std::string(r.description()),
                            rose ? AddMoney(after, -before) : AddMoney(before, -after), rose, after});
    before = after;
  }
  return a;
}

// Takes every non-savings entry in entry order, so moved accounts come first, and marks
// turnover-only accounts by their type.
std::vector<ReportSummaryRow> SummaryOf(const BalanceTable& t, const std::vector<Entry>& entries) {
  std::vector<ReportSummaryRow> rows;
  for (const auto& e : entries) {
    const auto& col = t.columns[e.column];
    if (col.type == SavingsType()) continue;
    rows.push_back({col.name, col.currency, col.type == TurnoverType(), e.income, e.expense, t.closing(e.column)});
  }
  return rows;
}

// The start total and the closing balances at the start date's rates; the
// rows, and the end total that is their sum, at the end date's. A cancelled
// question (rate 0) cuts the pass that asked it short; the other pass still
// runs. False when a question was cancelled.
bool SavingsOf(const Ledger& ledger, const BalanceTable& t, const std::vector<Entry>& entries, DateTime start,
               DateTime end, Questions& questions, ReportSavings& out) {
  out.base = ReadIniString(ledger.settingsFile(), kBuhSection, kBaseCurrencyKey, DefaultBaseCurrency());
  // The base currency itself has rate 1 without a question. Any other currency goes to
  // AskCurrencyRate with the day as date text, where 0 means the question was declined.
  auto rate = [&](const std::string& currency, DateTime day) {
    if (currency == out.base) return 1.0;
    return AskCurrencyRate(ledger, questions, out.base, currency, DateToText(day));
  };
  bool cancelled = false;
  for (const auto& entry : entries) {
    const auto& col = t.columns[entry.column];
    if (col.type != SavingsType()) continue;
    const Kopecks o = t.openingBalance(entry.column), c = t.closing(entry.column);
    // The start rate is asked only when there is an opening balance to convert; otherwise 1 is
    // used and nothing is asked.
    const double rs = o != 0 ? rate(col.currency, start) : 1.0;
    if (rs == 0) {
      cancelled = true;
      break;
    }
    // The closing balance is also priced at the start date, for endAtStartRates; this rate is
    // asked even when the closing balance is 0.
    const double re = rate(col.currency, start);
    if (re == 0) {
      cancelled = true;
      break;
    }
    out.startTotal = AddMoney(out.startTotal, Times(o, rs));
    out.endAtStartRates = AddMoney(out.endAtStartRates, Times(c, re));
    // foreign is set only in this first pass.
    out.foreign = out.foreign || col.currency != out.base;
  }
  // The second pass runs even after the first one was cancelled. It builds the rows and chart
  // slices at the end date's rates and asks only for non-zero closing balances. Slices hold the
  // base amount in whole units: 30863 kopecks become 308.63.
  for (const auto& entry : entries) {
    const auto& col = t.columns[entry.column];
    if (col.type != SavingsType()) continue;
    const Kopecks c = t.closing(entry.column);
    const double r = c != 0 ? rate(col.currency, end) : 1.0;
    if (r == 0) {
      cancelled = true;
      break;
    }
    const Kopecks inBase = Times(c, r);
    out.endTotal = AddMoney(out.endTotal, inBase);
    out.rows.push_back({col.name, col.currency, r, entry.income, entry.expense, c, inBase});
    out.slices.push_back({col.name, static_cast<double>(inBase) / 100.0});
  }
  return !cancelled;
}

}  // namespace

// Modes 1-99 count N days back, including the end day: mode 7 with end on day D starts on day D-6.
// Mode 100 starts on the 1st of the end date's month. Any other mode takes chosenStart.
DateTime ReportStart(DateTime end, int mode, DateTime chosenStart) {
  if (mode >= 1 && mode <= 99) return static_cast<double>(DayOf(end) - mode + 1);
  if (mode == 100) {
    const Ymd v = DayToYmd(DayOf(end));
    return static_cast<double>(YmdToDay(v.year, v.month, 1));
  }
  return chosenStart;
}

AccountingReport ComposeAccountingReport(const Ledger& ledger, const BalanceTable& t, DateTime start, DateTime end,
                                         Questions& questions) {
  AccountingReport report;
  report.start = start;
  report.end = end;
  // The moved accounts first, then the others, each in the table's order.
  std::vector<Entry> entries;
  for (std::size_t c = 0; c < t.columns.size(); ++c)
    if (t.columns[c].moved) entries.push_back({c});
  const std::size_t moved = entries.size();
  for (std::size_t c = 0; c < t.columns.size(); ++c)
    if (!t.columns[c].moved) entries.push_back({c});

  // AccountOf must run before SummaryOf and SavingsOf, because it writes into the entries the
  // totals those two read.
  for (std::size_t i = 0; i < moved; ++i) report.accounts.push_back(AccountOf(t, entries[i]));
  bool anyOther = false, anySavings = false;
  // The conditional picks which flag each column sets. When no column of a kind exists, summary or
  // savings stays an empty optional and its table is left out.
  for (const auto& e : entries) (t.columns[e.column].type == SavingsType() ? anySavings : anyOther) = true;
  if (anyOther) report.summary = SummaryOf(t, entries);
  if (anySavings) {
    report.savings.emplace();
    report.ratesComplete = SavingsOf(ledger, t, entries, start, end, questions, *report.savings);
  }
  return report;
}

bool ComputeAccountingReport(const Ledger& ledger, DateTime start, DateTime end, Questions& questions,
                             AccountingReport& report, std::string* error) {
  BalanceTable t;
  // On failure, report is left untouched and error carries the balances' message.
  if (!ComputeBalances(ledger, end, start, t, error)) return false;
  report = ComposeAccountingReport(ledger, t, start, end, questions);
  return true;
}

ReportResult BuildAccountingReport(const Ledger& ledger, DateTime start, DateTime end, Questions& questions,
                                   const ChartWriter& chart) {
  AccountingReport report;
  // No error text is collected here; a failure to compute the balances simply yields Failed.
  if (!ComputeAccountingReport(ledger, start, end, questions, report)) return ReportResult::Failed;
  // A report cut short by a cancelled rate is never written: its totals would leave accounts out.
  if (!report.ratesComplete) return ReportResult::Cancelled;
  if (!WriteAccountingReport(ledger.root, report, chart)) return ReportResult::Failed;
  return ReportResult::Written;
}

}  // namespace krav::accounting
