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

// After a rewrite the line is scanned again: a rule whose key stands before
// the rewritten tokens may match only now, and the rewrite may change how
// the tokens before it read.
TEST_F(LineRewriteTest, RescansSeeWhatARewriteMade) {
  struct Case {
    const char* rules;
    const char* statement;
    const char* out;
  };
  const Case cases[] = {
      {"#define CLOSE )\n#xtranslate FOO(<x>) => F(<x>)", "   y := FOO(1 CLOSE", "   y := F(1)"},
      {"#define OPEN (\n#define TWICE(v) (v + v)", "   y := TWICE OPEN 2 ) + TWICE(3)", "   y := (2 + 2) + (3 + 3)"},
      {"#xtranslate A <x> => B <x>\n#define Z A", "   q := Z Z Z", "   q := B B A"},
      {"#define DEF ]", "   x := [abc DEF",
       "main(3) Error C2002  Statement unterminated at end of line/unbalanced parentesis/brackets\n"},
      {"#define Q a + %exp:x% + b", "   y := Q", "   y := a + %exp:x% + b"},
      {"#define LONG a + ;\n   b", "   y := LONG", "   y := a +   b"},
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

// One rule application can split a line into many statements, and a rule
// pattern can nest its optional groups: neither may exhaust the stack.
TEST_F(LineRewriteTest, ManyStatementsAndDeepPatterns) {
  std::string pairs = "f0 WITH 0";
  std::string expected = "_FIELD->f0 := 0";
  for (int i = 1; i < 1500; ++i) {
    pairs += ", f" + std::to_string(i) + " WITH " + std::to_string(i);
    expected += "; _FIELD->f" + std::to_string(i) + " := " + std::to_string(i);
  }
  EXPECT_EQ(Rewrite("#command REPLACE <f> WITH <v> [, <fN> WITH <vN>] => _FIELD-><f> := <v> [; _FIELD-><fN> := <vN>]",
                    "REPLACE " + pairs),
            expected);

  std::string nested = "#command DEEP";
  for (int i = 0; i < 70; ++i) nested += " [<a" + std::to_string(i) + ">";
  for (int i = 0; i < 70; ++i) nested += "]";
  nested += " => X";
  const PreResult r = RunText(nested + "\n");
  EXPECT_EQ(r.err, "main(0) Error invalid opt command line 1 in file norelprered at line 163\n");

  std::string words = "#command W <x:";
  for (int i = 0; i < 5000; ++i) words += " w";
  words += "> => X";
  EXPECT_EQ(Rewrite(words, "W w w"), "W w w");  // a 5000-word alternative is built and deleted
}

}  // namespace
