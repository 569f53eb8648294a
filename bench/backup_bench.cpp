// The day's backup of a data directory of 100,000 records and ten years of
// journals (120 files), beside copying the same files with "cp -l" and "cp"
// in the same run: the backup is built fresh each time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/backup.h"
#include "generate.h"
#include "ledger_data.h"

namespace {

using namespace krav;

const std::string& Root() { return bench::RecordsAndTenYearLedgerRoot(); }

std::string DataDir() { return Root() + "Users/bench/"; }

void RemoveBackups() {
  std::error_code ec;
  std::filesystem::remove_all(BackupDir(DataDir()), ec);
  std::filesystem::remove_all(Root() + "copy", ec);
}

void DailyBackup(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    RemoveBackups();
    state.ResumeTiming();
    if (!EnsureDailyBackup(DataDir(), Today())) state.SkipWithError("no backup");
  }
  state.counters["files"] = static_cast<double>(DataFiles(DataDir()).size());
  RemoveBackups();
}

// The same files by the shell's cp: hard links, then copies.
void CopyWith(benchmark::State& state, const char* how) {
  std::string files;
  for (const auto& f : DataFiles(DataDir())) files += " " + f;
  const std::string cmd =
      "cd " + DataDir() + " && mkdir -p ../../copy/Plan && cp " + how + " --parents" + files + " ../../copy/";
  for (auto _ : state) {
    state.PauseTiming();
    RemoveBackups();
    state.ResumeTiming();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("cp failed");
  }
  RemoveBackups();
}

void CpLink(benchmark::State& state) { CopyWith(state, "-l"); }
void Cp(benchmark::State& state) { CopyWith(state, ""); }

BENCHMARK(DailyBackup)->Unit(benchmark::kMillisecond);
BENCHMARK(CpLink)->Unit(benchmark::kMillisecond);
BENCHMARK(Cp)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
