/*
 * Turns an accounting import plan into the cp1251 texts of the statement import dialog: preview
 * rows, row states, totals, a summary and the check against the bank's balance. It also lists the
 * operations a row can take on an account, and it reads and writes the ledger account remembered
 * for a statement's account number in the [BankImport] section of the user's settings.
 */
#include "app/logic/bank_import_view.h"

#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/ini.h"

namespace krav::app {

using accounting::RowState;

std::string StateText(const accounting::ImportRow& row, bool keepMatches) {
  switch (row.state) {
    case RowState::Skipped: return Ru("пропущена: ") + row.why;
    case RowState::New: return Ru("новая");
    case RowState::Imported: return Ru("уже была");
    case RowState::MaybeEntered:
      // keepMatches changes only the text for this state.
      return keepMatches ? Ru("возможно, уже введена — будет импортирована") : Ru("возможно, уже введена");
  }
  // Reached only for a state value outside the enum; gives an empty text.
  return {};
}

PreviewRow PreviewOf(const accounting::ImportRow& row) {
  return {DateToText(static_cast<double>(row.row.day)), GroupedMoneyText(row.row.amount), row.row.text,
          accounting::ParseOperationLine(row.operation).name, StateText(row, false)};
}

std::string TotalsText(const accounting::ImportPlan& plan) {
  Kopecks in = 0, out = 0;
  for (const auto& r : plan.rows) {
    // Only rows the plan would write are counted. A positive amount counts as income; other
    // amounts are added to the expense total as their absolute value.
    if (!plan.writes(r)) continue;
    if (r.row.amount > 0) in = AddMoney(in, r.row.amount);
    else out = AddMoney(out, -r.row.amount);
  }
  return Ru("Будет импортировано: приход ") + GroupedMoneyText(in) + Ru(", расход ") + GroupedMoneyText(out);
}

std::string SummaryText(const accounting::ImportPlan& plan) {
  return Ru("новых ") + std::to_string(plan.count(RowState::New)) + Ru(", уже было ") +
         std::to_string(plan.count(RowState::Imported)) + Ru(", возможно, уже введены ") +
         std::to_string(plan.count(RowState::MaybeEntered)) + Ru(", пропущено ") +
         std::to_string(plan.count(RowState::Skipped));
}

std::string BankCheckText(const accounting::BankCheck& check) {
  // When the statement gives no closing balance, the result is empty.
  if (!check.stated) return {};
  std::string text =
      Ru("Остаток по выписке ") + GroupedMoneyText(check.bank) + Ru(", в учёте ") + GroupedMoneyText(check.ours);
  if (check.agrees()) return text + Ru(": сходится");
  // The difference is ours minus the bank's. For example, ours 1000.00 and bank 1250.00 shows
  // -250.00.
  text += Ru(": расходится на ") + GroupedMoneyText(check.ours - check.bank);
  if (check.firstDisagreement)
    text += Ru(", впервые на конец ") + DateToText(static_cast<double>(*check.firstDisagreement));
  return text;
}

std::vector<std::string> OperationChoices(const Lines& operations, const accounting::Account& account,
                                          bool moneyIn) {
  std::vector<std::string> names;
  for (const auto& line : operations)
    if (accounting::OnAccountSide(line, account, moneyIn))
      names.push_back(accounting::ParseOperationLine(line).name);
  return names;
}

std::string RememberedAccount(const std::string& userSettings, const std::string& accountNumber) {
  // Without an account number nothing is read.
  if (accountNumber.empty()) return {};
  return ReadIniString(userSettings, "BankImport", accountNumber, "");
}

bool RememberAccount(const std::string& userSettings, const std::string& accountNumber,
                     const std::string& account) {
  // An empty account number counts as success, and nothing is written.
  return accountNumber.empty() || WriteIniString(userSettings, "BankImport", accountNumber, account);
}

}  // namespace krav::app
