// A bank statement read from the file a bank hands out: its rows (the day,
// the signed amount, the text, the bank's own identifier and category) and
// the figures the bank states about them. Read from the CSV of the common
// Russian banks (T-Bank, Sberbank, Alfa-Bank), the 1C client-bank exchange
// file, QIF and OFX; the format is told from the content. Every text is cp1251.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dates.h"
#include "engine/money.h"
#include "engine/reading.h"

namespace krav::accounting {

struct StatementRow {
  DayNumber day = 0;
  Kopecks amount = 0;    // above zero: money in; below: money out
  std::string text;      // what the bank says of it: the counterparty and the purpose
  std::string bankId;    // the bank's identifier of the row; empty when the format has none
  std::string category;  // the bank's category, when it gives one
  int line = 0;          // the row's first line in the file
};

// A row the bank lists but did not carry out, and why it is left out.
struct SkippedRow {
  StatementRow row;
  std::string why;  // cp1251
};

struct Statement {
  std::string format;         // "tbank", "sber", "alfa", "1c", "qif", "ofx"
  std::string accountNumber;  // when the file names the account
  std::string currency;       // as the file names it ("RUB", "RUR", "810"); empty when it does not
  std::vector<StatementRow> rows;
  std::vector<SkippedRow> skipped;  // rows the bank marks as not carried out
  std::optional<Kopecks> opening;   // the balances and totals the bank states
  std::optional<Kopecks> received, spent, closing;
  std::optional<DayNumber> firstDay, lastDay;  // the period the bank states
};

enum class DateOrder { Unknown, DayMonth, MonthDay };

// How to read the CSV of another bank: the person's mapping of its columns
// (numbered from 1; 0 for none), made once per account.
struct CsvMapping {
  char separator = ';';
  bool utf8 = false;                                                    // else cp1251
  int skipLines = 1;                                                    // the header lines before the rows
  int date = 1, amount = 2, income = 0, expense = 0, text = 3, id = 0;  // amount, or income and expense
  DateOrder dateOrder = DateOrder::DayMonth;
  char decimalMark = ',';
  bool operator==(const CsvMapping&) const = default;
};
// The mapping as the settings keep it, and read back (nothing when the text
// is no mapping or names no date, amount and text).
std::string CsvMappingText(const CsvMapping& m);
std::optional<CsvMapping> ReadCsvMapping(std::string_view text);

struct StatementOptions {
  std::string format = "auto";  // auto, tbank, sber, alfa, 1c, qif, ofx, csv (with the mapping)
  DateOrder dateOrder = DateOrder::Unknown;
  std::optional<CsvMapping> mapping;  // format "csv"
};

// The largest statement file read.
constexpr std::size_t kMaxStatementBytes = 64u << 20;

// Reads a statement from a file's bytes (cp1251, UTF-8 with or without BOM,
// DOS for a 1C file that says so; CR LF or LF). Nothing, with why in
// Russian (cp1251), when the file is no statement of a known format or a
// row of it cannot be read: the first such line is named.
Reading<Statement> ReadStatement(std::string_view bytes, const StatementOptions& options = {});

// Why the statement's own figures do not add up (the opening, the rows and
// the closing; the rows and the stated totals); empty when they do or the
// file states none.
std::string StatementDiscrepancy(const Statement& s);

// Whether a statement's currency is the ledger's currency of that name
// ("Рубли" and RUB, RUR, 810, 643; "Доллары США" and USD, 840; "Евро" and
// EUR, 978; or the same name). A statement that names none fits any.
bool CurrencyFits(std::string_view statementCurrency, std::string_view ledgerCurrency);

}  // namespace krav::accounting
