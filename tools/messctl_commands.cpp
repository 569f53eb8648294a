/*
 * Runs the commands messctl carries itself on a Command that ReadCommand has already checked.
 * RunCoreCommand picks by name, and collect is the fallback for any other name. Each command reads
 * the user's data through the engine or accounting layer, converts cp1251 text to UTF-8 for the
 * terminal, and prints results to standard output and messages to the error stream. The exit
 * status is 0 when done, 1 for a file not read or written, 2 from Fail or a missing backup, and 3
 * when ImportBank's balance disagrees with the bank's.
 */
#include "tools/messctl_commands.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "accounting/balances.h"
#include "accounting/bank_import.h"
#include "accounting/ledger_export.h"
#include "app/logic/quick_entry.h"
#include "engine/backup.h"
#include "engine/line_views.h"
#include "engine/money.h"
#include "engine/occurrences.h"
#include "engine/search.h"
#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "shell/paths.h"
#include "tools/listing.h"

namespace krav::messctl {

// Collects and prints one month at a time into the same out list; a copy of the options is needed
// because autoDelete is switched off after the first month.
int Collect(const Command& c) {
  CollectOptions options = c.options;
  // A month at a time, so that the memory stays bounded however long the range.
  Occurrences out;
  // For 15.01 to 10.03 the loop collects 15.01–31.01, then 01.02 to the end of February, then
  // 01.03–10.03; each chunk ends at its month's last day or at the range's end.
  for (DayNumber from = DayOf(c.first), end = DayOf(c.last); from <= end;) {
    const DayNumber monthEnd = std::min<DayNumber>(end, DayOf(LastDayOfMonth(static_cast<double>(from))));
    if (!CollectOccurrences(out, static_cast<double>(from), static_cast<double>(monthEnd), c.root, c.user,
                            options)) {
      std::cerr << "messctl: файл записей в " << FsPath(shell::DataDir(c.root, c.user)) << " не читается\n";
      return 1;
    }
    // Outdated means before the whole range: only the first month may remove.
    options.autoDelete = false;
    if (c.raw) {
      PrintLines(out);
    } else {
      PrintReadable(out);
    }
    // Flushed after every month, so output appears as each month is done.
    std::fflush(stdout);
    from = monthEnd + 1;
  }
  return 0;
}

// One tab-separated line per account, in the order ComputeBalanceTotals returns them; names,
// currency and type are converted from cp1251, amounts go through MoneyText.
int PrintBalances(const Command& c) {
  using namespace accounting;
  const Ledger ledger{c.root, c.user};
  std::vector<AccountBalance> accounts;
  std::string error;
  if (!ComputeBalanceTotals(ledger, c.last, c.first, accounts, &error)) {
    std::cerr << "messctl: остатки не посчитаны. " << Cp1251ToUtf8(error) << "\n";
    return 1;
  }
  for (const auto& [col, totals] : accounts) {
    std::cout << Cp1251ToUtf8(col.name) << "\t" << Cp1251ToUtf8(col.currency) << "\t" << Cp1251ToUtf8(col.type)
              << "\t" << MoneyText(totals.opening) << "\t" << MoneyText(totals.income) << "\t"
              << MoneyText(totals.expense) << "\t" << MoneyText(totals.closing) << "\n";
  }
  return 0;
}

// Exports the ledger as plain-text journal and prints the text or saves it to --output.
int ExportLedger(const Command& c) {
  const accounting::Ledger ledger{c.root, c.user};
  DateTime first = c.first, last = c.last;
  // By default everything from the first operation ever entered up to today.
  if (c.from.empty()) {
    const Reading<DayNumber> firstDate =
        ReadDay(ReadIniString(ledger.settingsFile(), accounting::kBuhSection, accounting::kFirstDateKey, ""));
    // A missing or unreadable first date falls back to today.
    first = static_cast<double>(firstDate ? *firstDate : Today());
  }
  // Without --to the end is today, or first when the first date lies after today, so the range is
  // never reversed.
  if (c.to.empty()) last = std::max(first, static_cast<double>(Today()));
  int skipped = 0;
  std::vector<std::string> renamed;
  std::string error;
  const std::string text = accounting::ExportPlainTextJournal(ledger, first, last, &skipped, &renamed, &error);
  if (!error.empty()) {
    std::cerr << "messctl: журнал не выгружен: " << error << "\n";
    return 1;
  }
  // Renamed accounts and skipped operations are warnings only; the status still comes from
  // PrintOrSave.
  for (const auto& r : renamed) std::cerr << "messctl: " << r << "\n";
  if (skipped > 0)
    std::cerr << "messctl: " << skipped << " операций с суммой больше тысячи миллиардов не выгружено\n";
  return PrintOrSave(c.output, text);
}

namespace {

// "list" is accepted only as the single word; everything else must be restore DAY, optionally
// followed by file names.
int Backup(const Command& c) {
  const std::string dir = shell::DataDir(c.root, c.user);
  if (c.words.size() == 1 && c.words[0] == "list") {
    std::string out;
    for (const auto& day : ListBackups(dir)) {
      out += day.name + "\n";
      for (const auto& f : day.files) out += "  " + Cp1251ToUtf8(f.name) + "\t" + std::to_string(f.size) + "\n";
    }
    std::cout << out;
    return 0;
  }
  if (c.words.size() < 2 || c.words[0] != "restore")
    return Fail("нужно backup list или backup restore ДЕНЬ [ФАЙЛ ...]");
  std::vector<std::string> files;
  // Words after the day are file names, converted to cp1251 like the stored names.
  for (std::size_t i = 2; i < c.words.size(); ++i) files.push_back(Utf8ToCp1251(c.words[i]));
  std::string error;
  // Checked before the restore so that a failure returns 2 when the day's copy does not exist and
  // 1 for any other failure.
  const bool exists = DirExists(BackupDir(dir) + c.words[1]);
  if (!RestoreBackup(dir, c.words[1], files, error)) {
    std::cerr << "messctl: " << Cp1251ToUtf8(error) << "\n";
    return exists ? 1 : 2;
  }
  std::cout << "восстановлено из " << c.words[1] << "\n";
  return 0;
}

// The statement file read and checked: its own figures must add up.
bool ReadBankFile(const Command& c, const accounting::Ledger& ledger, accounting::Statement& statement) {
  std::string bytes;
  const int error = LoadBytesAtMost(Utf8ToCp1251(c.input), accounting::kMaxStatementBytes, bytes);
  if (error != 0) {
    std::cerr << "messctl: " << c.input << ": "
              << (error == EFBIG ? "файл больше " + std::to_string(accounting::kMaxStatementBytes >> 20) + " МБ"
                                 : std::string(std::strerror(error)))
              << "\n";
    return false;
  }
  accounting::StatementOptions options;
  options.format = c.format;
  if (c.format == "csv") {
    // A mapping typed on the command line takes precedence over the one saved for the account.
    options.mapping = c.csvMapping.empty() ? accounting::SavedCsvMapping(ledger, Utf8ToCp1251(c.account))
                                           : accounting::ReadCsvMapping(c.csvMapping);
    if (!options.mapping) {
      std::cerr << "messctl: для счёта «" << c.account << "» нет разметки CSV: задайте --csv-mapping\n";
      return false;
    }
  }
  // An empty --date-order leaves the order Unknown for ReadStatement to decide.
  options.dateOrder = c.dateOrder == "dmy"   ? accounting::DateOrder::DayMonth
                      : c.dateOrder == "mdy" ? accounting::DateOrder::MonthDay
                                             : accounting::DateOrder::Unknown;
  Reading<accounting::Statement> read = accounting::ReadStatement(bytes, options);
  if (!read) {
    std::cerr << "messctl: " << c.input << ": " << Cp1251ToUtf8(read.why) << "\n";
    return false;
  }
  // A non-empty text means the statement's own figures do not add up, so nothing is imported.
  if (const std::string off = accounting::StatementDiscrepancy(*read); !off.empty()) {
    std::cerr << "messctl: " << c.input << ": выписка не сходится: " << Cp1251ToUtf8(off) << "\n";
    return false;
  }
  statement = std::move(*read.value);
  return true;
}

// The totals line is prefixed "будет: " for a dry run; then every row that may already be entered
// is listed.
void PrintImportSummary(const accounting::ImportPlan& plan, bool dryRun) {
  using accounting::RowState;
  std::cout << (dryRun ? "будет: " : "") << "новых " << plan.count(RowState::New) << ", уже было "
            << plan.count(RowState::Imported) << ", возможно, уже введены " << plan.count(RowState::MaybeEntered)
            << ", пропущено " << plan.count(RowState::Skipped) << "\n";
  for (const auto& r : plan.rows)
    if (r.state == RowState::MaybeEntered)
      std::cout << "возможно, уже введена: " << DateToText(static_cast<double>(r.row.day)) << " "
                << MoneyText(r.row.amount) << " " << Cp1251ToUtf8(r.row.text) << "\n";
}

// Reads the statement, plans the import, prints the summary, then stops on --dry-run. Otherwise it
// writes the import, saves a typed mapping, and compares the balance with the bank's.
int ImportBank(const Command& c) {
  const accounting::Ledger ledger{c.root, c.user};
  accounting::Statement statement;
  if (!ReadBankFile(c, ledger, statement)) return 1;
  accounting::ImportPlan plan;
  std::string why;
  if (!accounting::PlanImport(ledger, statement, {Utf8ToCp1251(c.account), c.keepMatches}, plan, why)) {
    std::cerr << "messctl: " << Cp1251ToUtf8(why) << "\n";
    return 1;
  }
  PrintImportSummary(plan, c.dryRun);
  if (c.dryRun) return 0;
  if (!accounting::WriteImport(ledger, plan, why)) {
    std::cerr << "messctl: " << Cp1251ToUtf8(why) << "\n";
    return 1;
  }
  // The mapping is saved only after a successful write, and its result is ignored; the dereference
  // relies on ReadCommonOption having accepted the same text.
  if (!c.csvMapping.empty())
    (void)accounting::SaveCsvMapping(ledger, plan.account.name, *accounting::ReadCsvMapping(c.csvMapping));
  // After a successful write, why may still hold a warning, printed but not changing the status.
  if (!why.empty()) std::cerr << "messctl: " << Cp1251ToUtf8(why) << "\n";
  accounting::BankCheck check;
  if (!accounting::CheckAgainstBank(ledger, statement, plan.account, check, why)) {
    std::cerr << "messctl: сверка с банком не сделана: " << Cp1251ToUtf8(why) << "\n";
    return 1;
  }
  // A statement without a stated closing balance ends with 0 and no comparison line.
  if (!check.stated) return 0;
  std::cout << "остаток по выписке " << GroupedMoneyText(check.bank) << ", в учёте "
            << GroupedMoneyText(check.ours)
            << (check.agrees() ? ": сходится" : ": расходится на " + GroupedMoneyText(check.ours - check.bank));
  if (check.firstDisagreement)
    std::cout << ", впервые на конец " << DateToText(static_cast<double>(*check.firstDisagreement));
  std::cout << "\n";
  return check.agrees() ? 0 : 3;
}

}  // namespace

// A reminder from a quick-entry phrase, read as the planner reads it.
int AddReminder(const Command& c) {
  std::string phrase;
  for (const std::string& w : c.words) phrase += (phrase.empty() ? "" : " ") + w;
  if (const std::string letter = FirstCharOutsideCp1251(phrase); !letter.empty()) {
    std::cerr << "messctl: в фразе есть буква «" << letter << "», которой нет в кодировке 1251\n";
    return 1;
  }
  const app::QuickEntry entry = app::ReadQuickEntry(Utf8ToCp1251(phrase), Now());
  // An entry with no records was not understood; why gives the reason and nothing is saved.
  if (entry.records.empty()) {
    std::cerr << "messctl: " << Cp1251ToUtf8(entry.why) << "\n";
    return 1;
  }
  std::cout << Cp1251ToUtf8(entry.understood) << "\n";
  if (c.dryRun) {
    std::cout << "не записано (--dry-run)\n";
    return 0;
  }
  const app::SaveResult saved = app::SaveQuickEntry(entry, c.root, c.user);
  if (!saved.saved) {
    std::cerr << "messctl: " << Cp1251ToUtf8(saved.message) << "\n";
    return 1;
  }
  // The count is the number of records the phrase produced; for example, every weekday gives five.
  std::cout << "записано: " << entry.records.size() << "\n";
  return 0;
}

// The kind of a found line as the listing names it.
const char* KindName(std::string_view kind) {
  if (kind == "1") return "заметка";
  if (kind == "2") return "операция";
  if (kind == "4") return "действие";
  return "напоминание";
}

// The entries whose text holds the words, one line each.
int Search(const Command& c) {
  std::string text;
  for (const std::string& w : c.words) text += (text.empty() ? "" : " ") + w;
  if (const std::string letter = FirstCharOutsideCp1251(text); !letter.empty())
    return Fail("в тексте есть буква «" + letter + "», которой нет в кодировке 1251");
  // The limit is measured after conversion, where each letter is one cp1251 byte.
  if (Utf8ToCp1251(text).size() > kLongestSearch)
    return Fail("search: текст длиннее " + std::to_string(kLongestSearch) + " знаков");
  const SearchResult found = SearchEntries(c.root, c.user, Utf8ToCp1251(text), Now());
  for (const FoundEntry& e : found.entries) {
    std::string when = e.when.empty() ? std::string("—") : e.when;
    // When is never empty here; a trailing space marks a whole-day date and is removed.
    if (when.back() == ' ') when.pop_back();  // a whole day: the date alone
    std::cout << when << '\t' << KindName(LineKind(e.line)) << '\t' << Cp1251ToUtf8(std::string(LineText(e.line)))
              << '\n';
  }
  // found counts every match, and entries holds only those printed, so the difference is reported.
  if (found.found > found.entries.size()) std::cout << "… и ещё " << found.found - found.entries.size() << "\n";
  // An unread file makes the status 1 even though the matches found are already printed.
  if (!found.unreadable.empty()) {
    std::cerr << "messctl: файл " << FsPath(found.unreadable) << " не прочитан: поиск неполон\n";
    return 1;
  }
  return 0;
}

// Any name not matched here, in practice collect, falls through to Collect.
int RunCoreCommand(const Command& c) {
  if (c.name == "add") return AddReminder(c);
  if (c.name == "search") return Search(c);
  if (c.name == "import-bank") return ImportBank(c);
  if (c.name == "backup") return Backup(c);
  if (c.name == "balances") return PrintBalances(c);
  if (c.name == "export-ledger") return ExportLedger(c);
  return Collect(c);
}

}  // namespace krav::messctl
