// Instruction accounting on every loop step and call, and the profiler's
// record of one call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "vm/env/fcslist.h"
#include "vm/env/publicenv.h"

namespace {

// A loop step: counting and the three end reasons, no memory accounting.
void BM_CheckInstrCallLight(benchmark::State& state) {
  tPublicEnv app;
  for (auto _ : state) app.CheckInstrCall(1);
  benchmark::DoNotOptimize(app.stepsSinceSample);
}
BENCHMARK(BM_CheckInstrCallLight);

// A call: also the memory peak, limit and warning checks.
void BM_CheckInstrCallFull(benchmark::State& state) {
  tPublicEnv app;
  for (auto _ : state) app.CheckInstrCall(0);
  benchmark::DoNotOptimize(app.stepsSinceSample);
}
BENCHMARK(BM_CheckInstrCallFull);

// Recording calls of a profile of `range(0)` functions from two places each,
// all already listed: a lookup and a place update per call.
void BM_FunctionCall(benchmark::State& state) {
  const int functions = static_cast<int>(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < functions; ++i) names.push_back("FUNCTION_" + std::to_string(i));
  tFCSList list;
  for (const std::string& name : names) {
    list.FunctionCall("MAIN.PRG", name.c_str(), 10, 0.001, "CALLER (MAIN.PRG)", 0, 0);
    list.FunctionCall("MAIN.PRG", name.c_str(), 20, 0.001, "CALLER (MAIN.PRG)", 0, 0);
  }
  size_t i = 0;
  for (auto _ : state) {
    const std::string& name = names[i++ % names.size()];
    list.FunctionCall("MAIN.PRG", name.c_str(), (i & 1) ? 10 : 20, 0.001, "CALLER (MAIN.PRG)", 0, 0);
  }
  benchmark::DoNotOptimize(list.counts[0]);
}
BENCHMARK(BM_FunctionCall)->Arg(16)->Arg(1024);

}  // namespace
