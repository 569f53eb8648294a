// The search by text over 100,000 records and ten years of journals (1,000
// operations a month), warm, against two baselines measured in the same
// run: reading the same files whole (the floor of any search), and GNU grep
// counting the lines that hold the text (byte for byte, no case folding).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/search.h"
#include "generate.h"
#include "ledger_data.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace {

using namespace krav;

const std::string& Root() { return bench::RecordsAndTenYearLedgerRoot(); }

std::vector<std::string> Files() {
  const std::string dir = Root() + "Users/bench/";
  std::vector<std::string> files{dir + "mess.dat"};
  for (std::string& f : JournalMonthFiles(dir)) files.push_back(std::move(f));
  return files;
}

void ReadEveryFile(benchmark::State& state) {
  const std::vector<std::string> files = Files();
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const std::string& f : files) {
      std::string text;
      LoadBytes(f, text);
      bytes += text.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["files"] = static_cast<double>(files.size());
}

const char* const kTexts[] = {"номер 99999", "напоминание", "op"};

void Grep(benchmark::State& state) {
  const std::string needle = Ru(kTexts[state.range(0)]);
  const std::string command = "LC_ALL=C grep -r -c -F -- '" + needle + "' " + Root() + "Users/bench/";
  for (auto _ : state) {
    FILE* p = ::popen(command.c_str(), "r");
    char buf[4096];
    while (p && std::fread(buf, 1, sizeof buf, p) > 0) {
    }
    if (p) ::pclose(p);
  }
}

void Search(benchmark::State& state) {
  const std::string text = Ru(kTexts[state.range(0)]);
  const DateTime now = MakeDateTime(2026, 12, 13, 10, 0);
  SearchResult r;
  for (auto _ : state) {
    r = SearchEntries(Root(), "bench", text, now);
    benchmark::DoNotOptimize(r.entries.data());
  }
  state.counters["found"] = static_cast<double>(r.found);
  state.counters["listed"] = static_cast<double>(r.entries.size());
}

BENCHMARK(ReadEveryFile)->Unit(benchmark::kMillisecond);
BENCHMARK(Grep)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(Search)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
