// QIF bank and card statements (!Type:Bank, !Type:CCard): a record per
// transaction, one field per line (D date, T amount, P payee, M memo, N
// number), ended by "^". The order of day and month is taken from the
// file's own dates where they decide it, else given; never guessed.
#include "accounting/statement_parts.h"
#include "platform/encoding.h"

namespace krav::accounting::statement {
namespace {

// A QIF date's three numbers: "dd/mm/yyyy", "mm/dd'yy", "dd.mm.yy" and the like.
struct DateParts {
  int a = 0, b = 0, year = 0;
};

std::optional<DateParts> SplitDate(std::string_view t) {
  int parts[3] = {0, 0, 0}, n = 0, digits = 0;
  for (char c : t) {
    if (c >= '0' && c <= '9') {
      if (++digits > 4) return std::nullopt;
      parts[n] = parts[n] * 10 + (c - '0');
    } else if ((c == '/' || c == '.' || c == '-' || c == '\'') && digits > 0 && n < 2) {
      ++n, digits = 0;
    } else if (c != ' ') {
      return std::nullopt;
    }
  }
  if (n != 2 || digits == 0) return std::nullopt;
  int year = parts[2];
  if (digits <= 2) year += year < 70 ? 2000 : 1900;
  return DateParts{parts[0], parts[1], year};
}

struct Transaction {
  int line = 0;
  std::string date, amount, payee, memo, number;
};

// The transactions, or the line of the first field it does not know.
std::optional<int> Transactions(const std::vector<std::string_view>& lines, std::vector<Transaction>& out) {
  Transaction t;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view l = lines[i];
    if (l.empty()) continue;
    if (t.line == 0) t.line = static_cast<int>(i) + 1;
    const std::string value(l.substr(1));
    switch (l[0]) {
      case 'D': t.date = value; break;
      case 'T':
      case 'U': t.amount = value; break;
      case 'P': t.payee = value; break;
      case 'M': t.memo = value; break;
      case 'N': t.number = value; break;
      case '^': out.push_back(t), t = Transaction(); break;
      case 'C':
      case 'L':
      case 'A':
      case 'S':
      case 'E':
      case '$':
      case '%': break;
      default: return static_cast<int>(i) + 1;
    }
  }
  if (t.line != 0) return t.line;  // a transaction without its "^"
  return std::nullopt;
}

// The order the dates decide: a first number above 12 is a day, a second one
// above 12 too; both at once cannot be.
std::optional<DateOrder> DecidedOrder(const std::vector<Transaction>& ts, int& conflictLine) {
  bool dayFirst = false, monthFirst = false;
  for (const Transaction& t : ts)
    if (const auto d = SplitDate(t.date)) {
      dayFirst = dayFirst || d->a > 12;
      monthFirst = monthFirst || d->b > 12;
      if (dayFirst && monthFirst) {
        conflictLine = t.line;
        return std::nullopt;
      }
    }
  return dayFirst ? DateOrder::DayMonth : monthFirst ? DateOrder::MonthDay : DateOrder::Unknown;
}

// "1,234.56" (commas group thousands before a decimal point) as banks elsewhere write it.
std::optional<Kopecks> QifAmount(std::string text) {
  const std::size_t point = text.rfind('.'), comma = text.find(',');
  if (point != std::string::npos && comma != std::string::npos && comma < point) std::erase(text, ',');
  return BankAmount(text);
}

std::optional<DayNumber> QifDay(const std::string& text, DateOrder order) {
  const auto d = SplitDate(text);
  if (!d) return std::nullopt;
  const int day = order == DateOrder::DayMonth ? d->a : d->b, month = order == DateOrder::DayMonth ? d->b : d->a;
  if (d->year < 1 || d->year > kLatestYear || !IsValidYmd(d->year, month, day)) return std::nullopt;
  return YmdToDay(d->year, month, day);
}

}  // namespace

Reading<Statement> ReadQif(const std::vector<std::string_view>& lines, DateOrder order) {
  const std::string type = lines.empty() ? std::string() : Key(lines[0]);
  if (type != "!type:bank" && type != "!type:ccard") return Reading<Statement>::Not(Ru("это не выписка QIF"));
  std::vector<Transaction> ts;
  if (const auto bad = Transactions(lines, ts)) return Refused(*bad, "строка QIF не читается");
  int conflict = 0;
  const std::optional<DateOrder> decided = DecidedOrder(ts, conflict);
  if (!decided) return Refused(conflict, "даты файла противоречат друг другу: где день, где месяц?");
  if (*decided != DateOrder::Unknown) {
    if (order != DateOrder::Unknown && order != *decided)
      return Reading<Statement>::Not(Ru("даты файла не того порядка дня и месяца, что указан"));
    order = *decided;
  }
  if (order == DateOrder::Unknown && !ts.empty())
    return Reading<Statement>::Not(
        Ru("по датам файла не понять, где день, а где месяц: укажите порядок (--date-order dmy или mdy)"));
  Statement s;
  s.format = "qif";
  for (const Transaction& t : ts) {
    StatementRow r;
    r.line = t.line;
    const std::optional<DayNumber> day = QifDay(t.date, order);
    if (!day) return Refused(t.line, "дата не читается");
    const std::optional<Kopecks> amount = QifAmount(t.amount);
    if (!amount) return Refused(t.line, "сумма не читается");
    r.day = *day, r.amount = *amount;
    r.text = t.payee + (!t.payee.empty() && !t.memo.empty() ? ": " : "") + t.memo;
    r.bankId = t.number;
    s.rows.push_back(std::move(r));
  }
  return Reading<Statement>::Of(std::move(s));
}

}  // namespace krav::accounting::statement
