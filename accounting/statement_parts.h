// The pieces the statement readers share: the file's text as cp1251 lines,
// CSV fields, and the amounts and dates in the forms banks write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/statement.h"

namespace krav::accounting::statement {

// The text of a file as cp1251: a UTF-8 text (with or without its BOM) is
// converted, any other is taken as cp1251.
std::string AsCp1251(std::string_view bytes);
// Its lines without their CR.
std::vector<std::string_view> LinesOf(std::string_view text);
// The fields of a CSV line: `sep`-separated, a field in double quotes may
// hold the separator and "" for a quote. Nothing when a quote is not closed.
std::optional<std::vector<std::string>> CsvFields(std::string_view line, char sep);
// An amount as banks write it: "+62 000,00", "-,01", "1234.56", "1 234,56 ₽".
std::optional<Kopecks> BankAmount(std::string_view text);
// "dd.mm.yyyy", optionally followed by a time: the day.
std::optional<DayNumber> BankDay(std::string_view text);
// A refusal naming the line: "строка N: why".
Reading<Statement> Refused(int line, std::string_view whyUtf8);
// Letters lowered and blanks trimmed, for comparing names of columns.
std::string Key(std::string_view text);

Reading<Statement> ReadBankCsv(const std::vector<std::string_view>& lines, std::string_view format);
Reading<Statement> Read1C(std::string_view bytes);
Reading<Statement> ReadQif(const std::vector<std::string_view>& lines, DateOrder order);
Reading<Statement> ReadOfx(std::string_view bytes);
Reading<Statement> ReadMappedCsv(std::string_view bytes, const CsvMapping& mapping);

}  // namespace krav::accounting::statement
