// What the statement import dialog shows, as plain values: the rows of its
// preview, the totals, the check against the bank and the summary; the
// account remembered for an account number of a statement.
#pragma once

#include <string>
#include <vector>

#include "accounting/bank_import.h"

namespace krav::app {

// A preview row's texts (cp1251): date, amount, text, operation and state.
struct PreviewRow {
  std::string date, amount, text, operation, state;
};
PreviewRow PreviewOf(const accounting::ImportRow& row);
// "новая", "уже была", "возможно, уже введена" (and "будет импортирована"
// when the person keeps such rows), "пропущена: why".
std::string StateText(const accounting::ImportRow& row, bool keepMatches);
// «Приход: 1 000.00, расход: 250.00» of the rows that would be written.
std::string TotalsText(const accounting::ImportPlan& plan);
// «новых N, уже было M, возможно, уже введены K, пропущено S».
std::string SummaryText(const accounting::ImportPlan& plan);
// The check against the bank: the statement's own figures, then its
// closing balance against the ledger's (empty when it states none).
std::string BankCheckText(const accounting::BankCheck& check);

// The operation names a row may take: those with the account on the side of
// its direction.
std::vector<std::string> OperationChoices(const Lines& operations, const accounting::Account& account,
                                          bool moneyIn);

// The ledger account remembered for a statement's account number ([BankImport]
// of the user's settings), and remembering it.
std::string RememberedAccount(const std::string& userSettings, const std::string& accountNumber);
bool RememberAccount(const std::string& userSettings, const std::string& accountNumber,
                     const std::string& account);

}  // namespace krav::app
