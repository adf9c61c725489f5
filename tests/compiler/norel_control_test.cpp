// Control-flow statements compiled into their trees.
#include <string>
#include <vector>

#include "norel_fixture.h"

namespace {

using V = std::vector<std::string>;

// The dump of the statements of F between its heading and RETURN 1.
class NorelControlTest : public NorelCompileTest {
 protected:
  std::string Statements(const std::string& lines, bool yelk = false, bool withLines = false) {
    if (!Compile("FUNCTION F()\n" + lines + "RETURN 1\n", "src/dir/Report.gdw", true, yelk)) return "error: " + message;
    const std::string body = Body("F", withLines);
    const size_t open = body.find('(');
    return body.substr(open + 1, body.rfind(", 72") - open - 1);
  }
};

TEST_F(NorelControlTest, Statements) {
  struct Case {
    const char* lines;
    const char* dump;
  };
  const Case cases[] = {
      {"while x\n  a := 1\nenddo\n", "11(31 X, 36(31 A, 25 1))"},
      {"while x\n  exit\n  loop\nend\n", "11(31 X, 74, 75)"},
      // ELSEIF and CASE chains through the false branches.
      {"if a\nx := 1\nelseif b\nx := 2\nelseif c\nx := 3\nelse\nx := 4\nendif\n",
       "12(31 A, 36(31 X, 25 1), 13(31 B, 36(31 X, 25 2), 13(31 C, 36(31 X, 25 3), 36(31 X, 25 4))))"},
      {"if a\nelse\nx := 4\nend\n", "12(31 A, 26, 36(31 X, 25 4))"},
      {"if a\nelseif b\nendif\n", "12(31 A, 26, 13(31 B, 26, -))"},
      {"do case\ncase a\nx := 1\ncase b\nx := 2\notherwise\nx := 3\nendcase\n",
       "15(31 A, 36(31 X, 25 1), 15(31 B, 36(31 X, 25 2), 36(31 X, 25 3)))"},
      {"do case\n\n\ncase a\nx := 1\n\ncase b\nx := 2\nend case\n",
       "15(31 A, 36(31 X, 25 1), 15(31 B, 36(31 X, 25 2), -))"},
      {"x := 0\ndo case\n\nend\n", "36(31 X, 25 0)"},  // builds nothing
      // The default step is 1.0.
      {"LOCAL i\nfor i := 1 to 10\nnext\n", "6(29 I), 10(36(96 I, 25 1), 25 10, 25 1, 26)"},
      {"LOCAL i\nfor i = 1 to n step 2\n x := i\nend\n", "6(29 I), 10(36(96 I, 25 1), 31 N, 25 2, 36(31 X, 96 I))"},
      {"begin sequence\nx := 1\nrecover using e\nx := 2\nend sequence\n",
       "78(36(31 X, 25 1), 79 E(36(31 X, 25 2)))"},
      {"begin sequence\nrecover\nend\n", "78(26, 79(26))"},
      {"begin sequence\nx := 1\nend\n", "78(36(31 X, 25 1), -)"},
      {"throw e\n", "103(31 E)"},
      {"break\n", "73"},
      {"x := break(1)\n", "36(31 X, 73(25 1))"},
  };
  for (const Case& c : cases) EXPECT_EQ(Statements(c.lines), c.dump) << c.lines;
}

// The default step is made without a line; linking the program gives it the FOR's.
TEST_F(NorelControlTest, DefaultStepTakesTheForLineWhenLinked) {
  EXPECT_EQ(Statements("LOCAL i\nfor i := 1 to 2\nnext\n", false, true),
            "6@2(29@2 I), 10@3(36@3(96@3 I, 25@3 1), 25@3 2, 25@3 1, 26@0)");
}

TEST_F(NorelControlTest, TryOnlyInYelk) {
  // The type checker stamps N on the assignments (their value shows as 0).
  EXPECT_EQ(Statements("try\nx := 1\ncatch e\nx := 2\nendtry\n", true),
            "101(36 0(31 X, 25 1), 102(27 E, 36 0(31 X, 25 2)), -)");
  EXPECT_EQ(Statements("try\ncatch e\nfinally\nx := 3\nendtry\n", true), "101(26, 102(27 E, 26), 36 0(31 X, 25 3))");
  const char* text = "C9907 Invalid use of Try..Catch section in NOREL source file. Used YELK instead.";
  ExpectError("FUNCTION F()\n\ntry\nx := 1\ncatch e\nendtry\n", text, 3);
  // FINALLY is reduced first: its line is the one reported.
  ExpectError("FUNCTION F()\ntry\ncatch e\n\nfinally\nendtry\n", text, 5);
}

TEST_F(NorelControlTest, ForCounterMustBeLocal) {
  ExpectError("FUNCTION F()\nPRIVATE i\n\nfor i := 1 to 3\nnext\n", "For variable is not Local", 4);
  ExpectError("FUNCTION F()\nfor i := 1 to 3\nnext\n", "For variable is not Local", 2);
}

TEST_F(NorelControlTest, ReturnClearsTheMissingReturnFlagAndEndWhileIsRefused) {
  ASSERT_TRUE(Compile("FUNCTION F()\nif x\nRETURN 1\nendif\nFUNCTION G()\nRETURN\n")) << message;
  EXPECT_EQ(Warnings(), V{});
  EXPECT_FALSE(Compile("FUNCTION F()\nwhile x\nend while\nRETURN 1\n"));
  EXPECT_EQ(line, 3);
}

}  // namespace
