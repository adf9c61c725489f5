// The preprocessor over generated sources of 100,000 lines each:
// - macro-dense: functions with control structures, #define constants and
//   function-like defines, commands of a standard header (with optional
//   clauses, lists and stringify markers), translates, comments,
//   continuations and includes;
// - application code: few commands, many plain statements, long comment
//   blocks and string literals;
// - many headers: a source that includes hundreds of headers of #defines and
//   uses some of them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler/norelpre/norelpre16.h"

namespace {

constexpr int kLines = 100000;

const char kStdHeader[] = R"(#command ? [<list,...>] => QOut(<list>)
#command ?? [<list,...>] => QQOut(<list>)
#command SET FILTER TO <x> => DbSetFilter(<{x}>, <"x">)
#command SET FILTER TO => DbClearFilter()
#command SET DELETED <x:ON,OFF> => Set(_SET_DELETED, <"x">)
#command USE <(db)> [ALIAS <a>] [<ex:EXCLUSIVE>] => DbUseArea(.T.,, <(db)>, <(a)>, !<.ex.>)
#command REPLACE <f1> WITH <v1> [, <fN> WITH <vN>] => _FIELD-><f1> := <v1> [; _FIELD-><fN> := <vN>]
#command SKIP [<n>] => DbSkip(<n>)
#command GO TOP => DbGoTop()
#command DEFAULT <v> TO <x> => IF <v> == NIL ; <v> := <x> ; END
#translate ISNIL(<v>) => (<v> == NIL)
#translate ISCHAR(<v>) => (ValType(<v>) == "C")
#xtranslate Default(<v>, <x>) => IIF(<v> == NIL, <x>, <v>)
#define CRLF Chr(13) + Chr(10)
#define TRUE .T.
#define FALSE .F.
)";

std::string Header(int n) {
  std::string text = "#define HDR" + std::to_string(n) + "_MAX " + std::to_string(n * 100) + "\n";
  text += "#define HDR" + std::to_string(n) + "_NAME \"header " + std::to_string(n) + "\"\n";
  text += "#xtranslate Hdr" + std::to_string(n) + "Get(<x>) => Get" + std::to_string(n) + "(<x>)\n";
  return text;
}

// One function of about 25 lines, numbered i.
std::string Function(int i, int header) {
  const std::string n = std::to_string(i);
  const std::string h = std::to_string(header);
  return "/*\n * Function " + n + "\n */\nSTATIC FUNCTION Fn" + n + "(a, b, c)\n" +
         "   LOCAL nTotal := 0, cName := HDR" + h + "_NAME\n" +
         "   DEFAULT a TO HDR" + h + "_MAX\n" +
         "   IF ISNIL(b) .and. ISCHAR(c)\n" +
         "      ? \"value:\", a, b, c\n" +
         "   ELSEIF a > LIMIT\n" +
         "      nTotal := SQUARE(a) + Default(b, 1)\n" +
         "   ENDIF\n" +
         "   USE customers ALIAS cust EXCLUSIVE\n" +
         "   SET FILTER TO cust->age > 30 .and. cust->active\n" +
         "   GO TOP\n" +
         "   WHILE !Eof()  // every record\n" +
         "      REPLACE total WITH nTotal, name WITH cName\n" +
         "      FOR i := 1 TO 10\n" +
         "         nTotal += i * a ;\n" +
         "                 + Hdr" + h + "Get(i)\n" +
         "      NEXT\n" +
         "      SKIP\n" +
         "   ENDDO\n" +
         "   ?? \"done\" + CRLF\n" +
         "RETURN nTotal\n\n";
}

// One function of plain application code, numbered i: few commands, long
// comment blocks, string literals, calls and assignments.
std::string AppFunction(int i) {
  const std::string n = std::to_string(i);
  std::string text = "/*\n";
  for (int k = 0; k < 8; ++k)
    text += " * Computes the totals of order batch " + n + ", step " + std::to_string(k) +
            ": reads the lines, applies the discounts and writes the summary.\n";
  text += " */\nSTATIC FUNCTION Order" + n + "(oBatch, cMode)\n";
  text += "   LOCAL nTotal := 0, nCount := 0, cTitle := \"Order batch " + n + "\"\n";
  text += "   LOCAL aLines := oBatch:GetLines(), nIndex := 1\n";
  text += "   // the header of the report\n";
  text += "   cTitle := cTitle + \" (\" + cMode + \")\"\n";
  text += "   oBatch:Log(\"Starting \" + cTitle, Date(), Time())\n";
  text += "   FOR nIndex := 1 TO Len(aLines)\n";
  text += "      nTotal += aLines[nIndex]:Price * aLines[nIndex]:Quantity\n";
  text += "      nCount++\n";
  text += "      IF aLines[nIndex]:Discount > 0\n";
  text += "         nTotal -= aLines[nIndex]:Discount  // a discount per line\n";
  text += "      ENDIF\n";
  text += "   NEXT\n";
  text += "   ? \"Total of\", cTitle, \":\", nTotal\n";
  text += "   oBatch:Summary := {{\"count\", nCount}, {\"total\", nTotal}, {\"title\", cTitle}}\n";
  text += "   oBatch:Save('batch_" + n + ".dat', \"done\")\n";
  text += "RETURN nTotal\n\n";
  return text;
}

// A header of 40 #defines, numbered n.
std::string DefineHeader(int n) {
  std::string text = "// Constants of module " + std::to_string(n) + "\n";
  for (int k = 0; k < 40; ++k) {
    const std::string name = "M" + std::to_string(n) + "_C" + std::to_string(k);
    text += "#define " + name + " " + std::to_string(n * 1000 + k) + "\n";
  }
  return text;
}

// One small function using the constants of header n.
std::string HeaderUser(int i, int n) {
  const std::string h = std::to_string(n);
  return "FUNCTION Use" + std::to_string(i) + "(x)\n   LOCAL y := M" + h + "_C1 + x\n   y := y * M" + h +
         "_C7 - M" + h + "_C39\nRETURN y\n\n";
}

enum class tShape { kMacroDense, kApplication, kManyHeaders };

int CountLines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

class Source {
 public:
  explicit Source(tShape shape) {
    char pattern[] = "/tmp/T9benchXXXXXX";
    dir_ = mkdtemp(pattern);
    std::ofstream(dir_ + "/std.ch") << kStdHeader;
    std::string main;
    if (shape == tShape::kMacroDense) {
      main = "#define LIMIT 1000\n#define SQUARE(x) ((x) * (x))\n";
      int header = 0;
      lines_ = 2;
      for (int i = 0; lines_ < kLines; ++i) {
        if (i % 40 == 0) {
          ++header;
          std::ofstream(dir_ + "/hdr" + std::to_string(header) + ".ch") << Header(header);
          main += "#include \"hdr" + std::to_string(header) + ".ch\"\n";
          ++lines_;
        }
        const std::string fn = Function(i, header);
        lines_ += CountLines(fn);
        main += fn;
      }
    } else if (shape == tShape::kApplication) {
      for (int i = 0; lines_ < kLines; ++i) {
        const std::string fn = AppFunction(i);
        lines_ += CountLines(fn);
        main += fn;
      }
    } else {
      constexpr int kHeaders = 400;
      for (int n = 1; n <= kHeaders; ++n) {
        const std::string header = DefineHeader(n);
        std::ofstream(dir_ + "/mod" + std::to_string(n) + ".ch") << header;
        main += "#include \"mod" + std::to_string(n) + ".ch\"\n";
        lines_ += 1 + CountLines(header);
      }
      for (int i = 0; lines_ < kLines; ++i) {
        const std::string fn = HeaderUser(i, 1 + i % kHeaders);
        lines_ += CountLines(fn);
        main += fn;
      }
    }
    std::ofstream(dir_ + "/main.prw") << main;
  }
  ~Source() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Main() const { return dir_ + "/main.prw"; }
  int Lines() const { return lines_; }

 private:
  std::string dir_;
  int lines_ = 0;
};

const Source& TheSource(tShape shape = tShape::kMacroDense) {
  if (shape == tShape::kApplication) {
    static const Source application(tShape::kApplication);
    return application;
  }
  if (shape == tShape::kManyHeaders) {
    static const Source manyHeaders(tShape::kManyHeaders);
    return manyHeaders;
  }
  static const Source macroDense(tShape::kMacroDense);
  return macroDense;
}

// One run of the engine over the source.
void Run(precomp::NorelPre16& pre, benchmark::State& state, tShape shape = tShape::kMacroDense) {
  tAutoArray<tString> args;
  args.Add(new tString(("-F" + TheSource(shape).Main()).c_str()));
  pre.Init(args, 1);
  tString out, err;
  pre.doIt(out, err);
  if (err.Len() > 0) state.SkipWithError(err.Str());
  benchmark::DoNotOptimize(out.Len());
}

void Count(benchmark::State& state, tShape shape = tShape::kMacroDense) {
  const double lines = TheSource(shape).Lines();
  state.counters["lines"] = lines;
  state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Preprocess(benchmark::State& state) {
  TheSource();
  for (auto _ : state) {
    precomp::NorelPre16 pre;
    Run(pre, state);
  }
  Count(state);
}
BENCHMARK(BM_Preprocess)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One engine for every run, as the preprocessor entry uses one for all the
// files of a call: from the second run on, the standard header comes from
// the engine's snapshot.
void BM_PreprocessSameEngine(benchmark::State& state) {
  TheSource();
  precomp::NorelPre16 pre;
  for (auto _ : state) Run(pre, state);
  Count(state);
}
BENCHMARK(BM_PreprocessSameEngine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

namespace {

// Ordinary application code: the engine mostly cuts lines into tokens and
// writes them back.
void BM_PreprocessApplication(benchmark::State& state) {
  TheSource(tShape::kApplication);
  for (auto _ : state) {
    precomp::NorelPre16 pre;
    Run(pre, state, tShape::kApplication);
  }
  Count(state, tShape::kApplication);
}
BENCHMARK(BM_PreprocessApplication)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 400 included headers of 40 #defines each (16,000 rules), then code that
// uses them.
void BM_PreprocessManyHeaders(benchmark::State& state) {
  TheSource(tShape::kManyHeaders);
  for (auto _ : state) {
    precomp::NorelPre16 pre;
    Run(pre, state, tShape::kManyHeaders);
  }
  Count(state, tShape::kManyHeaders);
}
BENCHMARK(BM_PreprocessManyHeaders)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
