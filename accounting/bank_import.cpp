#include "accounting/bank_import.h"

#include <algorithm>
#include <map>
#include <set>

#include "accounting/balances.h"
#include "engine/line_views.h"
#include "engine/store.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "shell/paths.h"

namespace krav::accounting {
namespace {

constexpr std::size_t kMaxRowText = 200;  // the longest text kept of a row
constexpr int kMatchDays = 3;             // how far a typed operation may lie from the bank's day

// A text from the statement made safe for the record files, and bounded.
std::string Safe(std::string text) {
  text = RecordSafeText(std::move(text));
  if (text.size() > kMaxRowText) text.resize(kMaxRowText);
  return text;
}

bool FindAccount(const Ledger& ledger, const std::string& name, Account& account, std::string& why) {
  Lines lines;
  if (!LoadLinesForUpdate(ledger.accountsFile(), lines)) {
    why = Ru("Файл ") + ledger.accountsFile() + Ru(" не читается");
    return false;
  }
  for (const auto& l : lines)
    if (const Account a = ParseAccountReference(l); FoldedText(a.name) == FoldedText(name)) {
      account = a;
      return true;
    }
  why = Ru("Нет счёта «") + name + Ru("» в списке счетов");
  return false;
}

// A row's identity: the bank's identifier with the day and the amount (a
// reused identifier is another row when they differ), else the day, the
// amount, the text and the row's place among identical rows of the statement.
std::string IdentityOf(const StatementRow& r, int ordinal) {
  const std::string day = DateToText(static_cast<double>(r.day)), amount = MoneyText(r.amount);
  if (!r.bankId.empty()) return JoinFields({"id", Safe(r.bankId), day, amount}, kSep2);
  return JoinFields({"row", day, amount, Safe(r.text), std::to_string(ordinal)}, kSep2);
}

// The rows file: account #4 identity #4 the journal line written for it.
struct Known {
  std::multiset<std::string> identities;  // of this account
  std::set<std::string> lines;            // journal lines that came from a statement
};

bool LoadKnown(const Ledger& ledger, const Account& account, Known& known, std::string& why) {
  Lines lines;
  const std::string file = shell::BankRowsFile(ledger.dataDir());
  if (!LoadLinesForUpdate(file, lines)) {
    why = Ru("Файл ") + file + Ru(" не читается");
    return false;
  }
  for (const auto& l : lines) {
    const SplitFields<3> f(l, kSep4);
    if (FoldedText(f[1]) == FoldedText(account.name)) known.identities.insert(std::string(f[2]));
    known.lines.insert(std::string(f[3]));
  }
  return true;
}

// Marks the rows this account had imported before: an identity counts as
// many times as the rows file holds it.
void MarkImported(const Known& known, std::vector<ImportRow>& rows) {
  std::map<std::string, int> left;
  for (const auto& id : known.identities) ++left[id];
  for (ImportRow& r : rows)
    if (int& n = left[r.identity]; n > 0) {
      --n;
      r.state = RowState::Imported;
    }
}

// An operation typed by hand, read once: its line, day and amount.
struct Typed {
  std::string line;
  DayNumber day = 0;
  bool taken = false;
};

// The typed operations of the journals around the rows (not from a
// statement), by amount.
bool LoadTyped(const Ledger& ledger, const Known& known, DayNumber first, DayNumber last,
               std::map<Kopecks, std::vector<Typed>>& byAmount, std::string& why) {
  for (Ymd m = DayToYmd(first - kMatchDays); YmdToDay(m.year, m.month, 1) <= last + kMatchDays;) {
    const std::string file = ledger.journalFile(DateToText(static_cast<double>(YmdToDay(m.year, m.month, 1))));
    Lines lines;
    if (!LoadLinesForUpdate(file, lines)) {
      why = Ru("Файл ") + file + Ru(" не читается");
      return false;
    }
    for (auto& l : lines) {
      const JournalFields j = ViewJournalLine(l);
      const Reading<DayNumber> day = ReadDay(j.date);
      const Reading<Kopecks> amount = ReadMoney(j.amount);
      if (j.kind == "2" && day && amount && !known.lines.count(l))
        byAmount[*amount].push_back({std::move(l), *day});
    }
    if (++m.month > 12) m.month = 1, ++m.year;
  }
  return true;
}

// The rows like a typed operation: on the account, for the same amount,
// within kMatchDays; each typed operation answers one row.
bool MarkMaybeEntered(const Ledger& ledger, const Known& known, const Account& account,
                      std::vector<ImportRow>& rows, std::string& why) {
  if (rows.empty()) return true;
  DayNumber first = rows.front().row.day, last = first;
  for (const ImportRow& r : rows) first = std::min(first, r.row.day), last = std::max(last, r.row.day);
  std::map<Kopecks, std::vector<Typed>> byAmount;
  if (!LoadTyped(ledger, known, first, last, byAmount, why)) return false;
  for (ImportRow& r : rows) {
    if (r.state != RowState::New) continue;
    const auto same = byAmount.find(r.row.amount < 0 ? -r.row.amount : r.row.amount);
    if (same == byAmount.end()) continue;
    for (Typed& t : same->second) {
      if (t.taken || t.day < r.row.day - kMatchDays || t.day > r.row.day + kMatchDays) continue;
      if (!OnAccountSide(ViewJournalLine(t.line).operation, account, r.row.amount > 0)) continue;
      t.taken = true;
      r.state = RowState::MaybeEntered;
      r.matchedLine = t.line;
      break;
    }
  }
  return true;
}

// The operation for a row: the person's rule, then the bank's category, then
// the default of its direction (added to the list when missing).
std::string ProposedOperation(const ImportRow& r, const Lines& operations, const std::vector<ImportRule>& rules,
                              const Account& account, std::vector<std::string>& added) {
  const bool in = r.row.amount > 0;
  const auto named = [&](std::string_view name) { return OperationNamed(operations, name, account, in); };
  const std::string text = FoldedText(r.row.text);
  for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule)
    if (!rule->pattern.empty() && text.find(FoldedText(rule->pattern)) != std::string::npos)
      if (std::string op = named(rule->operation); !op.empty()) return op;
  if (!r.row.category.empty())
    if (std::string op = named(r.row.category); !op.empty()) return op;
  const std::string name = Ru(in ? "Прочие поступления" : "Прочие расходы");
  if (std::string op = named(name); !op.empty()) return op;
  const std::string mine = AccountReference(account), none = NoAccountReference();
  std::string op = OperationLine({name, in ? mine : none, in ? none : mine});
  if (std::find(added.begin(), added.end(), op) == added.end()) added.push_back(op);
  return op;
}

// The journal line of a row.
std::string JournalLineOf(const ImportRow& r) {
  const Kopecks amount = r.row.amount < 0 ? -r.row.amount : r.row.amount;
  return WriteOperation(DateToText(static_cast<double>(r.row.day)), "00:00", r.operation, Safe(r.row.text),
                        GroupedMoneyText(amount));
}
}  // namespace

bool OnAccountSide(std::string_view operationLine, const Account& account, bool moneyIn) {
  const OperationDefinition d = ParseOperationLine(operationLine);
  const std::string& ref = moneyIn ? d.incomeRef : d.expenseRef;
  return !IsNoAccount(ref) && FoldedText(ParseAccountReference(ref).name) == FoldedText(account.name);
}

std::string OperationNamed(const Lines& operations, std::string_view name, const Account& account, bool moneyIn) {
  for (const auto& op : operations)
    if (FoldedText(ParseOperationLine(op).name) == FoldedText(name) && OnAccountSide(op, account, moneyIn))
      return op;
  return {};
}

int ImportPlan::count(RowState state) const {
  return static_cast<int>(
      std::count_if(rows.begin(), rows.end(), [&](const ImportRow& r) { return r.state == state; }));
}

std::optional<CsvMapping> SavedCsvMapping(const Ledger& ledger, const std::string& account) {
  return ReadCsvMapping(ReadIniString(ledger.settingsFile(), "BankCsv", account, ""));
}

bool SaveCsvMapping(const Ledger& ledger, const std::string& account, const CsvMapping& mapping) {
  return WriteIniString(ledger.settingsFile(), "BankCsv", account, CsvMappingText(mapping));
}

bool LoadImportRules(const Ledger& ledger, std::vector<ImportRule>& rules) {
  Lines lines;
  if (!LoadLinesForUpdate(shell::BankRulesFile(ledger.dataDir()), lines)) return false;
  for (const auto& l : lines) {
    const SplitFields<2> f(l, kSep3);
    if (!f[1].empty()) rules.push_back({std::string(f[1]), std::string(f[2])});
  }
  return true;
}

bool RememberImportRule(const Ledger& ledger, const ImportRule& rule) {
  const std::string line = JoinFields({Safe(rule.pattern), Safe(rule.operation)}, kSep3);
  return UpdateLines(ledger.dataDir(), shell::BankRulesFile(ledger.dataDir()), [&](Lines& lines) {
    std::erase_if(lines, [&](const std::string& l) {
      return FoldedText(FieldView(l, kSep3, 1)) == FoldedText(rule.pattern);
    });
    lines.push_back(line);
    return true;
  });
}

bool PlanImport(const Ledger& ledger, const Statement& statement, const ImportOptions& options, ImportPlan& plan,
                std::string& why) {
  plan = ImportPlan();
  plan.keepMatches = options.keepMatches;
  if (!FindAccount(ledger, options.account, plan.account, why)) return false;
  if (!CurrencyFits(statement.currency, plan.account.currency)) {
    why = Ru("Выписка в валюте ") + statement.currency + Ru(", а счёт «") + plan.account.name +
          Ru("» в валюте «") + plan.account.currency + Ru("»");
    return false;
  }
  Known known;
  Lines operations;
  std::vector<ImportRule> rules;
  if (!LoadKnown(ledger, plan.account, known, why)) return false;
  if (!LoadLinesForUpdate(ledger.operationsFile(), operations) || !LoadImportRules(ledger, rules)) {
    why = Ru("Список операций или правил выписок не читается");
    return false;
  }
  std::map<std::string, int> seen;  // identical rows so far: day, amount and text
  for (const StatementRow& row : statement.rows) {
    const int ordinal =
        ++seen[JoinFields({std::to_string(row.day), MoneyText(row.amount), Safe(row.text)}, kSep2)];
    plan.rows.push_back({row, RowState::New, IdentityOf(row, ordinal), {}, {}, {}});
  }
  MarkImported(known, plan.rows);
  if (!MarkMaybeEntered(ledger, known, plan.account, plan.rows, why)) return false;
  for (ImportRow& r : plan.rows)
    r.operation = ProposedOperation(r, operations, rules, plan.account, plan.newOperations);
  for (const SkippedRow& s : statement.skipped) plan.rows.push_back({s.row, RowState::Skipped, {}, {}, {}, s.why});
  return true;
}

bool WriteImport(const Ledger& ledger, const ImportPlan& plan, std::string& why) {
  std::map<std::string, Lines> byJournal;  // the lines each month's journal gets
  Lines rowsLines, written, added;         // added: the default operations the rows written take
  for (const ImportRow& r : plan.rows) {
    if (!plan.writes(r)) continue;
    const bool isNew =
        std::find(plan.newOperations.begin(), plan.newOperations.end(), r.operation) != plan.newOperations.end();
    if (isNew && std::find(added.begin(), added.end(), r.operation) == added.end()) added.push_back(r.operation);
    const std::string line = JournalLineOf(r);
    byJournal[ledger.journalFile(DateToText(static_cast<double>(r.row.day)))].push_back(line);
    rowsLines.push_back(JoinFields({Safe(plan.account.name), r.identity, line}, kSep4));
    written.push_back(line);
  }
  if (written.empty()) return true;
  // The operations list is rewritten only when a default operation joins it.
  std::vector<FileToUpdate> files{{shell::BankRowsFile(ledger.dataDir())}};
  if (!added.empty()) files.push_back({ledger.operationsFile()});
  const std::size_t firstJournal = files.size();
  for (const auto& [path, lines] : byJournal) files.push_back({path});
  ForceDir(shell::JournalDir(ledger.dataDir()));
  std::string failed;
  const bool ok = UpdateFiles(
      ledger.dataDir(), files,
      [&](std::vector<Lines>& lines) {
        lines[0].insert(lines[0].end(), rowsLines.begin(), rowsLines.end());
        for (const auto& op : added)
          if (std::find(lines[1].begin(), lines[1].end(), op) == lines[1].end()) lines[1].push_back(op);
        std::size_t i = firstJournal;
        for (const auto& [path, add] : byJournal) {
          lines[i].insert(lines[i].end(), add.begin(), add.end());
          ++i;
        }
        return true;
      },
      &failed);
  if (!ok) {
    why = Ru("Файл ") + failed + Ru(" не удалось прочитать или записать; ничего не импортировано");
    return false;
  }
  if (!MarkChangedOperations(ledger, written))
    why = Ru("Операции записаны, но отметка об изменении не записана: остатки могут быть неверны");
  return true;
}

namespace {

// The account's balance at the end of each day of the table's rows that moves it.
std::map<DayNumber, Kopecks> DailyBalances(const BalanceTable& t, const Account& account, Kopecks& opening) {
  std::map<DayNumber, Kopecks> daily;
  opening = 0;
  std::size_t column = t.columns.size();
  for (std::size_t c = 0; c < t.columns.size(); ++c)
    if (FoldedText(t.columns[c].name) == FoldedText(account.name)) column = c;
  if (column == t.columns.size()) return daily;
  opening = t.openings[column];
  for (const auto& row : t.rows) {
    if (row.incomeColumn == static_cast<int>(column)) daily[row.day] = row.incomeBalance;
    if (row.expenseColumn == static_cast<int>(column)) daily[row.day] = row.expenseBalance;
  }
  return daily;
}

// The first day of the rows at whose end the two balances differ.
std::optional<DayNumber> FirstDisagreement(const Statement& s, const std::map<DayNumber, Kopecks>& ours,
                                           Kopecks opening) {
  std::map<DayNumber, Kopecks> moved;  // the statement's movement per day
  for (const StatementRow& r : s.rows) moved[r.day] = AddMoney(moved[r.day], r.amount);
  Kopecks after = 0;  // the statement's movement after the day at hand
  std::map<DayNumber, Kopecks> bank;
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    bank[it->first] = *s.closing - after;
    after = AddMoney(after, it->second);
  }
  Kopecks last = opening;
  auto next = ours.begin();
  for (const auto& [day, balance] : bank) {
    for (; next != ours.end() && next->first <= day; ++next) last = next->second;
    if (last != balance) return day;
  }
  return std::nullopt;
}

}  // namespace

bool CheckAgainstBank(const Ledger& ledger, const Statement& statement, const Account& account, BankCheck& check,
                      std::string& why) {
  check = BankCheck();
  if (!statement.closing || statement.rows.empty()) return true;
  DayNumber first = statement.rows.front().day, last = statement.lastDay.value_or(first);
  for (const StatementRow& r : statement.rows) first = std::min(first, r.day), last = std::max(last, r.day);
  BalanceTable table;
  if (!ComputeBalances(ledger, static_cast<double>(last), static_cast<double>(first), table, &why)) return false;
  Kopecks opening = 0;
  const std::map<DayNumber, Kopecks> ours = DailyBalances(table, account, opening);
  check.stated = true;
  check.bank = *statement.closing;
  check.ours = ours.empty() ? opening : ours.rbegin()->second;
  if (!check.agrees()) check.firstDisagreement = FirstDisagreement(statement, ours, opening);
  return true;
}

}  // namespace krav::accounting
