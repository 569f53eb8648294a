// A bank statement over any bytes: read or refused with a reason, never
// both; every row read has a real day, an amount within the ledger's bound
// and texts without line breaks; the check of its figures always answers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "accounting/statement.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krav;
  using namespace krav::accounting;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // OFX is read by libofx, a parser of its own with its own checks, not fuzzed here.
  if (bytes.find("OFX") != std::string::npos) return 0;
  for (const DateOrder order : {DateOrder::Unknown, DateOrder::DayMonth, DateOrder::MonthDay}) {
    StatementOptions options;
    options.dateOrder = order;
    const Reading<Statement> s = ReadStatement(bytes, options);
    KRAV_FUZZ_CHECK(s.value.has_value() != !s.why.empty());
    if (!s) continue;
    for (const StatementRow& r : s.value->rows) {
      KRAV_FUZZ_CHECK(r.day >= YmdToDay(1, 1, 1) && r.day <= YmdToDay(kLatestYear, 12, 31));
      KRAV_FUZZ_CHECK(r.amount <= kMoneyBound && r.amount >= -kMoneyBound);
      KRAV_FUZZ_CHECK(r.text.find('\n') == std::string::npos);
    }
    (void)StatementDiscrepancy(*s.value);
  }
  return 0;
}
