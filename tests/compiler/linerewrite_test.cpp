// Line rewriting: comment lines, bracket strings, statement splits, the
// output spacing and the checks of a rewritten line.
#include <gtest/gtest.h>

#include "pre_fixture.h"

namespace {

class LineRewriteTest : public PreFixture {};

TEST_F(LineRewriteTest, Statements) {
  struct Case {
    const char* rules;
    const char* statement;
    const char* out;
  };
  const Case cases[] = {
      {"", "* a comment", ""},
      {"", "** also one", ""},
      {"#translate STAR => *", "   STAR x", ""},  // a rule that makes a comment line
      {"", "   x := [a b]", "   x := \"a b\""},
      {"", "   x := a[1]", "   x := a[1]"},
      {"", "   Alert([hi])", "   Alert(\"hi\")"},
      {"", "   x := [open", "   x := \"open"},
      {"", "   ok := a.and.b", "   ok := a .and. b"},
      {"", "   ok := a .and. b", "   ok := a .and.  b"},
      {"", "   v := .T. .or. .F.", "   v := .T.  .or.  .F. "},
      {"", "   LOCAL n AS NUMERIC", "   LOCAL n AS  NUMERIC"},
      {"", "   Foo()(1)", "   Foo(1)"},
      {"", "   f(a]", "   f(a]"},
      {"", "   END ; x", "   END; x"},
      {"", "   x := 1;y := 2", "   x := 1 ;y := 2"},
      {"#command TWO => a ; b ; c", "   TWO", "   a; b; c"},
      {"#define F(a) a", "   x := F", "   x := F"},
      {"", "   f(@x)", "   f(@x)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rewrite(c.rules, c.statement), c.out) << c.statement;
}

TEST_F(LineRewriteTest, RunawayRulesStopAtTheScanLimit) {
  // #define X X: the hundredth application is the last.
  PreResult r = RunText("#define X X\nFUNCTION Main()\n   y := X\n");
  EXPECT_EQ(r.err, "main(3) Error C2078  Circular #translate/#command/#define\n");
  // A rule that grows the line still stops.
  r = RunText("#translate GROW => GROW GROW\nFUNCTION Main()\n\n   GROW\n");
  EXPECT_EQ(r.err, "main(4) Error C2078  Circular #translate/#command/#define\n");
  // Ninety-nine applications pass.
  std::string rules;
  for (int i = 0; i < 99; ++i) rules += "#translate S" + std::to_string(i) + " => S" + std::to_string(i + 1) + "\n";
  r = RunText(rules + "FUNCTION Main()\n   S0\nRETURN NIL\n");
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("   S99\n"), std::string::npos);
}

}  // namespace
