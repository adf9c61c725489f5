// Expressions compiled into their operator trees: the levels and groupings,
// where a sign may stand, the operand check outside Yelk mode.
#include <string>
#include <vector>

#include "norel_fixture.h"

namespace {

using V = std::vector<std::string>;

struct DumpCase {
  const char* expression;
  const char* dump;
};

// The dump of `x := <expression>` inside a function, value side only.
class NorelExprTest : public NorelCompileTest {
 protected:
  std::string Value(const std::string& expression) {
    if (!Compile("FUNCTION F()\nx := " + expression + "\nRETURN x\n")) return "error: " + message;
    const std::string body = Body();
    // 2(36(31 X, <value>), 72(31 X)): the value is between "36(31 X, " and the RETURN.
    const std::string head = "36(31 X, ";
    const size_t from = body.find(head);
    const size_t to = body.rfind("), 72(");
    if (from == std::string::npos || to == std::string::npos) return body;
    return body.substr(from + head.size(), to - from - head.size());
  }
};

TEST_F(NorelExprTest, DumpShowsKindLineValueAndChildren) {
  ASSERT_TRUE(Compile("FUNCTION F()\nx := 'a'\n\nRETURN .T.\n")) << message;
  EXPECT_EQ(Body("F", true), "2@2(36@2(31@2 X, 25@2 'a'), 72@4(25@4 .T.))");
  EXPECT_EQ(Body("G"), "");
}

TEST_F(NorelExprTest, LevelsAndGroupings) {
  const DumpCase cases[] = {
      // .or. and .and. group to the right; .and. binds tighter.
      {"a .or. b .or. c", "21(31 A, 21(31 B, 31 C))"},
      {"a .or. b .and. c .or. d", "21(31 A, 21(20(31 B, 31 C), 31 D))"},
      {"a .and. b .and. c", "20(31 A, 20(31 B, 31 C))"},
      // ! and .not. take the whole relational expression, but not .and.
      {"! a == b", "33 op2(34 =1(31 A, 31 B))"},
      {".not. a + b", "33 op2(16(31 A, 31 B))"},
      {"! a .and. b", "20(33 op2(31 A), 31 B)"},
      // Every comparison, right-grouped, and $.
      {"a = b", "34 =0(31 A, 31 B)"},
      {"a == b", "34 =1(31 A, 31 B)"},
      {"a # b", "34 =6(31 A, 31 B)"},
      {"a != b", "34 =6(31 A, 31 B)"},
      {"a <> b", "34 =6(31 A, 31 B)"},
      {"a < b", "34 =2(31 A, 31 B)"},
      {"a <= b", "34 =3(31 A, 31 B)"},
      {"a > b", "34 =4(31 A, 31 B)"},
      {"a >= b", "34 =5(31 A, 31 B)"},
      {"a = b = c", "34 =0(31 A, 34 =0(31 B, 31 C))"},
      {"a $ b $ c", "24(31 A, 24(31 B, 31 C))"},
      {"a < b + c", "34 =2(31 A, 16(31 B, 31 C))"},
      // Additive: left.
      {"a - b - c", "17(17(31 A, 31 B), 31 C)"},
      {"a + b * c", "16(31 A, 18(31 B, 31 C))"},
      // Multiplicative: one level, left.
      {"a ** b ** c", "23(23(31 A, 31 B), 31 C)"},
      {"a ^ b", "23(31 A, 31 B)"},
      {"a << 1 + 2", "16(113(31 A, 25 1), 25 2)"},
      {"a >> 1", "114(31 A, 25 1)"},
      {"a % b / c", "19(22(31 A, 31 B), 31 C)"},
      // Signs: a whole first term, or the next operand after * / ...
      {"- a * b", "33 op1(18(31 A, 31 B))"},
      {"- a ** 2", "33 op1(23(31 A, 25 2))"},
      {"- a + b", "16(33 op1(31 A), 31 B)"},
      {"+ a", "33 op0(31 A)"},
      {"a * - b * c", "18(18(31 A, 33 op1(31 B)), 31 C)"},
      {"a * -b", "18(31 A, 33 op1(31 B))"},
      {"a = -b", "34 =0(31 A, 33 op1(31 B))"},
      // Increments, prefix and postfix.
      {"++ a", "44 pre(31 A)"},
      {"a ++", "44 post(31 A)"},
      {"-- a", "45 pre(31 A)"},
      {"a --", "45 post(31 A)"},
  };
  for (const DumpCase& c : cases) EXPECT_EQ(Value(c.expression), c.dump) << c.expression;
}

TEST_F(NorelExprTest, OperatorLines) {
  ASSERT_TRUE(Compile("FUNCTION F()\n\nRETURN ! a < -b .or. c++\n")) << message;
  EXPECT_EQ(Body("F", true), "2@3(72@3(21@3(33@3 op2(34@3 =2(31@3 A, 33@3 op1(31@3 B))), 44@3 post(31@3 C))))");
}

TEST_F(NorelExprTest, SignsOnlyWhereTheyMayStand) {
  for (const char* expression : {"a + -b", "a - -b", "a + +b"}) {
    EXPECT_FALSE(Compile(std::string("FUNCTION F()\nx := ") + expression + "\nRETURN x\n")) << expression;
    EXPECT_EQ(line, 2) << expression;
  }
  for (const char* source : {"FUNCTION F()\nx := -b\nRETURN x\n", "FUNCTION F()\nf(-1)\nRETURN x\n"})
    EXPECT_TRUE(Compile(source)) << source << message;
}

TEST_F(NorelExprTest, StatementEqualsAssignsExpressionEqualsCompares) {
  ASSERT_TRUE(Compile("FUNCTION F()\nx = 1\nRETURN x = 1\n")) << message;
  EXPECT_EQ(Body(), "2(36(31 X, 25 1), 72(34 =0(31 X, 25 1)))");
}

TEST_F(NorelExprTest, IncrementOfAConstantStops) {
  ExpectError("FUNCTION F()\nx := ++ 5\n", "\nunsupported increment constant at line 2\n");
  ExpectError("FUNCTION F()\nx := 5 ++\n", "\nunsupported increment constant at line 2\n");
  ExpectError("FUNCTION F()\nx := -- 5\n", "\n unsupported decrement constant at line 2\n");
  ExpectError("FUNCTION F()\nx := 'a' --\n", "\n unsupported decrement constant at line 2\n");
}

TEST_F(NorelExprTest, OperandCheckOutsideYelk) {
  struct Case {
    const char* source;
    V warnings;
  };
  const Case cases[] = {
      // The left operand's line; the sum is kept.
      {"FUNCTION F()\n\nx := 'a' + 1\nRETURN x\n", {"(3) warning W0015 Incompatible types between C and N"}},
      {"FUNCTION F()\nx := 'a' = 1\nRETURN x\n", {"(2) warning W0015 Incompatible types between C and N"}},
      {"FUNCTION F()\nx := 2 * 'a'\nRETURN x\n", {"(2) warning W0015 Incompatible types between N and C"}},
      // The letter of a + b + c is the letter of a; NIL and unknown names are U.
      {"FUNCTION F()\nx := 'a' + b + 1\nRETURN x\n", {"(2) warning W0015 Incompatible types between C and N"}},
      {"FUNCTION F()\nx := 'a' = NIL\nRETURN x\n", {}},
      {"FUNCTION F()\nx := a + 'b'\nRETURN x\n", {}},
      {"FUNCTION F()\nx := 1 - 2 * 3\nRETURN x\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Compile(c.source)) << c.source << message;
    EXPECT_EQ(Warnings(), c.warnings) << c.source;
  }
  // A compatible pair that the operator does not take stops the compile.
  ExpectError("FUNCTION F()\nx := 'a' * 'b'\n", "C9909 Operation not supported between types C and C at line 2");
  ExpectError("FUNCTION F()\nx := .T. + .F.\n", "C9909 Operation not supported between types L and L at line 2");
  // Yelk mode leaves it to the type checker.
  EXPECT_TRUE(Compile("FUNCTION F()\nx := 'a' + 1\nRETURN x\n", "src/dir/Report.gdw", true, true)) << message;
  EXPECT_EQ(Warnings(), V{});
}

}  // namespace
