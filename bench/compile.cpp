// The Norel parser over a generated, already preprocessed source of more than
// 100,000 lines: functions with declarations, loops, IF and CASE chains,
// calls, code blocks, arrays, aliases and embedded SQL; and a typed Yelk
// source of the same size, which the type checker checks while it is parsed.
// Reports lines per second.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "compiler/norelparse/ayaccclass.h"
#include "db/dbenv/dbenv.h"
#include "rudex/sqlnodes.h"
#include "vm/env/env.h"
#include "vm/env/program.h"

// Every application the benchmarks make owns its database environment, as
// in the server.
const bool dbEnvRegistered = (Halvor::DB::RegisterDBEnvFactory(), true);

namespace {

constexpr int kMinLines = 100000;

// One function of about 50 lines, numbered i.
std::string Function(int i) {
  const std::string n = std::to_string(i);
  return "STATIC FUNCTION Fn" + n + "(a, b, c)\n" +
         "LOCAL nTotal := 0, cName := 'fn" + n + "', aList[3, 2], i\n" +
         "LOCAL bSort := {|x, y| x[1] < y[1]}\n" +
         "PRIVATE cMode := 'R'\n" +
         "IF a == NIL .or. Empty(b)\n" +
         "a := 1\n" +
         "ELSEIF a > 100 .and. !(c $ 'XYZ')\n" +
         "nTotal := a * 2 + Len(cName) - b / 3\n" +
         "ELSE\n" +
         "nTotal += Round(a / 7, 2)\n" +
         "ENDIF\n" +
         "FOR i := 1 TO Len(aList) STEP 1\n" +
         "aList[i, 1] := i ** 2 % 5\n" +
         "aList[i][2] := SubStr(cName, i, 1) + Upper(AllTrim(c))\n" +
         "NEXT\n" +
         "WHILE nTotal < 1000\n" +
         "nTotal := nTotal + Fn" + std::to_string(i > 0 ? i - 1 : 0) + "(nTotal, b, c)\n" +
         "IF nTotal % 2 == 0\n" +
         "LOOP\n" +
         "ENDIF\n" +
         "EXIT\n" +
         "ENDDO\n" +
         "DO CASE\n" +
         "CASE cMode = 'R'\n" +
         "ASort(aList,,, bSort)\n" +
         "CASE cMode = 'W'\n" +
         "CLIENTES->NOME := cName\n" +
         "OTHERWISE\n" +
         "x := IIF(a > b, a, b)\n" +
         "ENDCASE\n" +
         "BEGIN SEQUENCE\n" +
         "nTotal := Val(StrZero(nTotal, 10)) + M->nLimit\n" +
         "RECOVER USING oErr\n" +
         "nTotal := 0\n" +
         "END SEQUENCE\n" +
         "SELECT nome, valor FROM clientes\n" +
         "WHERE codigo = a\n" +
         "\n" +
         "DECLARE c" + n + " CURSOR FOR SELECT codigo, nome FROM clientes\n" +
         "WHERE valor > nTotal orderby nome\n" +
         "OPEN c" + n + "\n" +
         "FETCH c" + n + " INTO a, cName\n" +
         "CLOSE c" + n + "\n" +
         "foreachabl p" + n + " INTO b dbnameabl dados FOR SELECT valor FROM pedidos\n" +
         "WHERE cliente = a\n" +
         "nTotal += b\n" +
         "endforeach\n" +
         "RETURN nTotal\n\n";
}

// One typed function of a Yelk source, numbered i: every construct the type
// checker looks at.
std::string TypedFunction(int i) {
  const std::string n = std::to_string(i);
  return "STATIC FUNCTION Ty" + n + "(nCount AS integer, nRate AS double, cName AS character) AS numeric\n" +
         "LOCAL nTotal AS numeric, i AS integer, e AS double, lDone AS logical\n" +
         "LOCAL dDay AS date, cText AS character, aList AS array\n" +
         "LOCAL nStep := 2 AS integer\n" +
         "nTotal := nCount * nRate + nCount / 3 - 1\n" +
         "e := nRate * nRate + nRate / 2\n" +
         "i := nCount + nStep\n" +
         "cText := cName + '-' + 'ty" + n + "'\n" +
         "dDay := dDay + nCount\n" +
         "lDone := nTotal > 100 .and. !Empty(cText) .or. cText $ 'XYZ'\n" +
         "IF nTotal >= 1000 .and. i < 10\n" +
         "nTotal := nTotal - 1000\n" +
         "ELSEIF nTotal == 0\n" +
         "nTotal := 1\n" +
         "ENDIF\n" +
         "FOR i := 1 TO nCount STEP nStep\n" +
         "nTotal += i * 2\n" +
         "e -= nRate\n" +
         "NEXT\n" +
         "WHILE !lDone\n" +
         "i++\n" +
         "lDone := i > nCount\n" +
         "ENDDO\n" +
         "nTotal := IIF(lDone, nTotal + e, nTotal - e)\n" +
         "nTotal := nTotal + Ty" + std::to_string(i > 0 ? i - 1 : 0) + "(i, e, cText)\n" +
         "RETURN nTotal\n\n";
}

std::string Source(std::string (*function)(int) = Function) {
  std::string text;
  int lines = 0;
  for (int i = 0; lines < kMinLines; ++i) {
    const std::string one = function(i);
    for (char c : one) lines += c == '\n';
    text += one;
  }
  return text;
}

// Compiles the source (Yelk: type-checked) once per iteration.
void CompileSource(benchmark::State& state, const std::string& text, bool yelk) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  tPublicEnv env;
  for (auto _ : state) {
    auto program = std::make_unique<tProgram>(&env);
    program->SrcName(yelk ? "bench.yelk" : "bench.gdw");
    program->yelkSource = yelk ? 1 : 0;
    int line = 0, column = 0;
    tString message;
    const bool ok = program->compile(text.c_str(), &env, line, column, message, 0, 0, 0);
    if (!ok) {
      state.SkipWithError(message.Str());
      break;
    }
    benchmark::DoNotOptimize(program.get());
  }
  state.counters["lines"] = lines;
  state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_CompileSource(benchmark::State& state) {
  norelparse::RegisterNorelParser();
  RegisterSqlNodes();
  CompileSource(state, Source(), false);
}
BENCHMARK(BM_CompileSource)->Unit(benchmark::kMillisecond);

void BM_CompileTypedYelkSource(benchmark::State& state) {
  norelparse::RegisterNorelParser();
  RegisterSqlNodes();
  CompileSource(state, Source(TypedFunction), true);
}
BENCHMARK(BM_CompileTypedYelkSource)->Unit(benchmark::kMillisecond);

}  // namespace

// One statement summing N terms ("x + x + ... + x"): terms per second should
// stay flat across the sizes; a falling rate shows work per term growing with
// the length of the chain.
void BM_CompileLongSum(benchmark::State& state) {
  norelparse::RegisterNorelParser();
  RegisterSqlNodes();
  const int terms = static_cast<int>(state.range(0));
  std::string text = "FUNCTION Main()\nLOCAL x := 1\nx := x";
  for (int i = 1; i < terms; ++i) text += " + x";
  text += "\nRETURN 0\n";
  tPublicEnv env;
  for (auto _ : state) {
    auto program = std::make_unique<tProgram>(&env);
    program->SrcName("sum.gdw");
    int line = 0, column = 0;
    tString message;
    if (!program->compile(text.c_str(), &env, line, column, message, 0, 0, 0)) {
      state.SkipWithError(message.Str());
      break;
    }
    benchmark::DoNotOptimize(program.get());
  }
  state.counters["terms_per_s"] = benchmark::Counter(static_cast<double>(terms), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompileLongSum)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
