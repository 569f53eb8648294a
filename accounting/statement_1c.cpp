// The 1C client-bank exchange file (1CClientBankExchange, 1.02 and 1.03):
// "key=value" lines; the account's section with its balances and totals,
// and a section per payment document.
#include <map>

#include "accounting/statement_parts.h"
#include "platform/encoding.h"

namespace krav::accounting::statement {
namespace {

using Section = std::map<std::string, std::string>;  // key (as written, cp1251) -> value

// Keys outside any section, and keys after an end marker, land in header; each document keeps the
// 1-based number of its СекцияДокумент line so a refusal can name it.
struct Parsed {
  Section header, account;
  std::vector<std::pair<int, Section>> documents;  // the first line of each, and its keys
};

// "Кодировка=DOS" names code page 866; anything else is Windows (cp1251).
std::string Decoded(std::string_view bytes) {
  // The bytes are decoded as cp866 first only to look for the encoding key; without it they are
  // decoded again through AsCp1251, so UTF-8 and cp1251 files both read.
  const std::string dos = Cp866ToCp1251(bytes);
  if (dos.find(Ru("Кодировка=DOS")) != std::string::npos) return dos;
  return AsCp1251(bytes);
}

// Returns nothing once КонецФайла is met, with p filled, and a refusal otherwise. It starts at
// index 1 because Read1C has already checked the marker on the first line.
std::optional<Reading<Statement>> Sections(const std::vector<std::string_view>& lines, Parsed& p) {
  Section* current = &p.header;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t eq = line.find('=');
    // Without '=' the whole line becomes the key, so section markers written bare are still
    // recognised.
    const std::string key(line.substr(0, eq));
    if (key == Ru("СекцияРасчСчет")) current = &p.account;
    else if (key == Ru("КонецРасчСчет") || key == Ru("КонецДокумента")) current = &p.header;
    else if (key == Ru("СекцияДокумент"))
      current = &p.documents.emplace_back(static_cast<int>(i) + 1, Section()).second;
    else if (key == Ru("КонецФайла")) return std::nullopt;
    else if (eq != std::string_view::npos) (*current)[key] = std::string(line.substr(eq + 1));
    else if (!line.empty()) return Refused(static_cast<int>(i) + 1, "строка не вида «ключ=значение»");
  }
  // Running out of lines without КонецФайла refuses the file and names the last line.
  return Refused(static_cast<int>(lines.size()), "нет «КонецФайла»: файл оборван");
}

std::string Get(const Section& s, const char* keyUtf8) {
  const auto it = s.find(Ru(keyUtf8));
  return it == s.end() ? std::string() : it->second;
}

// The account's balances and totals, when the file states them.
bool StatedFigures(const Section& account, Statement& s) {
  // A missing key leaves the figure unset and succeeds; a key present but unreadable fails the
  // whole read.
  const auto figure = [&](const char* key, std::optional<Kopecks>& to) {
    const std::string text = Get(account, key);
    if (text.empty()) return true;
    to = BankAmount(text);
    return to.has_value();
  };
  // The period is not required: an unreadable date only leaves the day unset.
  s.firstDay = BankDay(Get(account, "ДатаНачала"));
  s.lastDay = BankDay(Get(account, "ДатаКонца"));
  return figure("НачальныйОстаток", s.opening) && figure("ВсегоПоступило", s.received) &&
         figure("ВсегоСписано", s.spent) && figure("КонечныйОстаток", s.closing);
}

// A payment document as a row: money in when the account receives it.
std::optional<std::string> Document(const Section& d, const std::string& account, StatementRow& r) {
  const std::optional<DayNumber> day = BankDay(Get(d, "Дата"));
  const std::optional<Kopecks> amount = BankAmount(Get(d, "Сумма"));
  if (!day) return "дата документа не читается";
  // The amount must not be negative, because the sign comes from the direction worked out below.
  if (!amount || *amount < 0) return "сумма документа не читается";
  const bool in = Get(d, "ПолучательСчет") == account, out = Get(d, "ПлательщикСчет") == account;
  // Exactly one side must be the statement's account. A document with the account as both payer
  // and payee, or as neither, is refused.
  if (in == out) return "документ не относится к счёту выписки";
  r.day = *day;
  r.amount = in ? *amount : -*amount;
  // The "1" key is preferred, with the plain key as fallback; the text is "who: purpose", or just
  // the purpose when no name is given.
  std::string who = Get(d, in ? "Плательщик1" : "Получатель1");
  if (who.empty()) who = Get(d, in ? "Плательщик" : "Получатель");
  r.text = who + (who.empty() ? "" : ": ") + Get(d, "НазначениеПлатежа");
  // Joins the number and the date as written with "/": number 15 gives "15/" followed by the date
  // text.
  r.bankId = Get(d, "Номер") + "/" + Get(d, "Дата");
  return std::nullopt;
}

}  // namespace

Reading<Statement> Read1C(std::string_view bytes) {
  const std::string text = Decoded(bytes);
  const std::vector<std::string_view> lines = LinesOf(text);
  if (lines.empty() || lines[0].find("1CClientBankExchange") == std::string_view::npos)
    return Reading<Statement>::Not(Ru("это не файл обмена 1С с банком"));
  Parsed p;
  if (auto refused = Sections(lines, p)) return std::move(*refused);
  Statement s;
  s.format = "1c";
  s.accountNumber = Get(p.account, "РасчСчет");
  // The account section's number is preferred; the header's is the fallback.
  if (s.accountNumber.empty()) s.accountNumber = Get(p.header, "РасчСчет");
  if (s.accountNumber.empty()) return Reading<Statement>::Not(Ru("в файле 1С не указан расчётный счёт"));
  if (!StatedFigures(p.account, s)) return Reading<Statement>::Not(Ru("остатки или обороты счёта не читаются"));
  for (const auto& [line, d] : p.documents) {
    StatementRow r;
    r.line = line;
    // The first unreadable document refuses the whole file and names its section's line.
    if (const auto why = Document(d, s.accountNumber, r)) return Refused(line, *why);
    s.rows.push_back(std::move(r));
  }
  return Reading<Statement>::Of(std::move(s));
}

}  // namespace krav::accounting::statement
