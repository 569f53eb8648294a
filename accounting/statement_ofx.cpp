// OFX 1.x (SGML) and 2.x (XML) bank and card statements, through libofx:
// the transactions (STMTTRN: FITID, DTPOSTED, TRNAMT, NAME, MEMO), the
// account and the ledger balance (LEDGERBAL). libofx reads only files: the
// bytes go to a private temporary file that is removed at once.
#include <libofx/libofx.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "accounting/statement_parts.h"
#include "platform/encoding.h"

namespace krav::accounting::statement {
namespace {

// libofx keeps its message switches in globals: off once, for every caller.
void Quiet() {
  static std::once_flag once;
  std::call_once(once, [] {
    ofx_PARSER_msg = ofx_DEBUG_msg = ofx_DEBUG1_msg = ofx_DEBUG2_msg = ofx_DEBUG3_msg = ofx_DEBUG4_msg =
        ofx_DEBUG5_msg = ofx_STATUS_msg = ofx_INFO_msg = ofx_WARNING_msg = ofx_ERROR_msg = 0;
  });
}

// A text of the file as cp1251: OFX 2.x and libofx's conversion give UTF-8.
std::string Text(const char* s) { return AsCp1251(s); }

std::optional<DayNumber> DayOf(time_t t) {
  std::tm local{};
  if (!::localtime_r(&t, &local) || local.tm_year + 1900 > kLatestYear || local.tm_year + 1900 < 1)
    return std::nullopt;
  return YmdToDay(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::optional<Kopecks> KopecksOf(double amount) {
  if (!std::isfinite(amount) || std::fabs(amount) * 100 > static_cast<double>(kMoneyBound)) return std::nullopt;
  return static_cast<Kopecks>(std::llround(amount * 100));
}

struct Collected {
  Statement s;
  std::string why;
};

int OnAccount(const OfxAccountData data, void* p) {
  auto& c = *static_cast<Collected*>(p);
  if (data.account_number_valid) c.s.accountNumber = Text(data.account_number);
  if (data.currency_valid) c.s.currency = data.currency;
  return 0;
}

int OnStatement(const OfxStatementData data, void* p) {
  auto& c = *static_cast<Collected*>(p);
  if (data.currency_valid) c.s.currency = data.currency;
  if (data.ledger_balance_valid) c.s.closing = KopecksOf(data.ledger_balance);
  if (data.date_start_valid) c.s.firstDay = DayOf(data.date_start);
  if (data.date_end_valid) c.s.lastDay = DayOf(data.date_end);
  return 0;
}

int OnTransaction(const OfxTransactionData data, void* p) {
  auto& c = *static_cast<Collected*>(p);
  if (!c.why.empty()) return 0;
  const std::optional<DayNumber> day = data.date_posted_valid ? DayOf(data.date_posted) : std::nullopt;
  const std::optional<Kopecks> amount = data.amount_valid ? KopecksOf(data.amount) : std::nullopt;
  if (!day || !amount) {
    c.why = Ru("операция ") + std::to_string(c.s.rows.size() + 1) + Ru(": нет даты или суммы");
    return 0;
  }
  StatementRow r;
  r.day = *day;
  r.amount = *amount;
  r.line = static_cast<int>(c.s.rows.size()) + 1;
  const std::string name = data.name_valid ? Text(data.name) : std::string();
  const std::string memo = data.memo_valid ? Text(data.memo) : std::string();
  r.text = name + (!name.empty() && !memo.empty() ? ": " : "") + memo;
  if (data.fi_id_valid) r.bankId = Text(data.fi_id);
  c.s.rows.push_back(std::move(r));
  return 0;
}

// The bytes in a temporary file of this user's only; its path, empty when none could be made.
std::string TemporaryCopy(std::string_view bytes) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/krav-ofx-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return {};
  bool written = true;
  for (std::size_t done = 0; written && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (!written) ::unlink(path.c_str());
  return written ? path : std::string();
}

}  // namespace

Reading<Statement> ReadOfx(std::string_view bytes) {
  Quiet();
  const std::string path = TemporaryCopy(bytes);
  if (path.empty()) return Reading<Statement>::Not(Ru("не удалось записать временный файл для OFX"));
  Collected c;
  c.s.format = "ofx";
  LibofxContextPtr ctx = libofx_get_new_context();
  ofx_set_account_cb(ctx, OnAccount, &c);
  ofx_set_statement_cb(ctx, OnStatement, &c);
  ofx_set_transaction_cb(ctx, OnTransaction, &c);
  libofx_proc_file(ctx, path.c_str(), OFX);
  libofx_free_context(ctx);
  ::unlink(path.c_str());
  if (!c.why.empty()) return Reading<Statement>::Not(c.why);
  if (c.s.rows.empty() && !c.s.closing) return Reading<Statement>::Not(Ru("это не выписка OFX"));
  return Reading<Statement>::Of(std::move(c.s));
}

}  // namespace krav::accounting::statement
