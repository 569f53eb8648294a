// A bank statement into the journal: each row's identity kept in a file of
// the data directory, so that a row is never imported twice; an operation
// proposed for each row from the person's own rules, the bank's category or
// a default; the rows appended as ordinary operation lines, in one update.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "accounting/ledger_files.h"
#include "accounting/statement.h"

namespace krav::accounting {

enum class RowState {
  New,           // imported
  Imported,      // this row came in before ("уже была")
  MaybeEntered,  // an operation typed by hand looks like it ("возможно, уже введена")
  Skipped,       // the bank did not carry it out ("пропущена", with why)
};

struct ImportRow {
  StatementRow row;
  RowState state = RowState::New;
  std::string identity;     // as kept in the rows file
  std::string operation;    // the operations list's line proposed for it
  std::string matchedLine;  // MaybeEntered: the journal line it may be
  std::string why;          // Skipped: why (cp1251)
};

struct ImportOptions {
  std::string account;       // the ledger's account (cp1251)
  bool keepMatches = false;  // import the rows that may already be entered too
};

struct ImportPlan {
  Account account;
  std::vector<ImportRow> rows;
  std::vector<std::string> newOperations;  // default operations to add to the list
  bool keepMatches = false;
  int count(RowState state) const;
  // The rows that a write appends.
  bool writes(const ImportRow& r) const {
    return r.state == RowState::New || (r.state == RowState::MaybeEntered && keepMatches);
  }
};

// The plan of an import: every row's state and operation. False, with why
// (cp1251), when the account is not in the accounts list, its currency is
// not the statement's, or a file the plan needs cannot be read.
bool PlanImport(const Ledger& ledger, const Statement& statement, const ImportOptions& options, ImportPlan& plan,
                std::string& why);

// Appends the rows the plan writes as operations, with their identities and
// the default operations it adds, in one locked update of every file it
// touches; the accounting change mark at the earliest. Nothing is changed
// or deleted. False, with why, when nothing could be written.
bool WriteImport(const Ledger& ledger, const ImportPlan& plan, std::string& why);

// Whether the account is on the side of an operation that a row of that
// direction moves (the income side for money in).
bool OnAccountSide(std::string_view operationLine, const Account& account, bool moneyIn);
// The operation of the list of that name (letter case aside) with the
// account on that side; empty when there is none.
std::string OperationNamed(const Lines& operations, std::string_view name, const Account& account, bool moneyIn);

// The CSV mapping kept for an account in the user's settings ([BankCsv]),
// and keeping one.
std::optional<CsvMapping> SavedCsvMapping(const Ledger& ledger, const std::string& account);
bool SaveCsvMapping(const Ledger& ledger, const std::string& account, const CsvMapping& mapping);

// A rule of the person's: rows whose text holds `pattern` (letter case and
// ё aside) go to the operation named.
struct ImportRule {
  std::string pattern, operation;
};
// The rules file's rules; false when it exists but cannot be read.
bool LoadImportRules(const Ledger& ledger, std::vector<ImportRule>& rules);
// Adds a rule (the newest wins).
bool RememberImportRule(const Ledger& ledger, const ImportRule& rule);

// The statement's closing balance against the ledger's balance of the
// account at the statement's last day, after the import.
struct BankCheck {
  bool stated = false;  // the statement states a closing balance
  Kopecks bank = 0, ours = 0;
  // The first day of the statement's rows at whose end the bank's balance
  // (the closing less the rows after it) and the ledger's differ.
  std::optional<DayNumber> firstDisagreement;
  bool agrees() const { return !stated || bank == ours; }
};
bool CheckAgainstBank(const Ledger& ledger, const Statement& statement, const Account& account, BankCheck& check,
                      std::string& why);

}  // namespace krav::accounting
