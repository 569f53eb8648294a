// The synchronisation's planning and idle passes, against the tests' own
// calendar server in this process (no network, no server cost): a dry-run
// first pass over N new records, and a pass with nothing changed over N
// events. The baseline, in the same run, is writing the N records' event
// texts, which a first pass cannot do without.
#include <benchmark/benchmark.h>

#include "engine/store.h"
#include "generate.h"
#include "misbehaving_server.h"
#include "platform/files.h"
#include "sync/events.h"
#include "sync/pass.h"

namespace {

using namespace krav;

Lines Records(const std::string& root) {
  Lines records;
  LoadLines(root + "Users/bench/mess.dat", records);
  return records;
}

void EventTexts(benchmark::State& state) {
  const std::string root = bench::MakeRoot(static_cast<int>(state.range(0)), 0);
  const Lines records = Records(root);
  for (auto _ : state) {
    std::string why;
    for (const auto& r : records) benchmark::DoNotOptimize(sync::EventText(r, "uid", why));
  }
  bench::RemoveRoot(root);
}

void PlanFirstPass(benchmark::State& state) {
  test::MisbehavingServer server;
  const std::string root = bench::MakeRoot(static_cast<int>(state.range(0)), 0);
  sync::SyncSettings settings;
  settings.url = server.url();
  for (auto _ : state) {
    const sync::PassResult r = sync::RunPass(root, "bench", settings, "", true);
    if (r.status != sync::PassResult::Done) state.SkipWithError(r.error.c_str());
  }
  bench::RemoveRoot(root);
}

void IdlePass(benchmark::State& state) {
  test::MisbehavingServer server;
  const std::string root = bench::MakeRoot(static_cast<int>(state.range(0)), 0);
  sync::SyncSettings settings;
  settings.url = server.url();
  if (sync::RunPass(root, "bench", settings, "", false).status != sync::PassResult::Done)
    state.SkipWithError("the first pass failed");
  for (auto _ : state) {
    const sync::PassResult r = sync::RunPass(root, "bench", settings, "", false);
    if (r.status != sync::PassResult::Done || r.counts.puts) state.SkipWithError("the idle pass wrote");
  }
  bench::RemoveRoot(root);
}

BENCHMARK(EventTexts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanFirstPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(IdlePass)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
