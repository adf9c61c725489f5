// The preprocessor over a generated source of 100,000 lines: functions with
// control structures, #define constants and function-like defines, commands
// of a standard header (with optional clauses, lists and stringify markers),
// translates, comments, continuations and includes.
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

class Source {
 public:
  Source() {
    char pattern[] = "/tmp/T9benchXXXXXX";
    dir_ = mkdtemp(pattern);
    std::ofstream(dir_ + "/std.ch") << kStdHeader;
    std::string main = "#define LIMIT 1000\n#define SQUARE(x) ((x) * (x))\n";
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
      for (char c : fn) lines_ += c == '\n';
      main += fn;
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

const Source& TheSource() {
  static const Source source;
  return source;
}

// One run of the engine over the source.
void Run(precomp::NorelPre16& pre, benchmark::State& state) {
  tAutoArray<tString> args;
  args.Add(new tString(("-F" + TheSource().Main()).c_str()));
  pre.Init(args, 1);
  tString out, err;
  pre.doIt(out, err);
  if (err.Len() > 0) state.SkipWithError(err.Str());
  benchmark::DoNotOptimize(out.Len());
}

void Count(benchmark::State& state) {
  const double lines = TheSource().Lines();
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
