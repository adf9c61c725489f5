// Expression texts evaluated by the application for outside callers
// (solveExpr) and the TYPE letter of a text, in running programs.
#include <gtest/gtest.h>

#include <string>

#include "lib_base/datetime.h"
#include "host_builtin.h"
#include "tests/support/engine_host.h"
#include "vm/builtins/corefuncs.h"
#include "vm/nodes/macro.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"

namespace {

tString TextArg(tStatList* args) {
  return args && args->Count() > 0 && (*args)[0]->currentLetter() == 'C' ? (*args)[0]->get_tString() : tString();
}

long double TestDate() { return EncodeDate(2024, 3, 5, 0, dateZero()); }

void RegisterBuiltins(tPublicEnv* app) {
  static HostBuiltin* all[] = {
      new HostBuiltin("SOLVEC", [](tPublicEnv* a, tStatList* args, tInstrVar* r) {
        tString text("stale");
        a->solveExpr(TextArg(args).Str(), text);
        *r = tString("[") + text + "]";
      }, true),
      new HostBuiltin("SOLVEL", [](tPublicEnv* a, tStatList* args, tInstrVar* r) {
        unsigned char flag = 2;
        a->solveExpr(TextArg(args).Str(), flag);
        *r = static_cast<double>(flag);
      }, true),
      new HostBuiltin("SOLVEN", [](tPublicEnv* a, tStatList* args, tInstrVar* r) {
        double number = -1;
        a->solveExpr(TextArg(args).Str(), number);
        *r = number;
      }, true),
      // The date's distance from the test date, in days.
      new HostBuiltin("SOLVED", [](tPublicEnv* a, tStatList* args, tInstrVar* r) {
        long double date = -1;
        a->solveExpr(TextArg(args).Str(), date);
        *r = static_cast<double>(date - TestDate());
      }, true),
      new HostBuiltin("TDATE", [](tPublicEnv*, tStatList*, tInstrVar* r) { *r = TestDate(); }),
      new HostBuiltin("TNODATE", [](tPublicEnv*, tStatList*, tInstrVar* r) { *r = static_cast<long double>(0); }),
      // The TYPE letter, as a one-character text.
      new HostBuiltin("TTYPE", [](tPublicEnv* a, tStatList* args, tInstrVar* r) {
        tMacroAbs macro;
        tStatList list(0u);
        const char letter = a->Type(&macro, &list, TextArg(args).Str());
        *r = tString(std::string(1, letter).c_str());
      }, true),
  };
  for (HostBuiltin* f : all) app->baseFrame.func(f, 0);
}

class SolveExprHostTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineHost::prepareApp = RegisterBuiltins; }
  void TearDown() override { EngineHost::prepareApp = nullptr; }

  std::string Run(const char* source) {
    EngineHost host(false);
    return host.Run(SourceLines(source), "solve.yelk", "U_T");
  }
};

TEST_F(SolveExprHostTest, EachVariantTakesItsTypes) {
  const struct {
    const char* what;
    const char* source;
    const char* prints;
  } cases[] = {
      {"text of a text", "FUNCTION U_T()~RETURN SOLVEC(\"'ab' + 'c'\")", "[abc]"},
      {"text of true", "FUNCTION U_T()~RETURN SOLVEC(\"1 < 2\")", "[T]"},
      {"text of false", "FUNCTION U_T()~RETURN SOLVEC(\"1 > 2\")", "[F]"},
      {"text of a date", "FUNCTION U_T()~RETURN SOLVEC(\"TDATE()\")", "[20240305]"},
      {"text of the empty date", "FUNCTION U_T()~RETURN SOLVEC(\"TNODATE()\")", "[        ]"},
      {"logical", "FUNCTION U_T()~RETURN SOLVEL(\"1 < 2\") * 10 + SOLVEL(\"1 > 2\")", "10"},
      {"number", "FUNCTION U_T()~RETURN SOLVEN(\"6 * 7\")", "42"},
      {"date", "FUNCTION U_T()~RETURN SOLVED(\"TDATE() + 3\")", "3"},
      {"the running function's variables are visible",
       "FUNCTION U_T()~LOCAL n := 4~PRIVATE m := 10~n := n + 0~RETURN SOLVEN(\"n * m\")", "40"},
      {"an error inside goes through the error flow",
       "FUNCTION U_T()~LOCAL r := 0~TRY~r := SOLVEN(\"1 + 'x'\")~CATCH e~r := 7~ENDTRY~RETURN r", "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.source), c.prints) << c.what;
}

TEST_F(SolveExprHostTest, AResultOfAnotherTypeIsAnInvalidTypecast) {
  const char* sources[] = {
      "FUNCTION U_T()~RETURN SOLVEC(\"5\")",        "FUNCTION U_T()~RETURN SOLVEL(\"'x'\")",
      "FUNCTION U_T()~RETURN SOLVEN(\"TDATE()\")",  "FUNCTION U_T()~RETURN SOLVED(\"5\")",
      "FUNCTION U_T()~RETURN SOLVEN(\"1 < 2\")",    "FUNCTION U_T()~RETURN SOLVEC(\"{1, 2}\")",
  };
  for (const char* source : sources) {
    const std::string out = Run(source);
    // The assertion leaves the built-in as a run-time error of its call.
    EXPECT_NE(out.find("invalid typecast"), std::string::npos) << source << ": " << out;
  }
}

TEST_F(SolveExprHostTest, TypeLetters) {
  const struct {
    const char* what;
    const char* source;
    const char* prints;
  } cases[] = {
      {"a LOCAL variable, though it exists", "FUNCTION U_T()~LOCAL n := 1~n := n + 0~RETURN TTYPE(\"n\")", "U"},
      {"a PRIVATE variable", "FUNCTION U_T()~PRIVATE c := 'x'~RETURN TTYPE(\"c\")", "C"},
      {"a PUBLIC variable", "FUNCTION U_T()~PUBLIC g := 2~RETURN TTYPE(\"g\")", "N"},
      {"an expression", "FUNCTION U_T()~RETURN TTYPE(\"TDATE() + 1\")", "D"},
      {"a variable inside an expression counts by the result",
       "FUNCTION U_T()~LOCAL n := 1~n := n + 0~RETURN TTYPE(\"n < 2\")", "L"},
      {"a syntax error", "FUNCTION U_T()~RETURN TTYPE(\"1 +\")", "U"},
      {"a run-time error", "FUNCTION U_T()~RETURN TTYPE(\"1 + 'x'\")", "U"},
      {"a missing variable", "FUNCTION U_T()~RETURN TTYPE(\"nothere\")", "U"},
      {"errors after it still reach the program",
       "FUNCTION U_T()~LOCAL r := TTYPE(\"1 +\"), c := 'x'~TRY~r := r + (1 + c)~CATCH e~r := r + \"!\"~ENDTRY~RETURN r", "U!"},
  };
  for (const auto& c : cases) EXPECT_EQ(Run(c.source), c.prints) << c.what;
}

}  // namespace
