// The interpreter on compiled source: loops of arithmetic, text joins,
// comparisons, user-function calls, array reads and cached macros, each
// compiled once and run through the engine as a server runs a function;
// and method calls, whose node is built by hand around a compiled method. The counter "ops/s" counts the
// operations of the loop body (given with each benchmark), not the loop's
// own counting.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "compiler/norelparse/ayaccclass.h"
#include "db/dbenv/dbenv.h"
#include "vm/objects/classinst.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/objs.h"
#include "vm/env/program.h"
#include "vm/nodes/statlist.h"

// Every application the benchmarks make owns its database environment, as
// in the server.
const bool dbEnvRegistered = (Halvor::DB::RegisterDBEnvFactory(), true);

namespace {

constexpr int kIterations = 10000;

// One compiled program and a call of its function T with the loop count.
class Compiled {
 public:
  explicit Compiled(const std::string& source) {
    norelparse::RegisterNorelParser();
    program = std::make_unique<tProgram>(&env);
    program->SrcName("bench/interp.gdw");
    static_cast<norelparse::AYaccClass*>(env.getYaccClass())->setMessagesSuppressed(true);
    int line = 0, column = 0;
    tString error;
    ok = program->compile(source.c_str(), &env, line, column, error, 0, 0, 0);
    auto* args = new tStatList(1u);
    args->Add(new tConst(1u, eConstNumber, std::to_string(kIterations).c_str()));
    call = std::make_unique<tInterFunctionCall>(1u, nullptr, args, nullptr);
    call->SetFuncName("T");
  }

  // False when the program did not compile or its run raised.
  bool Run() {
    if (!ok) return false;
    try {
      call->run(&env.baseFrame, nullptr);
    } catch (tRtException* e) {
      delete e;
      return false;
    }
    return true;
  }

  bool ok = false;
  tPublicEnv env;

 private:
  std::unique_ptr<tProgram> program;
  std::unique_ptr<tInterFunctionCall> call;
};

// Runs T(kIterations) of the program; `operations` per loop pass.
void RunLoop(benchmark::State& state, const char* source, int operations) {
  Compiled compiled(source);
  if (!compiled.Run()) {
    state.SkipWithError("the program did not run");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(compiled.Run());
  state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kIterations * operations,
                                               benchmark::Counter::kIsRate);
}

// + - * / and % on numbers: five operators a pass.
void BM_Arithmetic(benchmark::State& state) {
  RunLoop(state,
          "FUNCTION T(n)\n"
          "LOCAL i, x := 0\n"
          "FOR i := 1 TO n\n"
          "x := (x + i * 2 - i / 3) % 1000\n"
          "NEXT\n"
          "RETURN x\n",
          5);
}
BENCHMARK(BM_Arithmetic);

// Text + of two variables into a third: one join a pass.
void BM_TextJoin(benchmark::State& state) {
  RunLoop(state,
          "FUNCTION T(n)\n"
          "LOCAL i, a := \"customer \", b := \"name\", s\n"
          "FOR i := 1 TO n\n"
          "s := a + b\n"
          "NEXT\n"
          "RETURN s\n",
          1);
}
BENCHMARK(BM_TextJoin);

// A numeric comparison, a text comparison and .AND.: three operators a pass.
void BM_Comparisons(benchmark::State& state) {
  RunLoop(state,
          "FUNCTION T(n)\n"
          "LOCAL i, c, a := \"ABCD\", b := \"AB\"\n"
          "FOR i := 1 TO n\n"
          "c := i < n .AND. a = b\n"
          "NEXT\n"
          "RETURN c\n",
          3);
}
BENCHMARK(BM_Comparisons);

// A call of a user function with one argument that returns it: one call a pass.
void BM_UserFunctionCalls(benchmark::State& state) {
  RunLoop(state,
          "FUNCTION T(n)\n"
          "LOCAL i, x\n"
          "FOR i := 1 TO n\n"
          "x := F(i)\n"
          "NEXT\n"
          "RETURN x\n"
          "FUNCTION F(v)\n"
          "RETURN v\n",
          1);
}
BENCHMARK(BM_UserFunctionCalls);

// SubStr, Upper and Len inline: three built-ins a pass.
void BM_InlineBuiltins(benchmark::State& state) {
  RunLoop(state,
          "FUNCTION T(n)\n"
          "LOCAL i, x, s := \"customer name\"\n"
          "FOR i := 1 TO n\n"
          "x := Len(Upper(SubStr(s, 2, 5)))\n"
          "NEXT\n"
          "RETURN x\n",
          3);
}
BENCHMARK(BM_InlineBuiltins);

// An array element read by a computed index: one read a pass.
void BM_ArrayAccess(benchmark::State& state) {
  RunLoop(state,
          "FUNCTION T(n)\n"
          "LOCAL i, x, a := {10, 20, 30, 40, 50}\n"
          "FOR i := 1 TO n\n"
          "x := a[i % 5 + 1]\n"
          "NEXT\n"
          "RETURN x\n",
          1);
}
BENCHMARK(BM_ArrayAccess);

// The same macro text evaluated again and again (compiled once, then taken
// from the cache): one macro a pass.
void BM_CachedMacro(benchmark::State& state) {
  RunLoop(state,
          "FUNCTION T(n)\n"
          "LOCAL i, x\n"
          "PRIVATE cText := \"1 + 2\"\n"
          "FOR i := 1 TO n\n"
          "x := &cText\n"
          "NEXT\n"
          "RETURN x\n",
          1);
}
BENCHMARK(BM_CachedMacro);

// A native class whose one method answers its argument.
class EchoClass : public tClassInterface {
 public:
  EchoClass() : tClassInterface("ECHO") { AddMethod(new tMethod("ECHO", "*R", 0)); }
  void MethodCall(tLocalEnv*, tClassInstance*, int, tStatList* args, tInstrVar* result) override {
    result->assign(*(*args)[0]);
  }
};

// obj:Method(i) kIterations times on one object: the method written in
// Norel (range(0)) or native (range(1)). One call a pass.
void BM_MethodCalls(benchmark::State& state) {
  Compiled compiled("FUNCTION GET(v)\nRETURN v\n");
  tPublicEnv& env = compiled.env;
  tLocalEnv* frame = &env.baseFrame;
  const bool native = state.range(0) == 1;
  EchoClass echo;
  tClassInterface user("POINT", nullptr, 0, nullptr, 0, nullptr, nullptr);
  tFunction* get = frame->func("GET", -1, 0, 1);
  if (!compiled.ok || !get) {
    state.SkipWithError("the method did not compile");
    return;
  }
  if (!native) user.AddMethod(get);  // the program keeps it
  tClassInterface* cls = native ? static_cast<tClassInterface*>(&echo) : &user;
  auto* object = new tInstrVar();
  object->assignObj(new tClassInstance(cls, frame, 0));
  auto* index = new tInstrVar();
  auto* args = new tStatList(1u);
  args->Add(index);
  {
    tMethodCall call(1u, object, new tIdentifier(1u, native ? "ECHO" : "GET"), args);
    for (auto _ : state) {
      for (int i = 1; i <= kIterations; ++i) {
        *index = static_cast<double>(i);
        call.run(frame, nullptr);
      }
      benchmark::DoNotOptimize(call.get_vekdouble());
    }
    if (call.get_vekdouble() != kIterations) state.SkipWithError("the method did not answer");
  }
  if (!native) user.methods.Remove(0);
  state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kIterations,
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MethodCalls)->Arg(0)->Arg(1);

}  // namespace
