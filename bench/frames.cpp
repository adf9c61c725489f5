// Frames and statement lists: looking a variable up in a frame's table (by
// name, and in the bucket a compiled node keeps), and the run loop of a
// statement list with the heap allocations it makes per statement (the
// counter "allocations/statement", 0 when the loop allocates nothing).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "vm/env/env.h"
#include "vm/env/localenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"

// Every heap allocation of the program passes here; only those made while
// `counting` is on are counted.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

extern "C" void* malloc(size_t size) {
  if (counting) ++allocations;
  return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
  if (counting) ++allocations;
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
  if (counting) ++allocations;
  return __libc_realloc(block, size);
}

namespace {

// A statement that does nothing.
class Nop : public tInstrVar {
 public:
  int run(tLocalEnv*, tDebugger*) override { return 0; }
};

std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("NVALUE" + std::to_string(i));
  return names;
}

void BM_VariableLookupByName(benchmark::State& state) {
  tPublicEnv app;
  tLocalEnv frame(nullptr, &app, nullptr);
  const std::vector<std::string> names = Names(static_cast<int>(state.range(0)));
  tVariableList* vars = frame.VarList();
  for (const std::string& name : names) vars->getVar(name.c_str(), 255, &frame, 1);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vars->getVar(names[i].c_str(), 255, &frame, 1));
    if (++i == names.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VariableLookupByName)->Arg(16)->Arg(512)->Arg(8192);

void BM_VariableLookupInBucket(benchmark::State& state) {
  tPublicEnv app;
  tLocalEnv frame(nullptr, &app, nullptr);
  const std::vector<std::string> names = Names(static_cast<int>(state.range(0)));
  std::vector<int> buckets;
  tVariableList* vars = frame.VarList();
  for (const std::string& name : names) {
    vars->getVar(name.c_str(), 255, &frame, 1);
    buckets.push_back(tVariableList::hashfunc(name.c_str()));
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(vars->getVar(buckets[i], names[i].c_str(), 255, &frame, 1, nullptr));
    if (++i == names.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VariableLookupInBucket)->Arg(16)->Arg(512)->Arg(8192);

void BM_StatementListRun(benchmark::State& state) {
  tPublicEnv app;
  tLocalEnv frame(nullptr, &app, nullptr);
  const int members = static_cast<int>(state.range(0));
  tStatList list;
  for (int i = 0; i < members; ++i) list.Add(new Nop());
  list.run(&frame, nullptr);  // the members' values take their contents once
  allocations = 0;
  counting = true;
  for (auto _ : state) benchmark::DoNotOptimize(list.run(&frame, nullptr));
  counting = false;
  const double statements = static_cast<double>(state.iterations()) * members;
  state.SetItemsProcessed(static_cast<int64_t>(statements));
  state.counters["allocations/statement"] = static_cast<double>(allocations) / statements;
}
BENCHMARK(BM_StatementListRun)->Arg(8)->Arg(1024);

}  // namespace
