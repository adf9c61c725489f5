// Run-time compilation in running programs, as compiled and as saved and
// read back: the macro cache, the frame mode, the error texts and the macro
// node forms.
#include <gtest/gtest.h>

#include <string>

#include "tests/compiler/host_builtin.h"
#include "tests/support/engine_host.h"
#include "vm/env/env.h"
#include "vm/nodes/function.h"
#include "vm/env/localenv.h"
#include "vm/nodes/macro.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"

namespace {

tString TextArg(tStatList* args, int i) {
  return args && args->Count() > i && (*args)[i]->currentLetter() == 'C' ? (*args)[i]->get_tString() : tString();
}

double NumberArg(tStatList* args, int i) {
  return args && args->Count() > i && (*args)[i]->currentLetter() == 'N' ? (*args)[i]->get_vekdouble() : 0;
}

// A built-in of the test, taking any arguments; `run` gives its result.
tFunction* Builtin(const char* name, HostBuiltin::FrameBody run) { return new HostBuiltin(name, run, true); }

void RegisterBuiltins(tPublicEnv* app) {
  static tFunction* all[] = {
      // The number of texts in the application's macro cache.
      Builtin("TCACHED", [](tPublicEnv* a, tLocalEnv*, tStatList*, tInstrVar* r) {
        *r = static_cast<double>(a->getMacroArray().Count());
      }),
      // The caller's declaration mode.
      Builtin("TMODE", [](tPublicEnv*, tLocalEnv* f, tStatList*, tInstrVar* r) {
        *r = static_cast<double>(f ? f->declScope : -1);
      }),
      // Compiles the text with the trap count raised: .T. when it compiled,
      // else the untouched previous value "before".
      Builtin("TTRAPPED", [](tPublicEnv* a, tLocalEnv* f, tStatList* args, tInstrVar* r) {
        tMacroAbs macro;
        static_cast<tInstrVar&>(macro) = tString("before");
        tRtErrorSuppression quiet(a);
        if (macro.doIt(TextArg(args, 0).Str(), f, nullptr, 1, nullptr))
          *r = static_cast<unsigned char>(1);
        else
          r->assign(macro);
      }),
      // Compiles the text into a list of its own: the number of statements
      // the list holds afterwards, plus 100 per new cache entry.
      Builtin("TINTOLIST", [](tPublicEnv* a, tLocalEnv* f, tStatList* args, tInstrVar* r) {
        const int before = a->getMacroArray().Count();
        const tString text = TextArg(args, 0);
        tStatList list(0u);
        tMacroAbs macro;
        macro.doIt(text.Str(), f, nullptr, 1, &list);
        *r = static_cast<double>(list.Count() + 100 * (a->getMacroArray().Count() - before));
      }),
      // Runs n distinct texts, then answers the cache's size.
      Builtin("TFILL", [](tPublicEnv* a, tLocalEnv* f, tStatList* args, tInstrVar* r) {
        tMacroAbs macro;
        for (int i = 0; i < static_cast<int>(NumberArg(args, 0)); ++i) {
          tString text;
          text.sprintf("%d", i);
          macro.doIt(text.Str(), f, nullptr, 1, nullptr);
        }
        *r = static_cast<double>(a->getMacroArray().Count());
      }),
      Builtin("TSUM", [](tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar* r) {
        *r = NumberArg(args, 0) + NumberArg(args, 1);
      }),
      Builtin("TTODAY", [](tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar* r) {
        *r = static_cast<long double>(2460000);
      }),
  };
  for (tFunction* f : all) app->baseFrame.func(f, 0);
}

class MacroHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = RegisterBuiltins; }
  void TearDown() override { EngineHost::prepareApp = nullptr; }

  // Each case as compiled and as read back.
  void Check(const char* what, const char* source, const std::string& prints) {
    for (bool reloaded : {false, true}) {
      EngineHost host(reloaded);
      EXPECT_EQ(host.Run(SourceLines(source), "macro.yelk", "U_T"), prints) << what << (reloaded ? " reloaded" : "");
    }
  }
  void CheckPrefix(const char* what, const char* source, const std::string& prefix) {
    for (bool reloaded : {false, true}) {
      EngineHost host(reloaded);
      const std::string out = host.Run(SourceLines(source), "macro.yelk", "U_T");
      EXPECT_EQ(out.rfind(prefix, 0), 0u) << what << (reloaded ? " reloaded: " : ": ") << out;
    }
  }
};

TEST_F(MacroHostTest, TheCache) {
  const struct {
    const char* what;
    const char* source;
    const char* prints;
  } cases[] = {
      {"a text runs as an expression", "FUNCTION U_T()~PRIVATE c := \"1 + 2\"~RETURN &c", "3"},
      {"a repeated text compiles once",
       "FUNCTION U_T()~LOCAL i~PRIVATE n, s := 0, c := \"n * 2\"~FOR i := 1 TO 3~n := i~s := s + &c~NEXT~"
       "RETURN s * 100 + TCACHED()",
       "1201"},
      {"texts differing in case are different texts",
       "FUNCTION U_T()~PRIVATE r, c := \"'abc'\"~r := &c~c := \"'ABC'\"~RETURN r + &c + IIF(TCACHED() == 2, \"!\", \"?\")",
       "abcABC!"},
      {"as an assignment target the macro is the variable it names",
       "FUNCTION U_T()~PRIVATE x := 1, c := \"x\"~&c := 5~RETURN x", "5"},
      {"a text that runs itself takes the registering road for the nested level",
       "FUNCTION U_T()~PRIVATE n := 0, c := \"IIF(++n < 3, &c, n)\"~RETURN &c * 100 + TCACHED()", "301"},
      {"names resolve in the frame that runs the macro, mode 8 while it runs",
       "FUNCTION U_T()~PRIVATE c := \"TMODE()\"~RETURN &c * 100 + TMODE()", "800"},
      {"the frame mode is restored when the run throws",
       "FUNCTION U_T()~PRIVATE c := \"1 + 'x'\", r := 0~TRY~r := &c~CATCH e~r := 7~ENDTRY~RETURN r * 100 + TMODE()",
       "700"},
      {"a caller's list keeps the statements and bypasses the cache",
       "FUNCTION U_T()~RETURN TINTOLIST(\"1, 2\")", "1"},
      {"with the trap count raised a text that does not compile is silent",
       "FUNCTION U_T()~RETURN TTRAPPED(\"1 +\")", "before"},
      {"past 300 texts the idle ones go", "FUNCTION U_T()~RETURN TFILL(301) * 1000 + TFILL(302)", "301001"},
  };
  for (const auto& c : cases) Check(c.what, c.source, c.prints);
}

TEST_F(MacroHostTest, Failures) {
  CheckPrefix("a text that does not compile", "FUNCTION U_T()~PRIVATE c := \"1 +\"~RETURN &c",
              "error 55: invalid macro source (");
  CheckPrefix("a text that runs itself stops at the depth limit", "FUNCTION U_T()~PRIVATE c := \"&c\"~RETURN &c",
              "error 56: stack depth overflow in macro");
}

TEST_F(MacroHostTest, MacroNodes) {
  const struct {
    const char* what;
    const char* source;
    const char* prints;
  } cases[] = {
      {"a variable not holding text", "FUNCTION U_T()~PRIVATE cVar := 5~RETURN &cVar",
       "error 14: invalid variable contents on macro :CVAR(N) = 5"},
      {"a missing variable", "FUNCTION U_T()~RETURN &cNone", "error 14: variable CNONE does not exist on macro"},
      {"an expression that is not text", "FUNCTION U_T()~RETURN &(TTODAY())",
       "error 33: invalid expression type on macro"},
      {"an expression's text", "FUNCTION U_T()~PRIVATE a := \"2 *\"~RETURN &(a + \" 4\")", "8"},
      {"a call of a built-in by name", "FUNCTION U_T()~PRIVATE c := \"TSUM\"~RETURN &c.(1, 2)", "3"},
      {"a call of a user function by name",
       "FUNCTION U_ADD(a, b)~RETURN a * 10 + b~FUNCTION U_T()~PRIVATE c := \"U_ADD\"~RETURN &c.(1, 2)", "12"},
      {"a call without arguments", "FUNCTION U_FOUR()~RETURN 4~FUNCTION U_T()~PRIVATE c := \"U_FOUR\"~RETURN &c.()",
       "4"},
      {"the arguments stay with the node across calls",
       "FUNCTION U_T()~LOCAL i, s := 0~PRIVATE c := \"TSUM\"~FOR i := 1 TO 3~s += &c.(i, 1)~NEXT~RETURN s", "9"},
      {"a name no function has", "FUNCTION U_T()~PRIVATE c := \"NOPE\"~RETURN &c.(1, 2)",
       "error 12: Macro FC: cannot find function :NOPE"},
      {"a name no function has, inside TRY",
       "FUNCTION U_T()~LOCAL r := 0~PRIVATE c := \"NOPE\"~TRY~r := &c.(1)~r := 5~CATCH e~r := 7~ENDTRY~RETURN r", "7"},
      {"a suffix", "FUNCTION U_T()~PRIVATE ABCSUFFIX := 7, c := \"ABC\"~RETURN &c.SUFFIX", "7"},
      {"a prefix", "FUNCTION U_T()~PRIVATE PREX := 8, c := \"X\"~RETURN PRE&c", "8"},
      {"a prefix read as a memory variable", "FUNCTION U_T()~PRIVATE PREX := 8, c := \"X\"~RETURN M->PRE&c", "8"},
      {"a prefixed macro as an assignment target",
       "FUNCTION U_T()~PRIVATE PREX := 8, c := \"X\"~PRE&c := 9~RETURN PREX", "9"},
  };
  for (const auto& c : cases) Check(c.what, c.source, c.prints);
}

}  // namespace
