// Calls of user functions, their frames and variables, as compiled and as
// saved and read back, through the engine test host.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "tests/support/engine_host.h"

namespace {

// "/" stands for a line break.
std::string Lines(const std::string& text) { return SourceLines(text, '/'); }

struct Case {
  const char* what;
  const char* source;
  const char* prints;
};

void RunBoth(const Case* cases, size_t n, const char* sourceName) {
  for (bool reloaded : {false, true}) {
    for (size_t i = 0; i < n; ++i) {
      const Case& c = cases[i];
      EngineHost host(reloaded);
      EXPECT_EQ(host.Run(Lines(c.source), sourceName, "T"), c.prints) << c.what << (reloaded ? " (reloaded)" : "");
    }
  }
}

TEST(CallsHostTest, ArgumentsBindToParameters) {
  const Case cases[] = {
      {"a missing argument is NIL", "FUNCTION T()/RETURN F(1)/FUNCTION F(a, b)/RETURN IIF(b == NIL, 1, 0)", "1"},
      {"a number is copied", "FUNCTION T()/LOCAL n := 1/G(n)/RETURN n/FUNCTION G(x)/x := 9/RETURN NIL", "1"},
      {"@ shares the variable", "FUNCTION T()/LOCAL n := 1/G(@n)/RETURN n/FUNCTION G(x)/x := 9/RETURN NIL", "9"},
  };
  RunBoth(cases, std::size(cases), "src/t.gdw");
}

// Parameters are stored as names only: typed checks hold for compiled
// programs, and typed declarations are not read back yet.
TEST(CallsHostTest, TypedParametersAndDeclarationsAsCompiled) {
  const char* mismatch = "FUNCTION T()/RETURN F(1, \"x\")/FUNCTION F(a, b AS NUMERIC)/RETURN 1";
  const std::string warning = "(2) warning W0017 Argument  #1 error, expected N found C,  function F\n";
  EXPECT_EQ(EngineHost(false).Run(Lines(mismatch), "src/t.gdw", "T"), warning + "1");
  // Yelk: a known argument type is refused when compiled, an untyped one when the call binds.
  EXPECT_EQ(EngineHost(false).Run(Lines(mismatch), "src/t.yelk", "T"),
            "compile error 0:0 C9902 argument #1 error, expected N found C,  function F");
  EXPECT_EQ(EngineHost(false).Run(Lines("FUNCTION T()/LOCAL c := \"x\"/RETURN F(1, c)/FUNCTION F(a, b AS NUMERIC)/RETURN 1"),
                                  "src/t.yelk", "T"),
            "error 33: *** Warning - Mismatched parameters type calling F at parameter 2 - expected N->C\n");
  EXPECT_EQ(EngineHost(false).Run(Lines("FUNCTION T()/LOCAL d AS DATE/RETURN d"), "src/t.gdw", "T"), "12/31/99");
  EXPECT_EQ(EngineHost(false).Run(Lines("FUNCTION T()/LOCAL l AS LOGICAL/RETURN l"), "src/t.gdw", "T"), ".F.");
}

TEST(CallsHostTest, FramesAndRecursion) {
  const Case cases[] = {
      {"each level returns its own value",
       "FUNCTION T()/RETURN F(4)/FUNCTION F(n)/IF n == 0/RETURN 0/ENDIF/RETURN n + F(n - 1)", "10"},
      {"outer bindings come back after the inner call",
       "FUNCTION T()/RETURN F(3)/FUNCTION F(n)/LOCAL r := 0/IF n > 0/r := F(n - 1)/ENDIF/RETURN n + r * 10", "123"},
      {"the frame is reused by the next call", "FUNCTION T()/G(1)/RETURN G(2)/FUNCTION G(n)/LOCAL x := n/RETURN x", "2"},
  };
  RunBoth(cases, std::size(cases), "src/t.gdw");
}

TEST(CallsHostTest, CallsThatCannotRun) {
  const Case cases[] = {
      {"an unknown name", "FUNCTION T()/RETURN NOPE()",
       "error 12: InterFunctionCall: cannot find function NOPE in AppMap"},
      {"the 201st frame", "FUNCTION T()/RETURN F()/FUNCTION F()/RETURN F()",
       "error 56: stack depth overflow in function F"},
      {"names are significant to 10 characters", "FUNCTION T()/RETURN ABCDEFGHIJKLM()/FUNCTION ABCDEFGHIJXX()/RETURN 3",
       "3"},
      {"a jump without its label", "FUNCTION T()/__GOTO(nowhere)/RETURN 1",
       "error 56: Misplaced Goto - Label is missing in file ifuncall at line 2366\n"},
  };
  RunBoth(cases, std::size(cases), "src/t.gdw");
  // A long-name program compares whole names, also once read back (the
  // mark follows the source name, which is stored).
  const Case longNames[] = {
      {"a long-name program compares whole names",
       "FUNCTION T()/RETURN ABCDEFGHIJKLM()/FUNCTION ABCDEFGHIJXX()/RETURN 3",
       "error 12: InterFunctionCall: cannot find function ABCDEFGHIJKLM in AppMap"},
  };
  RunBoth(longNames, std::size(longNames), "src/t.yelk");
}

TEST(CallsHostTest, VariablesResolveByTheirDeclarations) {
  const Case cases[] = {
      {"an undeclared read", "FUNCTION T()/RETURN zz", "error 14: variable does not exist ZZ"},
      {"an assignment creates a private", "FUNCTION T()/zz := 3/RETURN G()/FUNCTION G()/RETURN zz", "3"},
      {"PRIVATE is seen by the callee", "FUNCTION T()/PRIVATE p := 4/RETURN G()/FUNCTION G()/RETURN p", "4"},
      {"M-> creates a memory variable", "FUNCTION T()/M->q := 5/RETURN q", "5"},
      {"PRIVATE with a value creates the variable", "FUNCTION T()/PRIVATE P := 4/RETURN P", "4"},
      {"a LOCAL assigned in a RECOVER USING part is the function's",
       "FUNCTION T()/LOCAL n := 0/BEGIN SEQUENCE/BREAK(1)/RECOVER USING e/n := 7/END SEQUENCE/RETURN n", "7"},
  };
  RunBoth(cases, std::size(cases), "src/t.gdw");
}

}  // namespace
