/*
 * Resolves the file paths of one person's ledger under its data directory, writes and reads
 * account references and operation lines, and keeps a few values in the user's settings and rates
 * files. EnsureDefaultAccounting decides whether a ledger is new by whether its operations list
 * exists at all. If it is new, it writes the example currencies, accounts and operations in one
 * update and sets a base currency. MarkAccountingChange and MarkChangedOperations move two dates
 * in the settings file back to the earliest changed day. AskCurrencyRate reads a rate from the
 * rates file or asks for one, and stores the answer in the same file.
 */
#include "accounting/ledger_files.h"

#include <sys/stat.h>

#include <cerrno>

#include <optional>

#include "engine/dates.h"
#include "engine/line_views.h"
#include "engine/money.h"
#include "engine/store.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/ini.h"
#include "shell/paths.h"

namespace krav::accounting {

const char* const kBuhSection = "Buh";
const char* const kBaseCurrencyKey = "Baseval";
const char* const kFirstDateKey = "FirstDate";
const char* const kLastChangesKey = "LastChanges";

std::string DefaultBaseCurrency() { return Ru("Рубли"); }
std::string TurnoverType() { return Ru("Обороты"); }
std::string TurnoverBalanceType() { return Ru("Обороты и остатки"); }
std::string SavingsType() { return Ru("Сбережения"); }

std::string Ledger::dataDir() const { return shell::DataDir(root, user); }
std::string Ledger::accountsFile() const { return shell::AccountsFile(dataDir()); }
std::string Ledger::operationsFile() const { return shell::OperationsFile(dataDir()); }
std::string Ledger::currenciesFile() const { return shell::CurrenciesFile(dataDir()); }
std::string Ledger::ratesFile() const { return shell::RatesFile(dataDir()); }
std::string Ledger::settingsFile() const { return shell::UserSettingsFile(dataDir()); }
std::string Ledger::journalFile(std::string_view dateText) const { return dataDir() + JournalFileName(dateText); }
// The date is read and written back out before the characters at 6–9 and 3–4 are taken, so two
// spellings of one day give one file; an unreadable date gives an empty path.
std::string Ledger::balanceFile(std::string_view dateText) const {
  const Reading<DayNumber> day = ReadDay(dateText);
  if (!day) return {};
  const std::string norm = DateToText(static_cast<double>(*day));
  return dataDir() + shell::BalanceRelPath(norm.substr(6, 4), norm.substr(3, 2));
}

std::string AccountReference(const Account& a) { return a.name + kSep2 + a.currency + kSep2 + a.type; }

Account ParseAccountReference(std::string_view text) {
  return {GetField(text, kSep2, 1), GetField(text, kSep2, 2), GetField(text, kSep2, 3)};
}

std::string OperationLine(const OperationDefinition& op) {
  return op.name + kSep1 + op.incomeRef + kSep1 + op.expenseRef;
}

OperationDefinition ParseOperationLine(std::string_view line) {
  return {GetField(line, kSep1, 1), GetField(line, kSep1, 2), GetField(line, kSep1, 3)};
}

// Only the name field is compared by IsNoAccount, so a reference named "[Нет]" counts as no
// account whatever its currency or type.
std::string NoAccountReference() { return AccountReference({Ru("[Нет]"), "", Ru("Нет")}); }

bool IsNoAccount(std::string_view reference) {
  // Asked twice for every operation read: most references end here.
  if (reference.empty() || reference.front() != '[') return false;
  static const std::string kNone = Ru("[Нет]");
  return FieldView(reference, kSep2, 1) == kNone;
}

namespace {

// The example lists: currencies, accounts, operations.
std::vector<Lines> ExampleLists() {
  // The three lists come back in the order of the paths in EnsureDefaultAccounting (currencies,
  // accounts, operations), and examples[0][0], Рубли, becomes the base currency there.
  const std::string rub = Ru("Рубли"), usd = Ru("Доллары США");
  const Account cash{Ru("Наличные"), rub, SavingsType()};
  const Account bankA{Ru("Счет в банке А"), rub, SavingsType()};
  const Account debts{Ru("Долги"), rub, TurnoverBalanceType()};
  const Account food{Ru("Продукты"), rub, TurnoverType()};
  const Account big{Ru("Крупные покупки"), rub, TurnoverType()};
  const Account misc{Ru("Разное"), rub, TurnoverType()};
  const Account bankB{Ru("Валютный счет в банке Б"), usd, SavingsType()};
  auto op = [](const std::string& name, const std::string& income, const std::string& expense) {
    return OperationLine({name, income, expense});
  };
  const std::string none = NoAccountReference();
  return {{rub, usd},
          {AccountReference(cash), AccountReference(bankA), AccountReference(debts), AccountReference(food),
           AccountReference(big), AccountReference(misc), AccountReference(bankB)},
          {op(Ru("Зарплата"), AccountReference(cash), none),
           op(Ru("Положил деньги в банк"), AccountReference(bankA), AccountReference(cash)),
           op(Ru("Покупка продуктов"), AccountReference(food), AccountReference(cash)),
           op(Ru("Крупные покупки"), AccountReference(big), AccountReference(cash)),
           op(Ru("Разное"), AccountReference(misc), AccountReference(cash)),
           op(Ru("Положил деньги в банк Б"), AccountReference(bankB), none)}};
}

// Whether a path names nothing at all (not even a link to nothing).
bool Missing(const std::string& path) {
  // lstat rather than stat, so a dangling link counts as present; any failure other than ENOENT,
  // such as a denied permission, also counts as present and is never taken for missing.
  struct stat st {};
  return ::lstat(FsPath(path).c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

bool EnsureDefaultAccounting(const Ledger& ledger, Questions& questions, std::string* error) {
  const std::string ops = ledger.operationsFile();
  auto fail = [&](const std::string& path) {
    if (error) *error = Ru("Файл ") + path + Ru(" не читается: примеры не созданы, ничего не изменено");
    return false;
  };
  // Only a list that is not there at all is empty: one that cannot be read
  // is never taken for empty, and nothing is asked or written.
  if (!Missing(ops)) {
    std::string bytes;
    // fail returns false, so this is true exactly when the existing list can be read.
    return LoadBytes(ops, bytes) || fail(ops);
  }
  // Declining leaves everything as it was and returns false without setting error.
  if (!questions.createExampleData()) return false;
  ForceDir(ledger.dataDir());
  const std::vector<std::string> paths{ledger.currenciesFile(), ledger.accountsFile(), ops};
  const std::vector<Lines> examples = ExampleLists();
  std::string failed;
  // The examples go only into the lists that do not exist, all in one update.
  const bool ok = UpdateFiles(
      ledger.dataDir(), {{paths[0]}, {paths[1]}, {paths[2]}},
      [&](std::vector<Lines>& files) {
        // Missing is checked again inside the update, so a list that appeared after the first
        // check keeps its own lines.
        for (std::size_t i = 0; i < files.size(); ++i)
          if (Missing(paths[i])) files[i] = examples[i];
        return true;
      },
      &failed);
  if (!ok) return fail(failed);
  // An existing base currency stays.
  std::string base;
  if (!ReadIniStringChecked(ledger.settingsFile(), kBuhSection, kBaseCurrencyKey, "", base))
    return fail(ledger.settingsFile());
  // A stored base currency is kept; only an empty one becomes the first example currency.
  if (base.empty() && !WriteIniString(ledger.settingsFile(), kBuhSection, kBaseCurrencyKey, examples[0][0]))
    return fail(ledger.settingsFile());
  // The result rests on the operations list existing after the update, not only on the writes
  // reporting success.
  return FileExists(ops);
}

bool MarkAccountingChange(const Ledger& ledger, std::string_view dateText) {
  const Reading<DayNumber> changed = ReadDay(dateText);
  if (!changed) return false;
  const std::string ini = ledger.settingsFile();
  // The lock keeps the read, compare and write of both keys in one step against another marker.
  DataDirLock lock(ledger.dataDir());
  if (!lock.held()) return false;
  for (const char* key : {kLastChangesKey, kFirstDateKey}) {
    std::string stored;
    if (!ReadIniStringChecked(ini, kBuhSection, key, "", stored)) return false;
    // A stored value that is no date vouches for nothing: it is replaced.
    const Reading<DayNumber> day = ReadDay(stored);
    // Each key only moves earlier: with 10.03.2024 stored, a change on 05.03.2024 writes
    // 05.03.2024, while one on 20.03.2024 leaves it.
    if ((!day || *changed < *day) &&
        !WriteIniString(ini, kBuhSection, key, DateToText(static_cast<double>(*changed))))
      return false;
  }
  return true;
}

bool MarkChangedOperations(const Ledger& ledger, const Lines& journalLines) {
  std::optional<DayNumber> earliest;
  for (const auto& line : journalLines) {
    const JournalFields j = ViewJournalLine(line);
    // Only kind "2" lines with a readable date count; when none qualifies, nothing is written and
    // the result is true.
    if (j.kind != "2") continue;
    const Reading<DayNumber> day = ReadDay(j.date);
    if (day && (!earliest || *day < *earliest)) earliest = *day;
  }
  return !earliest || MarkAccountingChange(ledger, DateToText(static_cast<double>(*earliest)));
}

double AskCurrencyRate(const Ledger& ledger, Questions& questions, const std::string& base,
                       const std::string& currency, std::string_view dateText) {
  const std::string key(dateText);
  // A stored rate that is no rate is asked again, as a missing one.
  if (const Reading<double> stored = ReadRate(ReadIniString(ledger.ratesFile(), currency, key, "")); stored)
    return *stored;
  const std::string prompt = Ru("Укажите курс валюты") + " \"" + currency + "\"" + Ru(" к базовой валюте ") +
                             "\"" + base + "\"" + Ru(" на ") + key;
  // An answer that does not read as a rate is asked again, with the same prompt.
  for (;;) {
    const auto answer = questions.askRate(currency, key, prompt);
    if (!answer) return 0;  // only "Готово" gives a rate
    if (const Reading<double> rate = ReadRate(*answer); rate) {
      // Kept in the rate file's form; a rate that could not be stored is
      // still used now, and asked again the next time.
      const std::string text = RateText(*rate);
      (void)WriteIniString(ledger.ratesFile(), currency, key, text);
      // The rate returned is the one read back from its stored text, so it matches what a later
      // call reads from the file.
      return *ReadRate(text);
    }
  }
}

}  // namespace krav::accounting
