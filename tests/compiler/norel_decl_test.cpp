// Declarations, assignments and type names compiled into their trees.
#include <cctype>
#include <string>
#include <vector>

#include "norel_fixture.h"
#include "vm/server/builtinreg.h"
#include "vm/nodes/function.h"

namespace {

using V = std::vector<std::string>;
using norelparse::getDatatypeName;
using norelparse::getNorelVarType;

struct ArrayBuiltin : tFunction {
  ArrayBuiltin() : tFunction("NRNO") {}
  const char* name() override { return "ARRAY"; }
  void execute(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) override {}
};

class NorelDeclTest : public NorelCompileTest {
 protected:
  NorelDeclTest() : engineList(glbIntFuncLst), builtins(4) {
    glbIntFuncLst = &builtins;
    builtins.Add(new ArrayBuiltin);
  }
  ~NorelDeclTest() override { glbIntFuncLst = engineList; }

  // The dump of the body's first statement after compiling the lines in F.
  std::string First(const std::string& lines, bool yelk = false) {
    if (!Compile("FUNCTION F()\n" + lines + "RETURN 1\n", "src/dir/Report.gdw", true, yelk)) return "error: " + message;
    const std::string body = Body();
    return body.substr(2, body.rfind(", 72(") - 2);
  }

  tIntFunctionList* engineList;
  tIntFunctionList builtins;
};

TEST_F(NorelDeclTest, DeclarationsAndAssignments) {
  struct Case {
    const char* lines;
    const char* dump;
  };
  const Case cases[] = {
      {"LOCAL a := b := 0\n", "6(37(36(31 A, -), 36(31 B, -)))"},
      {"LOCAL a[2, 3]\n", "6(36(31 A, 46 ARRAY(93(25 2, 25 3))))"},
      {"LOCAL a[3], b\n", "6(36(31 A, 46 ARRAY(93(25 3))), 29 B)"},
      {"LOCAL n AS Numeric\n", "6(500 N N/21)"},
      {"LOCAL c AS char\n", "6(500 C C/1)"},
      {"LOCAL d <date>\n", "6(500 D D/7)"},
      {"LOCAL x AS decimal\n", "6(500 X U/0)"},
      {"x += 1\n", "38(31 X, 25 1)"},
      {"x -= 1\n", "39(31 X, 25 1)"},
      {"x *= 1\n", "40(31 X, 25 1)"},
      {"x /= 1\n", "41(31 X, 25 1)"},
      {"a := b += 1\n", "37(36(31 A, -), 38(31 B, -))"},
      {"x = 1\n", "36(31 X, 25 1)"},
  };
  for (const Case& c : cases) EXPECT_EQ(First(c.lines), c.dump) << c.lines;
}

TEST_F(NorelDeclTest, YelkTypes) {
  struct Case {
    const char* lines;
    const char* dump;
  };
  const Case cases[] = {
      {"LOCAL x AS double\n", "6(500 X E/24)"},
      // The checker refuses the name, then reports it unknown (the current line is 0 here).
      {"LOCAL c AS char\n", "error: (2) Error: Use Character Type instead of Char Type.\r\n(2) Error: Invalid Type CHAR\r\n"},
      {"LOCAL x AS decimal\n", "6(500 X F/5)"},
      {"LOCAL i AS integer\n", "6(500 I I/25)"},
      // An initialised typed declaration types its target (the checker stamps
      // the assignment); a decimal is made first, and takes no number.
      {"LOCAL n := 1 AS numeric\n", "6(36 0(31 N N, 25 1))"},
      {"LOCAL d := NIL AS decimal\n", "6(3(500 D F/5, 36(31 D F, 26)))"},
      {"LOCAL d := 1 AS decimal\n", "error: (2) Error: Incompatible types between F and N\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(First(c.lines, true), c.dump) << c.lines;
}

TEST_F(NorelDeclTest, TypeNamesRefusedOutsideYelk) {
  // The type name is an identifier: upper case.
  for (const char* type : {"double", "int", "variadic", "Double"}) {
    std::string upper(type);
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    ExpectError(std::string("FUNCTION F()\nLOCAL x AS ") + type + "\nRETURN 1\n",
                std::string("C9903 Type ") + upper + " is not available [NOREL]", 0);
  }
  EXPECT_EQ(getNorelVarType("double", false), 24);
  EXPECT_EQ(getNorelVarType("json", false), 0);
  EXPECT_EQ(getNorelVarType("json", true), 26);
  EXPECT_EQ(getDatatypeName(22), 'B');
  EXPECT_EQ(getDatatypeName(0x100 + 7), 'D');  // only the low byte counts
  EXPECT_EQ(getDatatypeName(27), 'U');
}

TEST_F(NorelDeclTest, AssignmentWarnings) {
  struct Case {
    const char* lines;
    V warnings;
  };
  const Case cases[] = {
      {"f() := 1\n", {"(2) warning W0018 Unsupported assign to function call. This warning may be an error in future version."}},
      {"x := 'a' + 1\n", {"(2) warning W0015 Incompatible types between C and N"}},
      // A typed local's references carry its type.
      {"LOCAL n AS numeric\nn := 'a'\n", {"(3) warning W0015 Incompatible types between N and C"}},
      {"LOCAL n AS numeric\nn := NIL\n", {}},
      {"x := 1\n", {}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Compile(std::string("FUNCTION F()\n") + c.lines + "RETURN 1\n")) << c.lines << message;
    EXPECT_EQ(Warnings(), c.warnings) << c.lines;
  }
}

TEST_F(NorelDeclTest, HeadingsAndParameters) {
  ASSERT_TRUE(Compile("FUNCTION F(a, b)\nPARAMETERS c, d\nRETURN 1\n")) << message;
  EXPECT_EQ(Body(), "2(9(27 C, 27 D), 72(25 1))");
  ASSERT_TRUE(Compile("METHOD New() CLASS Foo\nRETURN 1\n")) << message;
  EXPECT_NE(Function("___FOO____NEW"), nullptr);
}

}  // namespace
