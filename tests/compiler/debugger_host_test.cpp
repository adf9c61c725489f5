// The debugger's work that needs the compiler, in running programs: texts
// evaluated in the paused frame, breakpoint conditions, and the coverage of
// the functions a program calls.
#include <gtest/gtest.h>

#include <string>

#include "tests/compiler/host_builtin.h"
#include "tests/support/engine_host.h"
#include "tests/vm/fake_debugger.h"
#include "vm/nodes/begseq.h"
#include "vm/env/codecoverage.h"
#include "vm/nodes/function.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/localenv.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"

namespace {

tString TextArg(tStatList* args, int i) {
  return args && args->Count() > i && (*args)[i]->currentLetter() == 'C' ? (*args)[i]->get_tString() : tString();
}

// A built-in of the test, taking any arguments; `run` gives its result.
tFunction* Builtin(const char* name, HostBuiltin::FrameBody run) { return new HostBuiltin(name, run, true); }

// The collector the program starts; read and detached by TCOVHITS.
tCodeCoverage* coverage = nullptr;

void RegisterBuiltins(tPublicEnv* app) {
  static tFunction* all[] = {
      // Evaluates the text in the caller's frame as a paused program would:
      // the value, or "evaluating" when the flag stayed set.
      Builtin("TEVAL", [](tPublicEnv* a, tLocalEnv* f, tStatList* args, tInstrVar* r) {
        FakeDebugger debugger;
        debugger.publicEnv = a;
        tBeginSequence result(0u);
        debugger.eval(TextArg(args, 0).Str(), result, f);
        if (debugger.evaluating)
          *r = tString("evaluating");
        else
          r->assign(result);
      }),
      // The type letter of an evaluation's value.
      Builtin("TEVALTYPE", [](tPublicEnv* a, tLocalEnv* f, tStatList* args, tInstrVar* r) {
        FakeDebugger debugger;
        debugger.publicEnv = a;
        tBeginSequence result(0u);
        debugger.eval(TextArg(args, 0).Str(), result, f);
        const char letter[2] = {result.currentLetter(), 0};
        *r = tString(letter);
      }),
      // A watch breakpoint on the text: "<statements>:<value of its run>".
      Builtin("TBRK", [](tPublicEnv* a, tLocalEnv* f, tStatList* args, tInstrVar* r) {
        FakeDebugger debugger;
        debugger.publicEnv = a;
        debugger.addBreakPoint("", 1, TextArg(args, 0).Str());
        tBreakPoint* record = debugger.exprBreakPoints[0];
        tInstrVar* value = record->run(f);
        tString text;
        text.sprintf("%d:%c", record->conditionCode.Count(), value->currentLetter());
        if (value->currentLetter() == 'L') text += value->get_vekdouble() != 0 ? "T" : "F";
        *r = text;
      }),
      // Evaluates the text as if the innermost program were a 4GL one:
      // "<type code of the first statement>:<value>".
      Builtin("TEVAL4GL", [](tPublicEnv* a, tLocalEnv* f, tStatList* args, tInstrVar* r) {
        class Program4GL : public tProgram {
         public:
          using tProgram::tProgram;
          int eOriginalType() override { return 2026; }
        };
        Program4GL program(a);
        tInterFunction function;
        function.program = &program;
        a->callStack->push(nullptr, &function, 0, nullptr, 0, nullptr, nullptr);
        FakeDebugger debugger;
        debugger.publicEnv = a;
        tBeginSequence result(0u);
        debugger.eval(TextArg(args, 0).Str(), result, f);
        a->callStack->pop(&function, 0);
        function.program = nullptr;
        tString text;
        text.sprintf("%d:", result.Count() > 0 ? result[0]->eType() : 0);
        if (result.Count() > 0) {
          if (auto* call = dynamic_cast<tInterFunctionCall*>(result[0])) {
            text += call->FuncName(&a->baseFrame, nullptr);
            text += ":";
            tString count;
            count.sprintf("%d", call->args ? call->args->Count() : -1);
            text += count;
          }
        }
        *r = text;
      }),
      Builtin("TCOVER", [](tPublicEnv* a, tLocalEnv*, tStatList*, tInstrVar*) {
        coverage = new tCodeCoverage();
        a->setCoverage(coverage);
      }),
      // "<line>=<visits>" for each visited line of the program.
      Builtin("TCOVHITS", [](tPublicEnv* a, tLocalEnv*, tStatList* args, tInstrVar* r) {
        a->setCoverage(nullptr);
        tString text;
        if (coverage) {
          tPrgCoverageInfo* info = coverage->programs.Element(TextArg(args, 0).Str());
          for (int line = 1; line < info->Count(); ++line) {
            if (info->hits[static_cast<size_t>(line)] == 0) continue;
            tString one;
            one.sprintf("%s%d=%d", text.Len() > 0 ? " " : "", line, info->hits[static_cast<size_t>(line)]);
            text += one;
          }
          text += coverage->programs.Count() == 1 ? "" : " (more records)";
        }
        delete coverage;
        coverage = nullptr;
        *r = text;
      }),
  };
  for (tFunction* f : all) app->baseFrame.func(f, 0);
}

class DebuggerHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = RegisterBuiltins; }
  void TearDown() override { EngineHost::prepareApp = nullptr; }

  void Check(const char* what, const char* source, const std::string& prints) {
    for (bool reloaded : {false, true}) {
      EngineHost host(reloaded);
      EXPECT_EQ(host.Run(SourceLines(source), "debug.yelk", "U_T"), prints) << what << (reloaded ? " reloaded" : "");
    }
  }
};

TEST_F(DebuggerHostTest, Evaluation) {
  const struct {
    const char* what;
    const char* source;
    const char* prints;
  } cases[] = {
      {"an expression over the paused frame's variables", "FUNCTION U_T()~PRIVATE x := 3~RETURN TEVAL(\"x * 2 + 1\")", "7"},
      {"a raising text returns normally and the program goes on",
       "FUNCTION U_T()~TEVAL(\"1 + 'x'\")~RETURN \"went on\"", "went on"},
      {"a text that does not compile leaves no value", "FUNCTION U_T()~RETURN TEVALTYPE(\"1 +\")", "U"},
      {"a block value runs once",
       "FUNCTION U_T()~PRIVATE n := 0~TEVAL(\"{|| n := n + 1}\")~RETURN n", "1"},
      {"an assignment changes the paused program",
       "FUNCTION U_T()~PRIVATE n := 1~TEVAL(\"n := 40 + n\")~RETURN n", "41"},
  };
  for (const auto& c : cases) Check(c.what, c.source, c.prints);
}

TEST_F(DebuggerHostTest, InA4GLProgramCallRunsA4GLFunctionCall) {
  const struct {
    const char* what;
    const char* text;
    const char* prints;
  } cases[] = {
      {"the word call goes and the call becomes a 4GL call", "call U_F(1, 2)", "2130:U_F:2"},
      {"in any letter case", "CALL U_F()", "2130:U_F:0"},
      {"other texts compile unchanged", "U_F(1)", "50:U_F:1"},
  };
  for (const auto& c : cases) {
    std::string source = "FUNCTION U_F(a, b)~RETURN 1~FUNCTION U_T()~RETURN TEVAL4GL(\"";
    source += c.text;
    source += "\")";
    Check(c.what, source.c_str(), c.prints);
  }
}

TEST_F(DebuggerHostTest, BreakpointConditions) {
  const struct {
    const char* what;
    const char* source;
    const char* prints;
  } cases[] = {
      {"a condition that holds", "FUNCTION U_T()~PRIVATE x := 3~RETURN TBRK(\"x > 1\")", "1:LT"},
      {"a condition that fails", "FUNCTION U_T()~PRIVATE x := 0~RETURN TBRK(\"x > 1\")", "1:LF"},
      {"a condition that does not compile is kept empty, silently",
       "FUNCTION U_T()~RETURN TBRK(\"x >\")", "0:U"},
      {"a condition whose first run raises is kept empty, silently",
       "FUNCTION U_T()~RETURN TBRK(\"1 + 'x'\")", "0:U"},
  };
  for (const auto& c : cases) Check(c.what, c.source, c.prints);
}

TEST_F(DebuggerHostTest, TheApplicationsCollectorCoversTheCalledFunctions) {
  Check("each line once per arrival",
        "FUNCTION U_X()~LOCAL a := 1~a := a + 1~RETURN a~FUNCTION U_T()~TCOVER()~U_X()~U_X()~"
        "RETURN TCOVHITS(\"debug.yelk\")",
        // U_X on lines 1 to 4 (its header is no statement), U_T's calls on 7
        // and 8, and the RETURN that reads the counts on 9.
        "2=2 3=2 4=2 7=1 8=1 9=1");
}

}  // namespace
