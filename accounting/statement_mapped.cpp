// The CSV of any other bank, read through the person's mapping of its columns.
#include <charconv>

#include "accounting/statement_parts.h"
#include "engine/text.h"
#include "platform/encoding.h"

namespace krav::accounting {

// Fields are joined by '|' in a fixed order: separator, encoding, skipLines, date, amount, income,
// expense, text, id, date order, decimal mark. ReadCsvMapping relies on this same order.
std::string CsvMappingText(const CsvMapping& m) {
  const auto n = [](int v) { return std::to_string(v); };
  return JoinFields({std::string(1, m.separator), m.utf8 ? "utf8" : "cp1251", n(m.skipLines), n(m.date),
                     n(m.amount), n(m.income), n(m.expense), n(m.text), n(m.id),
                     m.dateOrder == DateOrder::MonthDay ? "mdy" : "dmy", std::string(1, m.decimalMark)},
                    '|');
}

std::optional<CsvMapping> ReadCsvMapping(std::string_view text) {
  std::vector<std::string> f;
  SplitByChar(std::string(text), f, '|');
  // Exactly 11 fields are required, with a one-character separator and decimal mark.
  if (f.size() != 11 || f[0].size() != 1 || f[10].size() != 1) return std::nullopt;
  CsvMapping m;
  m.separator = f[0][0];
  // Any value other than "utf8" means cp1251.
  m.utf8 = f[1] == "utf8";
  int* numbers[] = {&m.skipLines, &m.date, &m.amount, &m.income, &m.expense, &m.text, &m.id};
  for (int i = 0; i < 7; ++i) {
    const std::string& s = f[static_cast<std::size_t>(i) + 2];
    // Each number must fill its whole field and lie in 0..200; a sign or a trailing character
    // rejects the mapping.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), *numbers[i]);
    if (error != std::errc() || end != s.data() + s.size() || *numbers[i] < 0 || *numbers[i] > 200)
      return std::nullopt;
  }
  // Any value other than "mdy" means day before month.
  m.dateOrder = f[9] == "mdy" ? DateOrder::MonthDay : DateOrder::DayMonth;
  m.decimalMark = f[10][0];
  // A mapping needs an amount column, or both an income and an expense column.
  const bool amounts = m.amount > 0 || (m.income > 0 && m.expense > 0);
  if (m.date == 0 || m.text == 0 || !amounts || (m.separator != ';' && m.separator != ',' && m.separator != '\t'))
    return std::nullopt;
  return m;
}

namespace statement {
namespace {

// Columns are 1-based; 0, or a number past the row's end, gives an empty field.
std::string Column(const std::vector<std::string>& row, int number) {
  return number > 0 && static_cast<std::size_t>(number) <= row.size() ? row[static_cast<std::size_t>(number) - 1]
                                                                      : std::string();
}

// An amount with the mapping's decimal mark: the other mark groups digits.
std::optional<Kopecks> MappedAmount(std::string text, char mark) {
  // An empty cell reads as zero, so a blank income or expense cell adds nothing.
  if (text.empty()) return 0;
  // With mark ',' the text "1.234,56" becomes "1234,56"; with mark '.' the text "1,234.56" becomes
  // "1234.56".
  std::erase(text, mark == ',' ? '.' : ',');
  return BankAmount(text);
}

// A date of three numbers in the mapping's order, a time after it allowed.
std::optional<DayNumber> MappedDay(const std::string& text, DateOrder order) {
  int part[3] = {0, 0, 0}, n = 0, digits = 0;
  // Only the text before the first space is read, so a trailing time is ignored.
  for (char c : text.substr(0, text.find(' '))) {
    // Each part holds 1 to 4 digits, and the parts are separated by '.', '/' or '-'. Any other
    // character, a fourth part or an empty part rejects the date.
    if (c >= '0' && c <= '9' && digits < 4) part[n] = part[n] * 10 + (c - '0'), ++digits;
    else if ((c == '.' || c == '/' || c == '-') && n < 2 && digits > 0) ++n, digits = 0;
    else return std::nullopt;
  }
  if (n != 2 || digits == 0) return std::nullopt;
  // A first part above 31 means year first, and the mapping's order is then ignored.
  const bool yearFirst = part[0] > 31;  // 2026-03-05
  // A year below 100 gets 2000 added: parts 5, 3, 24 in DayMonth order give day 5, month 3, year
  // 2024.
  const int year = yearFirst ? part[0] : part[2] < 100 ? 2000 + part[2] : part[2];
  const int day = yearFirst ? part[2] : order == DateOrder::MonthDay ? part[1] : part[0];
  const int month = yearFirst ? part[1] : order == DateOrder::MonthDay ? part[0] : part[1];
  if (year > kLatestYear || !IsValidYmd(year, month, day)) return std::nullopt;
  return YmdToDay(year, month, day);
}

}  // namespace

Reading<Statement> ReadMappedCsv(std::string_view bytes, const CsvMapping& m) {
  // A BOM is stripped whatever the mapping's encoding says.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  const std::string text = m.utf8 ? Utf8ToCp1251(bytes) : std::string(bytes);
  const std::vector<std::string_view> lines = LinesOf(text);
  Statement s;
  s.format = "csv";
  // The first skipLines lines are skipped; line numbers in refusals are 1-based.
  for (std::size_t i = static_cast<std::size_t>(m.skipLines); i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    if (lines[i].find_first_not_of(" \t;,") == std::string_view::npos) continue;
    const auto row = CsvFields(lines[i], m.separator);
    if (!row) return Refused(line, "кавычка не закрыта");
    StatementRow r;
    r.line = line;
    const std::optional<DayNumber> day = MappedDay(Column(*row, m.date), m.dateOrder);
    if (!day) return Refused(line, "дата не читается");
    // With amount 0 the empty column reads as zero here and is replaced by income minus expense
    // below.
    std::optional<Kopecks> amount = MappedAmount(Column(*row, m.amount), m.decimalMark);
    if (m.amount == 0) {
      const auto in = MappedAmount(Column(*row, m.income), m.decimalMark);
      const auto out = MappedAmount(Column(*row, m.expense), m.decimalMark);
      // The expense is taken without its sign, so "300" and "-300" are both money out: income
      // empty and expense "-300" give 0 - 300.
      amount = in && out ? std::optional<Kopecks>(*in - (*out < 0 ? -*out : *out)) : std::nullopt;
    }
    if (!amount) return Refused(line, "сумма не читается");
    r.day = *day;
    r.amount = *amount;
    r.text = Column(*row, m.text);
    r.bankId = Column(*row, m.id);
    s.rows.push_back(std::move(r));
  }
  return Reading<Statement>::Of(std::move(s));
}

}  // namespace statement
}  // namespace krav::accounting
