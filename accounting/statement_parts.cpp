/*
 * Holds the helpers every statement reader shares. The file is decoded to cp1251 and split into
 * lines, then into CSV fields. The helpers read bank-style amounts and dd.mm.yyyy days, build
 * line-numbered refusals, and make keys for comparing column names.
 */
#include "accounting/statement_parts.h"

#include "engine/text.h"
#include "platform/encoding.h"

namespace krav::accounting::statement {

std::string AsCp1251(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // With its BOM removed, the text is converted only when IsUtf8 accepts it; any other bytes are
  // kept as they are and taken as cp1251.
  return IsUtf8(bytes) ? Utf8ToCp1251(bytes) : std::string(bytes);
}

std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  // A final '\n' adds no empty line, while blank lines inside are kept, so index + 1 is always the
  // file's line number.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::vector<std::string>> CsvFields(std::string_view line, char sep) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // Inside quotes a doubled quote gives one quote. A lone quote only toggles quoting and is
    // never kept, even in mid-field.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == sep && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  if (quoted) return std::nullopt;
  return fields;
}

std::optional<Kopecks> BankAmount(std::string_view text) {
  std::string t;
  for (char c : text)
    if (c == '-' || c == ',' || c == '.' || (c >= '0' && c <= '9') || c == ' ' || c == '\xA0' || c == '+') t += c;
    else if (!t.empty() && c != '\t') break;  // a currency sign or word after the number
  while (!t.empty() && (t.back() == ' ' || t.back() == '\xA0')) t.pop_back();
  if (!t.empty() && t.front() == '+') t.erase(0, 1);
  // "-,01" and ",50": no digit before the decimal mark.
  const std::size_t sign = !t.empty() && t.front() == '-' ? 1 : 0;
  // "-,01" becomes "-0,01" and ",50" becomes "0,50" before ReadMoney.
  if (t.size() > sign && (t[sign] == ',' || t[sign] == '.')) t.insert(sign, "0");
  const Reading<Kopecks> k = ReadMoney(t);
  if (!k) return std::nullopt;
  return *k;
}

std::optional<DayNumber> BankDay(std::string_view text) {
  const std::string_view date = text.substr(0, text.find(' '));
  const Reading<DayNumber> day = ReadDay(date);
  // The date must be exactly 10 characters, so a one-digit day or month is refused even when
  // ReadDay accepts it.
  if (!day || date.size() != 10 || DayToYmd(*day).year > kLatestYear) return std::nullopt;
  return *day;
}

Reading<Statement> Refused(int line, std::string_view whyUtf8) {
  return Reading<Statement>::Not(Ru("строка ") + std::to_string(line) + ": " + Utf8ToCp1251(whyUtf8));
}

std::string Key(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '"')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '"')) text.remove_suffix(1);
  return FoldedText(text);  // "счёта" and "счета" are one column
}

}  // namespace krav::accounting::statement
