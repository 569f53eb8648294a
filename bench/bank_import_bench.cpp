// A 10,000-row bank statement (the Sberbank CSV) into ten years of 1,000
// operations a month: read, planned against the rows imported before and
// the typed operations around them, and written; beside hledger's import
// of the same CSV with an equivalent rules file (--dry-run, into an empty
// journal, so that hledger reads no ledger at all) in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "accounting/bank_import.h"
#include "generate.h"
#include "ledger_data.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "shell/paths.h"

namespace {

using namespace krav;
namespace fs = std::filesystem;

constexpr int kRows = 10000;

const std::string& Root() {
  static const std::string root = [] {
    const std::string r = bench::MakeRoot(0, 0);
    const accounting::Ledger ledger{r, "bench"};
    bench::WriteTenYearLedger(ledger);
    Lines accounts;  // the accounts the generated operations name
    for (int a = 0; a < bench::kLedgerAccounts; ++a)
      accounts.push_back(
          accounting::AccountReference({Ru("Счет ") + std::to_string(a), Ru("Рубли"),
                                        a < 4 ? accounting::SavingsType() : accounting::TurnoverType()}));
    (void)SaveLines(ledger.accountsFile(), accounts);
    (void)SaveLines(ledger.currenciesFile(), {Ru("Рубли")});
    fs::copy(r + "Users/bench", r + "pristine", fs::copy_options::recursive);
    return r;
  }();
  return root;
}

// The statement: purchases and incomes over 2025-2026 at a handful of shops.
const std::string& Csv() {
  static const std::string path = [] {
    std::mt19937 rng(7);
    const char* shops[] = {"Пятёрочка", "Магнит", "Аптека 36,6", "Кофейня", "Такси", "Зарплата ООО Ромашка"};
    std::string text = "Дата операции;Дата обработки;Категория;Описание;Сумма;Валюта\n";
    for (int i = 0; i < kRows; ++i) {
      const int shop = static_cast<int>(rng() % 6);
      const std::string day = std::to_string(1 + rng() % 28), month = std::to_string(1 + rng() % 12);
      text += (day.size() < 2 ? "0" : "") + day + "." + (month.size() < 2 ? "0" : "") + month + "." +
              (i % 2 ? "2025" : "2026") + " 12:00;;Покупки;" + shops[shop] + ";" + (shop == 5 ? "+" : "-") +
              std::to_string(10 + rng() % 5000) + "," + std::to_string(10 + rng() % 90) + ";RUB\n";
    }
    const std::string file = Root() + "statement.csv";
    (void)SaveBytes(file, text);  // UTF-8, as the bank gives it
    // hledger's rules: the same columns, a rule per shop.
    std::string rules =
        "skip 1\nseparator ;\nfields date, , category, description, amount, currency\n"
        "date-format %d.%m.%Y %H:%M\ndecimal-mark ,\naccount1 Сбережения:Счет 0\n";
    for (const char* shop : shops) rules += std::string("if ") + shop + "\n  account2 Обороты:Разное\n";
    (void)SaveBytes(file + ".rules", rules);
    (void)SaveBytes(Root() + "empty.journal", "");
    return file;
  }();
  return path;
}

void Restore() {
  fs::remove_all(Root() + "Users/bench");
  fs::copy(Root() + "pristine", Root() + "Users/bench", fs::copy_options::recursive);
}

void ImportStatement(benchmark::State& state) {
  const std::string csv = Csv();
  const accounting::Ledger ledger{Root(), "bench"};
  for (auto _ : state) {
    state.PauseTiming();
    Restore();
    state.ResumeTiming();
    std::string bytes, why;
    (void)LoadBytes(csv, bytes);
    const Reading<accounting::Statement> s = accounting::ReadStatement(bytes);
    accounting::ImportPlan plan;
    if (!s || !accounting::PlanImport(ledger, *s, {Ru("Счет 0"), false}, plan, why) ||
        !accounting::WriteImport(ledger, plan, why)) {
      state.SkipWithError(("import failed: " + Cp1251ToUtf8(s ? why : s.why)).c_str());
      break;
    }
    state.counters["rows"] = plan.count(accounting::RowState::New);
  }
}

// The transactions hledger's dry run prints: each begins with its date.
int HledgerTransactions(const std::string& cmd) {
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  int n = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, p))
    if (line[0] == '2' && line[1] == '0') ++n;
  ::pclose(p);
  return n;
}

void HledgerImportDryRun(benchmark::State& state) {
  const std::string cmd = "hledger import --dry-run -f " + Root() + "empty.journal " + Csv() + " 2>&1";
  const int transactions = HledgerTransactions(cmd);
  if (transactions != kRows)
    state.SkipWithError(("hledger read " + std::to_string(transactions) + " rows").c_str());
  for (auto _ : state)
    if (std::system((cmd + " > /dev/null").c_str()) != 0) state.SkipWithError("hledger import failed");
  state.counters["rows"] = transactions;
}

BENCHMARK(ImportStatement)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(HledgerImportDryRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
