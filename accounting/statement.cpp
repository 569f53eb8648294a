/*
 * Reads a bank statement from raw file bytes and checks it. ReadStatement refuses oversized or
 * binary input, decodes the text to cp1251 lines once, and picks a format from the content when
 * asked for "auto". It then hands off to the matching reader: QIF and the banks' CSV get the
 * shared lines, while 1C, OFX and mapped CSV get the raw bytes and decode them themselves.
 * StatementDiscrepancy checks the bank's stated totals and balances against the rows. CurrencyFits
 * matches a statement's currency code to a ledger currency name.
 */
#include "accounting/statement.h"

#include "accounting/statement_parts.h"
#include "engine/text.h"
#include "platform/encoding.h"

namespace krav::accounting {

using namespace statement;

namespace {

// The format a file's content shows: 1C by its first line, QIF by its type
// line, else one of the banks' CSV.
std::string Detected(std::string_view bytes, const std::vector<std::string_view>& lines) {
  // Only the first 64 raw bytes are searched, and 1C is tried before OFX, so a 1C file is never
  // sent to the OFX reader.
  if (bytes.substr(0, 64).find("1CClientBankExchange") != std::string_view::npos) return "1c";
  const std::string_view head = bytes.substr(0, 1024);
  if (head.find("OFXHEADER") != std::string_view::npos || head.find("<OFX>") != std::string_view::npos)
    return "ofx";
  // Key trims blanks and quotes and folds letters, so a first line such as "!Type:Bank" matches
  // the lowered prefix.
  if (!lines.empty() && Key(lines[0]).rfind("!type:", 0) == 0) return "qif";
  return "csv";
}

}  // namespace

Reading<Statement> ReadStatement(std::string_view bytes, const StatementOptions& options) {
  if (bytes.size() > kMaxStatementBytes)
    return Reading<Statement>::Not(Ru("файл больше ") + std::to_string(kMaxStatementBytes >> 20) + Ru(" МБ"));
  // A NUL byte is refused before any decoding is attempted.
  if (bytes.find('\0') != std::string_view::npos) return Reading<Statement>::Not(Ru("это не текстовый файл"));
  const std::string text = AsCp1251(bytes);
  const std::vector<std::string_view> lines = LinesOf(text);
  std::string format = options.format;
  if (format == "auto") format = Detected(bytes, lines);
  // Plain "csv" without a mapping lets ReadBankCsv find the bank from its header; "csv" with a
  // mapping goes to the mapped reader instead.
  Reading<Statement> s = format == "1c"                       ? Read1C(bytes)
                         : format == "qif"                    ? ReadQif(lines, options.dateOrder)
                         : format == "ofx"                    ? ReadOfx(bytes)
                         : format == "csv" && options.mapping ? ReadMappedCsv(bytes, *options.mapping)
                         : format == "csv"                    ? ReadBankCsv(lines, "auto")
                         : format == "tbank" || format == "sber" || format == "alfa"
                             ? ReadBankCsv(lines, format)
                             : Reading<Statement>::Not(Ru("неизвестный формат ") + format);
  // A statement with only skipped rows, such as one where every T-Bank row is FAILED, still
  // passes; only one with neither rows nor skipped rows is refused.
  if (s && s.value->rows.empty() && s.value->skipped.empty())
    return Reading<Statement>::Not(Ru("в выписке нет ни одной операции"));
  return s;
}

std::string StatementDiscrepancy(const Statement& s) {
  Kopecks in = 0, out = 0;  // the rows' money in and out, both above zero
  for (const StatementRow& r : s.rows) {
    if (r.amount > 0) in = AddMoney(in, r.amount);
    else out = AddMoney(out, -r.amount);
  }
  const auto says = [](const char* what, Kopecks stated, Kopecks rows) {
    return Ru(what) + " " + GroupedMoneyText(stated) + Ru(", а по операциям ") + GroupedMoneyText(rows);
  };
  // The checks run in this order and only the first mismatch is reported.
  if (s.received && *s.received != in) return says("в выписке поступило", *s.received, in);
  if (s.spent && *s.spent != out) return says("в выписке списано", *s.spent, out);
  // Runs only when both balances are stated. Example: opening 1000, rows +500 and -200, closing
  // 1300: 1000 + 500 - 200 = 1300, so nothing is reported.
  if (s.opening && s.closing && *s.opening + in - out != *s.closing)
    return says("конечный остаток в выписке", *s.closing, *s.opening + in - out);
  return {};
}

bool CurrencyFits(std::string_view statementCurrency, std::string_view ledgerCurrency) {
  // Both sides go through Key, so case, surrounding blanks and quotes do not matter.
  if (statementCurrency.empty()) return true;
  const std::string code = Key(statementCurrency), name = Key(ledgerCurrency);
  if (code == name) return true;
  // Each ledger currency name with the codes a statement may use for it; the ledger name must
  // match one entry and the code one of its codes.
  static const struct {
    const char* name;
    std::vector<const char*> codes;
  } kKnown[] = {{"рубли", {"rub", "rur", "810", "643", "руб", "руб."}},
                {"доллары сша", {"usd", "840", "$"}},
                {"евро", {"eur", "978", "€"}}};
  for (const auto& k : kKnown)
    if (Key(Ru(k.name)) == name)
      for (const char* c : k.codes)
        if (Key(Ru(c)) == code) return true;
  return false;
}

}  // namespace krav::accounting
