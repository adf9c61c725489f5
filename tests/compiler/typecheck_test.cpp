// Yelk sources type-checked while they are parsed: what each construct
// refuses, collected errors against the first one stopping the compile, and
// the typed arithmetic nodes the checker chooses.
#include <string>

#include "norel_fixture.h"

namespace {

class TypeCheckTest : public NorelCompileTest {
 protected:
  // The compile's collected text ("" when it succeeds) for F's body lines.
  std::string Errors(const std::string& lines) {
    return Compile("FUNCTION F()\n" + lines + "RETURN 1\n", "src/dir/Report.gdw", true, true) ? "" : message;
  }
};

TEST_F(TypeCheckTest, ConstructsAndTheirReports) {
  struct Case {
    const char* lines;
    const char* errors;
  };
  const Case cases[] = {
      // Assignments: an integer fits a double, not the other way round.
      {"LOCAL e AS double, i AS integer\ne := i\n", ""},
      {"LOCAL e AS double, i AS integer\ni := e\n", "(3) Error: Incompatible types between I and E\r\n"},
      {"LOCAL c AS character\nc := NIL\n", "(3) Error: Incompatible types between C and U\r\n"},
      {"LOCAL o AS object\no := NIL\n", ""},
      // A date plus an untyped number is a date sum; two typed numbers make a plain number.
      {"LOCAL d AS date\nd := 1 + x\n", ""},
      {"LOCAL d AS date\nd := 1 + 2\n", "(3) Error: Incompatible types between D and N\r\n"},
      {"LOCAL d AS date\nd := d + 1\n", ""},
      // Operators.
      {"LOCAL e AS double\nx := .T. .and. e\n", "(3) Error: Incompatible types between L and E\r\n"},
      {"x := 1 .and. 'a'\n", ""},
      {"x := -'a'\n", "(2) Error: Incompatible type C\r\n"},
      {"x := !'a'\n", "(2) Error: Incompatible type C\r\n"},
      {"LOCAL d AS date\nd++\n", ""},
      {"LOCAL c AS character\nc++\n", "(3) Error: Incompatible type C\r\n"},
      {"x := 2 << 2\n", ""},
      {"x := 'a' << 2\n", "(2) Error: Incompatible types between C and N\r\n"},
      {"x := 'a' * 2\n", "(2) Error: Incompatible types between C and N\r\n"},
      {"x := 'a' $ 'abc'\ny := NIL $ 'abc'\n", ""},
      {"x := 1 $ 'abc'\n", "(2) Error: Incompatible types between N and C\r\n"},
      {"LOCAL c AS character\nx := c == NIL\n", "(3) Error: Incompatible types between C and U\r\n"},
      {"x := 'a' < 1\n", "(2) Error: Incompatible types between C and N\r\n"},
      {"x := IIF(.T., 1, 'a')\n", "(2) Error: Incompatible types between N and C\r\n"},
      {"x := IIF('a', 1, 2)\n", "(2) Error: Incompatible type C\r\n"},
      // Conditions of IF and WHILE; ELSEIF and CASE conditions are not checked.
      {"IF 'a'\nENDIF\n", "(2) Error: Incompatible type C\r\n"},
      {"WHILE 'a'\nENDDO\n", "(2) Error: Incompatible type C\r\n"},
      {"IF .T.\nELSEIF 'a'\nENDIF\n", ""},
      {"DO CASE\nCASE 'a'\nENDCASE\n", ""},
      // FOR wants numbers.
      {"LOCAL c AS character\nFOR c := 1 TO 3\nNEXT\n",
       "(3) Error: Incompatible types between C and N\r\n(3) Error: Incompatible type C\r\n"},
      {"LOCAL i\nFOR i := 'a' TO 3\nNEXT\n", "(3) Error: Incompatible type C\r\n"},
      // Declarations.
      {"LOCAL v AS variadic\n", "(2) Error: A variable cannot be declared as 'variadic' type\r\n"},
      {"LOCAL n AS int\n", "(2) Error: Use Integer Type instead of Int Type.\r\n(2) Error: Invalid Type INT\r\n"},
      // Subscripts by what is subscripted.
      {"LOCAL a[2]\nx := a[1]\n", ""},
      {"LOCAL c AS character\nx := c[1]\n", "(3) Error: Incompatible type C\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Errors(c.lines), c.errors) << c.lines;
}

TEST_F(TypeCheckTest, ReturnsAndParameters) {
  struct Case {
    const char* source;
    const char* errors;
  };
  const Case cases[] = {
      {"FUNCTION F() AS character\nRETURN 1\n", "(0) Error: 'return': cannot convert from N to C\r\n"},
      {"FUNCTION F() AS numeric\nRETURN 1\n", ""},
      {"FUNCTION F() AS character\nRETURN NIL\n", "(0) Error: 'return': cannot convert from U to C\r\n"},
      {"FUNCTION F() AS integer\nRETURN 1.5\n", ""},
      {"FUNCTION F(a AS variadic, b)\nRETURN 1\n", "(1) Error: 'Variadic' parameter must be the last\r\n"},
      {"FUNCTION F(a AS variadic, b AS variadic)\nRETURN 1\n",
       "(1) Error: Too many parameters of 'variadic' type\r\n"},
      {"FUNCTION F(a, b AS variadic)\nRETURN 1\n", ""},
      // A variadic operand: the misuse, then the pair.
      {"FUNCTION F(a AS variadic)\nRETURN a + 1\n",
       "(2) Error: Invalid use of 'variadic' type\r\n(2) Error: Incompatible types between H and N\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Compile(c.source, "src/dir/Report.gdw", true, true) ? "" : message, c.errors) << c.source;
  }
}

// Reported compiles collect every message and fail at the end; any other
// compile stops at the first report, at line 0.
TEST_F(TypeCheckTest, CollectingOrStoppingAtTheFirst) {
  const char* source = "FUNCTION F()\nx := 'a' * 2\nIF 'b'\nENDIF\nRETURN 1\n";
  EXPECT_FALSE(Compile(source, "src/dir/Report.gdw", true, true));
  EXPECT_EQ(message, "(2) Error: Incompatible types between C and N\r\n(3) Error: Incompatible type C\r\n");
  EXPECT_NE(Function("F"), nullptr);  // the parse went on to the end
  EXPECT_TRUE(env.errorsCollected);

  EXPECT_FALSE(Compile(source, "src/dir/Report.gdw", false, true));
  EXPECT_EQ(message, "Incompatible types between C and N");
  EXPECT_EQ(line, 0);
  EXPECT_STREQ(env.compileErrorText.Str(), "");

  // The same source outside Yelk compiles, with the classic warning.
  EXPECT_TRUE(Compile(source, "src/dir/Report.gdw", true, false)) << message;
  EXPECT_EQ(Warnings(), std::vector<std::string>{"(2) warning W0015 Incompatible types between C and N"});
  EXPECT_FALSE(env.errorsCollected);
}

// A report that stops the compile in the middle of a reduction leaves no node
// behind (the sanitizer build sees a leak).
TEST_F(TypeCheckTest, StoppingInsideAnyConstructLeavesNothingBehind) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"FUNCTION F(a AS variadic, b)\nRETURN 1\n", "'Variadic' parameter must be the last"},
      {"FUNCTION F()\nLOCAL v AS variadic\nRETURN 1\n", "A variable cannot be declared as 'variadic' type"},
      {"FUNCTION F() AS character\nRETURN 1\n", "'return': cannot convert from N to C"},
      {"FUNCTION F()\nLOCAL c AS character\nc := 1\nRETURN 1\n", "Incompatible types between C and N"},
      {"FUNCTION F()\nLOCAL d := 1 AS decimal\nRETURN 1\n", "Incompatible types between F and N"},
      {"FUNCTION F()\nLOCAL c AS character\nc++\nRETURN 1\n", "Incompatible type C"},
      {"FUNCTION F()\nWHILE 'a'\nENDDO\nRETURN 1\n", "Incompatible type C"},
      {"FUNCTION F()\nIF 'a'\nENDIF\nRETURN 1\n", "Incompatible type C"},
      {"FUNCTION F()\nLOCAL i\nFOR i := 'a' TO 3\nNEXT\nRETURN 1\n", "Incompatible type C"},
      {"FUNCTION F()\nLOCAL c AS character\nFOR c := 1 TO 3\nNEXT\nRETURN 1\n", "Incompatible types between C and N"},
      {"FUNCTION F()\nx := IIF('a', 1, 2)\nRETURN 1\n", "Incompatible type C"},
      {"FUNCTION F()\nx := 2 * -'a'\nRETURN 1\n", "Incompatible type C"},
      {"FUNCTION F()\nx := .T. .and. 'a' == 1\nRETURN 1\n", "Incompatible types between C and N"},
      {"FUNCTION F()\nLOCAL c AS character\nx := c[1]\nRETURN 1\n", "Incompatible type C"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Compile(c.source, "src/dir/Report.gdw", false, true)) << c.source;
    EXPECT_EQ(message, c.message) << c.source;
  }
}

// Plain arithmetic nodes take the code of their typed form only when both
// operand types are known.
TEST_F(TypeCheckTest, ArithmeticTakesItsTypedCode) {
  struct Case {
    const char* lines;
    const char* dump;
  };
  const Case cases[] = {
      // (Values of the letters I and E print nothing, N prints as 0.)
      {"x := a + b\n", "36(31 X, 4004(96 A I, 96 B I))"},
      {"x := a - b\n", "36(31 X, 4008(96 A I, 96 B I))"},
      {"x := a * 2\n", "36 0(31 X, 18 0(96 A I, 25 2))"},
      {"x := e / a\n", "36(31 X, 4007(96 E E, 96 A I))"},
      {"x := e * e\n", "36(31 X, 4006(96 E E, 96 E E))"},
      {"x := 1 + 2\n", "36 0(31 X, 120 0(25 1, 25 2))"},
      {"x := a + y\n", "36 0(31 X, 16 0(96 A I, 31 Y))"},
      {"x := 'a' + 'b'\n", "36 ''(31 X, 16 ''(25 'a', 25 'b'))"},
      {"a += b\n", "38(96 A I, 96 B I)"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Compile("FUNCTION F()\nLOCAL a AS integer, b AS integer, e AS double\n" + std::string(c.lines) +
                            "RETURN 1\n",
                        "src/dir/Report.gdw", true, true))
        << c.lines << message;
    const std::string body = Body();
    const size_t from = body.find("E/24), ") + 7;
    EXPECT_EQ(body.substr(from, body.rfind(", 72(") - from), c.dump) << c.lines;
  }
}

}  // namespace

#include "tests/support/engine_host.h"

namespace {

// Typed Yelk programs, run as compiled and as stored and read back.
TEST(TypeCheckHostTest, TypedYelkProgramsRun) {
  const struct {
    const char* source;
    const char* yelk;
    const char* other;  // as a source of the other dialect ("": not run)
  } rows[] = {
      // Typed locals start at their type's value in Yelk code only.
      {"FUNCTION T()~LOCAL n AS integer~RETURN n", "0", "NIL"},
      {"FUNCTION T()~LOCAL n AS numeric, e AS double~RETURN n + e", "0", ""},
      {"FUNCTION T()~LOCAL c AS character~RETURN c + '|'", "|", ""},
      {"FUNCTION T()~LOCAL l AS logical~RETURN l", ".F.", ".F."},
      {"FUNCTION T()~LOCAL d AS date~RETURN d", "12/31/99", "12/31/99"},
      // Typed arithmetic runs its typed nodes.
      {"FUNCTION T()~LOCAL a AS integer, b AS integer~a := 7~b := 2~RETURN a + b * 10 - a / b", "23.5", ""},
      {"FUNCTION T()~LOCAL e AS double~e := 1.5~RETURN e * e + 1 + 2", "5.25", ""},
      {"FUNCTION T()~LOCAL n := 1~RETURN G(n, @n)~FUNCTION G(a AS integer, b AS numeric)~RETURN a + b", "2", ""},
  };
  for (bool reloaded : {false, true}) {
    for (const auto& row : rows) {
      EngineHost yelk(reloaded), other(reloaded);
      EXPECT_EQ(yelk.Run(SourceLines(row.source), "src/t.yelk", "T"), row.yelk) << row.source << reloaded;
      if (*row.other) EXPECT_EQ(other.Run(SourceLines(row.source), "src/t.gdw", "T"), row.other) << row.source << reloaded;
    }
  }
}

// Yelk calls check every argument with the argument table, those passed by
// reference and arrays too; other code lets them through. (Parameters are
// stored as names only, so this holds for compiled programs.)
TEST(TypeCheckHostTest, YelkCallsCheckEveryArgument) {
  const struct {
    const char* source;
    const char* yelk;
    const char* other;
  } rows[] = {
      {"FUNCTION T()~LOCAL n := 1~RETURN G(@n)~FUNCTION G(c AS character)~RETURN c",
       "error 33: *** Warning - Mismatched parameters type calling G at parameter 1 - expected C->N\n", "1"},
      {"FUNCTION T()~LOCAL a := {1}~RETURN G(a)~FUNCTION G(n AS numeric)~RETURN n",
       "error 33: *** Warning - Mismatched parameters type calling G at parameter 1 - expected N->A\n", "{1}"},
      {"FUNCTION T()~LOCAL c := 'x'~RETURN G(c)~FUNCTION G(d AS date)~RETURN d",
       "error 33: *** Warning - Mismatched parameters type calling G at parameter 1 - expected D->C\n", ""},
      {"FUNCTION T()~LOCAL n := NIL~RETURN G(n)~FUNCTION G(c AS character)~RETURN c", "NIL", "NIL"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(EngineHost().Run(SourceLines(row.source), "src/t.yelk", "T"), row.yelk) << row.source;
    if (*row.other) EXPECT_EQ(EngineHost().Run(SourceLines(row.source), "src/t.gdw", "T"), row.other) << row.source;
  }
}

}  // namespace
