// Expressions compiled into their operator trees: the levels and groupings,
// where a sign may stand, the operand check outside Yelk mode.
#include <string>
#include <vector>

#include "norel_fixture.h"
#include "vm/server/builtinreg.h"
#include "vm/nodes/function.h"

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
  // A pair of one type passes the static check of "*"; the product of two
  // texts is refused when it runs.
  EXPECT_TRUE(Compile("FUNCTION F()\nx := 'a' * 'b'\nRETURN x\n")) << message;
  // A compatible pair that the operator does not take stops the compile.
  ExpectError("FUNCTION F()\nx := .T. + .F.\n", "C9909 Operation not supported between types L and L at line 2");
  // Yelk mode leaves it to the type checker: an error, no warning.
  EXPECT_FALSE(Compile("FUNCTION F()\nx := 'a' + 1\nRETURN x\n", "src/dir/Report.gdw", true, true));
  EXPECT_EQ(message, "(2) Error: Incompatible types between C and N\r\n");
  EXPECT_EQ(Warnings(), V{});
}

}  // namespace

namespace {

// Built-ins the operand and call tests look up: ABS takes one required
// number, a second one optional.
struct TestBuiltin : tFunction {
  TestBuiltin(const char* name_, const char* signature) : tFunction(signature), text(name_) {}
  const char* name() override { return text; }
  void execute(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) override {}
  const char* text;
};

class NorelOperandTest : public NorelExprTest {
 protected:
  NorelOperandTest() : engineList(glbIntFuncLst), builtins(4) {
    glbIntFuncLst = &builtins;
    builtins.Add(new TestBuiltin("ABS", "NRNO"));
  }
  ~NorelOperandTest() override { glbIntFuncLst = engineList; }

  tIntFunctionList* engineList;
  tIntFunctionList builtins;
};

TEST_F(NorelOperandTest, Operands) {
  const DumpCase cases[] = {
      // A reference's subscripts join one element; an operand's nest.
      {"a[1][2]", "60(31 A, 93(25 1, 25 2))"},
      {"a[1, 2]", "60(31 A, 93(25 1, 25 2))"},
      {"(a)[1][2]", "60(60(31 A, 93(25 1)), 93(25 2))"},
      // Omitted arguments and elements are explicit empty values.
      {"f(, x)", "50 F(27 F, 93(0, 31 X))"},
      {"{,}", "59(93(0, 0))"},
      {"{}", "59"},
      {"{1, 'a'}", "59(93(25 1, 25 'a'))"},
      {"(a, b)", "2(31 A, 31 B)"},
      {"(a)", "31 A"},
      {"@a", "61(31 A)"},
      {"@a ++", "44 post(61(31 A))"},
      {"iif(c, 1, 2)", "14(31 C, 25 1, 25 2)"},
      {"if(c, 1, 2)", "14(31 C, 25 1, 25 2)"},
      {"iif(c, , )", "14(31 C, 0, 0)"},
      // A call without arguments has the empty argument list (92).
      {"SELECT()", "50 SELECT(27 SELECT, 92)"},
      {"sele()", "50 SELECT(27 SELECT, 92)"},
      {"SELECT(x)", "50 SELECT(27 SELECT, 93(31 X))"},
      {"abs(1)", "46 ABS(93(25 1))"},
      {"ns.sub.f()", "50 NS.SUB.F(27 NS.SUB.F, 92)"},
      // Inline built-ins with their argument counts.
      {"substr(a, 1)", "80 substr(31 A, 25 1)"},
      {"substr(a, 1, 2)", "81 substr(31 A, 25 1, 25 2)"},
      {"alltrim(a)", "82 alltrim(31 A)"},
      {"trim(a)", "83 rtrim(31 A)"},
      {"rtrim(a)", "83 rtrim(31 A)"},
      {"ltrim(a)", "84 ltrim(31 A)"},
      {"lower(a)", "85 lower(31 A)"},
      {"upper(a)", "86 upper(31 A)"},
      {"upper()", "0"},
      {"len(a)", "87 len(31 A)"},
      {"round(a, 2)", "88 round(31 A, 25 2)"},
      {"val(a)", "89 val(31 A)"},
      {"strzero(a)", "90 strzero(31 A, -, -)"},
      {"strzero(a, 5)", "90 strzero(31 A, 25 5, -)"},
      {"strzero(a, 5, 1)", "90 strzero(31 A, 25 5, 25 1)"},
      {"dbselectarea(1)", "91 dbselectarea(25 1)"},
      // Memory variables and fields; macros are marked instead.
      {"M->x", "32(31 X)"},
      {"M->pre&c", "57 m2(53, 27 PRE)"},
      {"M->&c", "32(53)"},
      {"M->(c)", "32(31 C)"},
      {"FIELD->pre&c", "57 m1(53, 27 PRE)"},
      {"FIELD->x", "62(-, 27 X)"},
      {"FIELD->&c", "62(-, 53)"},
      {"FIELD->(c)", "62(-, 31 C)"},
      {"FIELD->a->x", "99 A->X"},
      {"FIELD->endx", "62(-, 27 ENDX)"},
      // Work-area aliases.
      {"a->x", "99 A->X"},
      {"a->endx", "62(27 A, 27 ENDX)"},
      {"(a)->x", "62(31 A, 27 X)"},
      {"a->(x)", "63(27 A, 31 X)"},
      {"a->(x, y)", "63(27 A, 93(31 X, 31 Y))"},
      {"a->&m", "63(27 A, 53)"},
      {"HTTPGET->x", "95 X src0"},
      {"HTTPPOST->x", "95 X src1"},
      {"HTTPCOOKIES->x", "95 X src2"},
      {"HTTPHEADIN->x", "95 X src3"},
      {"HTTPHEADOUT->x", "95 X src4"},
      {"HTTPSESSION->x", "95 X src5"},
      {"HTTPOTHER->x", "99 HTTPOTHER->X"},
  };
  for (const DumpCase& c : cases) EXPECT_EQ(Value(c.expression), c.dump) << c.expression;
}

TEST_F(NorelOperandTest, SyntaxErrorsOfCallForms) {
  for (const char* expression : {"substr(a)", "lower()", "round(a)", "if(c, 1)", "SELECT(a, b)", "strzero()"}) {
    EXPECT_FALSE(Compile(std::string("FUNCTION F()\nx := ") + expression + "\nRETURN x\n")) << expression;
    EXPECT_EQ(line, 2) << expression;
  }
}

TEST_F(NorelOperandTest, ReferenceToAConstant) {
  ASSERT_TRUE(Compile("FUNCTION F()\n\ng(@5, @'a')\nRETURN 1\n")) << message;
  EXPECT_EQ(Warnings(), (V{"(3) warning W9910 Invalid constant argument as reference ( @<const> ). This warning will be an error in future version.",
                           "(3) warning W9910 Invalid constant argument as reference ( @<const> ). This warning will be an error in future version."}));
  EXPECT_EQ(Body(), "2(50 G(27 G, 93(25 5, 25 'a')), 72(25 1))");
}

TEST_F(NorelOperandTest, IfWithThreeArgumentsIsAnExpressionStatement) {
  ASSERT_TRUE(Compile("FUNCTION F()\nIF (c, f(), g())\nRETURN 1\n")) << message;
  EXPECT_EQ(Body(), "2(14(31 C, 50 F(27 F, 92), 50 G(27 G, 92)), 72(25 1))");
}

TEST_F(NorelOperandTest, BuiltInArgumentCounts) {
  ASSERT_TRUE(Compile("FUNCTION F()\nx := abs()\nx := abs(1, 2, 3)\nx := abs(1, 2)\nRETURN x\n")) << message;
  EXPECT_EQ(Warnings(), (V{"(2) warning W0008 Too few parameters calling ABS",
                           "(3) warning W0007 Too many parameters calling ABS"}));
}

TEST_F(NorelOperandTest, StoppingErrors) {
  ExpectError("FUNCTION F()\nx := f(1: a)\n", "\nEnumerated parameter not supported yet \n");
  ExpectError("FUNCTION F()\n\nx := &a->&b\n", "\nunsupported macro of type &xx->&zz at line 3\n");
}

}  // namespace

namespace {

TEST_F(NorelOperandTest, YelkSourcesBuildTheSameOperands) {
  ASSERT_TRUE(Compile("FUNCTION F()\nx := iif(a[1][2], (b)[1], {1}[1])\nRETURN x\n", "src/dir/Report.gdw", true, true))
      << message;
  // Only the subscript lists differ: they carry the value type of their last item (N, shown as 0).
  EXPECT_EQ(Body(), "2(36(31 X, 14(60(31 A, 93 0(25 1, 25 2)), 60(31 B, 93 0(25 1)), 60(59(93 0(25 1)), 93 0(25 1)))), "
                    "72(31 X))");
}

}  // namespace
