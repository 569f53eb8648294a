// The CSV statements of T-Bank, Sberbank and Alfa-Bank, as they export them.
#include <map>

#include "accounting/statement_parts.h"
#include "platform/encoding.h"

namespace krav::accounting::statement {
namespace {

// The columns a format names in its header (UTF-8 names, compared as keys).
struct Layout {
  const char* format;
  // Every one of these names must appear in a header line for the layout to match.
  std::vector<const char*> required;
};

// In auto mode the layouts are tried in this order and the first that fits wins.
const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts{
      {"tbank", {"Дата операции", "Статус", "Сумма платежа", "Валюта платежа", "Описание"}},
      {"alfa", {"Дата операции", "Референс проводки", "Описание операции", "Приход", "Расход"}},
      {"sber", {"Дата операции", "Категория", "Описание", "Сумма", "Валюта"}},
  };
  return layouts;
}

using Columns = std::map<std::string, std::size_t>;  // key of a column name -> its place

// The header of a format among the first lines: its line, separator and columns.
struct Header {
  // Points into the static Layouts vector; line is a 0-based index into the lines.
  const Layout* layout = nullptr;
  std::size_t line = 0;
  char sep = ';';
  Columns columns;
};

// The UTF-8 names are converted and keyed the same way as the header fields, so spelling variants
// that FoldedText folds still match.
bool Fits(const Layout& layout, const Columns& columns) {
  for (const char* name : layout.required)
    if (!columns.count(Key(Utf8ToCp1251(name)))) return false;
  return true;
}

std::optional<Header> FindHeader(const std::vector<std::string_view>& lines, std::string_view format) {
  // Only the first 20 lines are searched, each split by ';', ',' and tab in turn. A split giving
  // fewer than 4 fields, or an unclosed quote, is passed over.
  for (std::size_t i = 0; i < lines.size() && i < 20; ++i)
    for (char sep : {';', ',', '\t'}) {
      const auto fields = CsvFields(lines[i], sep);
      if (!fields || fields->size() < 4) continue;
      Header h{nullptr, i, sep, {}};
      // When a column name repeats, emplace keeps its first place.
      for (std::size_t c = 0; c < fields->size(); ++c) h.columns.emplace(Key((*fields)[c]), c);
      for (const Layout& l : Layouts())
        if ((format == "auto" || format == l.format) && Fits(l, h.columns)) {
          h.layout = &l;
          return h;
        }
    }
  return std::nullopt;
}

// One row's field of the column named (UTF-8); empty when the row is short.
std::string Field(const Header& h, const std::vector<std::string>& row, const char* name) {
  const auto it = h.columns.find(Key(Utf8ToCp1251(name)));
  // A missing column or a short row gives an empty field, which then fails the date or amount
  // parse.
  return it == h.columns.end() || it->second >= row.size() ? std::string() : row[it->second];
}

// The signed amount of a row: T-Bank and Sberbank sign it, Alfa-Bank has
// an income and an expense column.
std::optional<Kopecks> RowAmount(const Header& h, const std::vector<std::string>& row) {
  // Any layout other than tbank or sber takes the Alfa-Bank path with separate income and expense
  // columns.
  const std::string format = h.layout->format;
  if (format == "tbank") return BankAmount(Field(h, row, "Сумма платежа"));
  if (format == "sber") return BankAmount(Field(h, row, "Сумма"));
  const std::string in = Field(h, row, "Приход"), out = Field(h, row, "Расход");
  // Blank cells count as zero and the result is income minus expense. Example: Приход empty and
  // Расход "1 500,00" give 0 - 150000 = -150000 kopecks.
  const std::optional<Kopecks> a = BankAmount(in.empty() ? "0" : in), b = BankAmount(out.empty() ? "0" : out);
  if (!a || !b) return std::nullopt;
  return *a - *b;
}

// The row's text, identifier, category and currency, as the format has them.
void Describe(const Header& h, const std::vector<std::string>& row, StatementRow& r, std::string& currency) {
  const std::string format = h.layout->format;
  if (format == "tbank") {
    r.text = Field(h, row, "Описание");
    r.category = Field(h, row, "Категория");
    currency = Field(h, row, "Валюта платежа");
  } else if (format == "sber") {
    r.text = Field(h, row, "Описание");
    r.category = Field(h, row, "Категория");
    currency = Field(h, row, "Валюта");
  } else {
    r.text = Field(h, row, "Описание операции");
    r.bankId = Field(h, row, "Референс проводки");
    // "Валюта" is not among Alfa-Bank's required columns; when it is absent the currency stays
    // empty.
    currency = Field(h, row, "Валюта");
  }
}

}  // namespace

Reading<Statement> ReadBankCsv(const std::vector<std::string_view>& lines, std::string_view format) {
  const std::optional<Header> h = FindHeader(lines, format);
  if (!h) return Reading<Statement>::Not(Ru("это не выписка T-Банка, Сбербанка или Альфа-Банка в CSV"));
  Statement s;
  s.format = h->layout->format;
  // Rows start on the line after the header; lineNumber is 1-based for refusals.
  for (std::size_t i = h->line + 1; i < lines.size(); ++i) {
    const int lineNumber = static_cast<int>(i) + 1;
    // Lines holding only blanks and separators are passed over.
    if (lines[i].find_first_not_of(" \t;,") == std::string_view::npos) continue;
    const auto row = CsvFields(lines[i], h->sep);
    if (!row) return Refused(lineNumber, "кавычка не закрыта");
    StatementRow r;
    r.line = lineNumber;
    // FAILED T-Bank rows never refuse the file: an unreadable day or amount becomes 0, and the
    // amount comes from "Сумма операции", not the payment amount.
    if (s.format == "tbank" && Key(Field(*h, *row, "Статус")) == "failed") {
      r.day = BankDay(Field(*h, *row, "Дата операции")).value_or(0);
      r.amount = BankAmount(Field(*h, *row, "Сумма операции")).value_or(0);
      r.text = Field(*h, *row, "Описание");
      s.skipped.push_back({std::move(r), Ru("банк её не провёл (FAILED)")});
      continue;
    }
    const std::optional<DayNumber> day = BankDay(Field(*h, *row, "Дата операции"));
    if (!day) return Refused(lineNumber, "дата операции не читается");
    r.day = *day;
    const std::optional<Kopecks> amount = RowAmount(*h, *row);
    if (!amount) return Refused(lineNumber, "сумма не читается");
    r.amount = *amount;
    std::string currency;
    Describe(*h, *row, r, currency);
    // The first non-empty currency fixes the statement's currency, and a different one later
    // refuses the file. Rows with no currency pass either way.
    if (!currency.empty() && !s.currency.empty() && Key(currency) != Key(s.currency))
      return Refused(lineNumber, "в выписке операции в разных валютах");
    if (!currency.empty()) s.currency = currency;
    // The account number comes from the first row that has a non-empty one.
    if (s.format == "alfa" && s.accountNumber.empty()) s.accountNumber = Field(*h, *row, "Номер счета");
    s.rows.push_back(std::move(r));
  }
  return Reading<Statement>::Of(std::move(s));
}

}  // namespace krav::accounting::statement
