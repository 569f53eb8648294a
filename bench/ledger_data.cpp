/*
 * Builds the benchmark ledgers: ten years of generated monthly journals with their accounts and
 * base currency. Each ledger is made once per process on first use and shared by every benchmark
 * that asks for it. MakeLedgerCold can be called between runs to make a ledger cold again.
 */
#include "ledger_data.h"

#include "generate.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/text.h"
#include "platform/encoding.h"
#include "platform/ini.h"

namespace krav::bench {

using namespace accounting;

const Ledger& TenYearLedger() {
  // This static local is built on the first call only; later calls get the same ledger, already
  // written.
  static Ledger ledger = [] {
    Ledger l{ScratchDir("krav-bench-buh"), "bench"};
    WriteTenYearLedger(l);
    return l;
  }();
  return ledger;
}

const std::string& RecordsAndTenYearLedgerRoot() {
  static const std::string root = [] {
    const std::string r = MakeRoot(100000, 0);
    WriteTenYearLedger(Ledger{r, "bench"});
    return r;
  }();
  return root;
}

void WriteTenYearLedger(const Ledger& l) {
  ForceDir(l.dataDir() + "Plan");
  ForceDir(l.root + "Temp");
  std::vector<std::string> refs;
  for (int a = 0; a < kLedgerAccounts; ++a)
    refs.push_back(
        AccountReference({Ru("Счет ") + std::to_string(a), Ru("Рубли"), a < 4 ? SavingsType() : TurnoverType()}));
  // The fixed seed gives the same journals on every run.
  std::mt19937 rng(7);
  for (int y = kLedgerFirstYear; y < kLedgerFirstYear + kLedgerYears; ++y)
    for (int m = 1; m <= 12; ++m) {
      const std::string month = "01." + PadLeft(std::to_string(m), "00") + "." + std::to_string(y);
      std::ofstream out(FsPath(l.journalFile(month)), std::ios::binary);
      for (int i = 0; i < kLedgerPerMonth; ++i) {
        // For a month text "01.MM.YYYY", substr(2) leaves ".MM.YYYY", and the drawn day goes in
        // front of it. Days stay within 1 to 28, so every date is valid in any month.
        const std::string date = PadLeft(std::to_string(1 + rng() % 28), "00") + month.substr(2);
        const std::string& in = refs[rng() % kLedgerAccounts];
        // The outgoing account is always one of the first four, the savings accounts.
        const std::string& outRef = refs[rng() % 4];
        // Amounts run from 0.01 to 1000.00, as 1 to 100000 divided by 100.
        out << "2" << kSep3 << date << kSep3 << PadLeft(std::to_string(rng() % 24), "00") << ":00" << kSep3
            << "op " << kSep3 << "op" << kSep1 << in << kSep1 << outRef << kSep3 << "" << kSep3
            << (1 + rng() % 100000) / 100.0 << "\r\n";
      }
    }
  (void)WriteIniString(l.settingsFile(), kBuhSection, kBaseCurrencyKey, Ru("Рубли"));
}

void MakeLedgerCold(const Ledger& l) {
  for (const auto& entry : std::filesystem::directory_iterator(FsPath(l.dataDir() + "Plan")))
    if (entry.path().extension() == ".ost") std::filesystem::remove(entry.path());
  (void)WriteIniString(l.settingsFile(), kBuhSection, kLastChangesKey, "01.01.2017");
}

}  // namespace krav::bench
