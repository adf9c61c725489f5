// Compile messages: the warning table byte for byte, collected errors, the
// exemption from "never used", and the suppression switch.
#include <string>
#include <vector>

#include "norel_fixture.h"

namespace {

using V = std::vector<std::string>;

class NorelMessagesTest : public NorelCompileTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Compile("\n"));
    parser().setMessagesSuppressed(false);
  }
};

TEST_F(NorelMessagesTest, WarningTable) {
  struct Case {
    int kind;
    int line;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {1, 12, "NOERROR", "(12) warning W0001 Command has no effect NOERROR"},
      {3, 4, "NTOTAL", "(4) warning W0003 Local variable NTOTAL never used"},
      {7, 5, "U_F", "(5) warning W0007 Too many parameters calling U_F"},
      {8, 5, "U_F", "(5) warning W0008 Too few parameters calling U_F"},
      {9, 0, "SCOUNT", "(0) warning W0009 Static variable SCOUNT never used"},
      {11, 9, "A", "(9) warning W0011 Variable A redefined"},
      {12, 3, "OLDFN", "(3) warning W0012 Function OLDFN is deprecated."},
      {14, 8, "PARENT:SHOW", "(8) warning W0014 Redefinition of language parent method PARENT:SHOW"},
      {15, 2, "C and N", "(2) warning W0015 Incompatible types between C and N"},
      {16, 2, "F", "(2) warning W0016 More parameters used in function call than expected F"},
      {17, 2, "#1", "(2) warning W0017 Argument  #1"},
      {18, 6, "ignored",
       "(6) warning W0018 Unsupported assign to function call. This warning may be an error in future version."},
      {19, 40, "U_TEST",
       "(40) warning W0019 Statement unbalanced function in U_TEST. This warning will be an error in future version."},
      {20, 7, "STR0001", "(7) warning W9910 STR0001. This warning will be an error in future version."},
      {1, -3, nullptr, "(-3) warning W0001 Command has no effect "},
  };
  for (const Case& c : cases) {
    const int before = parser().warningCount();
    parser().compilerWarning(c.kind, c.line, c.text);
    ASSERT_EQ(parser().warningCount(), before + 1) << c.kind;
    EXPECT_STREQ(parser().warning(before), c.expected);
  }
  // Kinds 11 and 12 move the current line.
  parser().compilerWarning(11, 77, "X");
  EXPECT_EQ(parser().currentLine(), 77);
}

TEST_F(NorelMessagesTest, IgnoredKindsAndSuppression) {
  for (int kind : {-1, 0, 2, 5, 6, 10, 13, 21, 100}) parser().compilerWarning(kind, 1, "X");
  EXPECT_EQ(parser().warningCount(), 0);
  parser().setMessagesSuppressed(true);
  parser().compilerWarning(1, 1, "X");
  parser().compilerWarning(4, 1, "X");  // not even the stopping error
  parser().compilerError(0, 7, "x");
  EXPECT_EQ(parser().warningCount(), 0);
  EXPECT_STREQ(env.compileErrorText.Str(), "");
}

TEST_F(NorelMessagesTest, ForVariableStops) {
  parser().setLineOffset(5);
  try {
    parser().compilerWarning(4, 31, "I");
    FAIL();
  } catch (SSException& e) {
    EXPECT_STREQ(e.Text(), "For variable is not Local");
  }
  EXPECT_EQ(parser().currentLine(), 31);
  EXPECT_EQ(parser().lineOffset(), 0);
}

TEST_F(NorelMessagesTest, CollectedErrors) {
  parser().compilerError(3, 7, "x");
  parser().compilerError(0, 8, nullptr);
  EXPECT_STREQ(env.compileErrorText.Str(), "(7) Error: x\r\n(8) Error: \r\n");
}

TEST_F(NorelMessagesTest, MacroExemptsLocalsNotReferencedYet) {
  ASSERT_TRUE(Compile("FUNCTION F()\nLOCAL a, b, cVar\nx := a\n&cVar\nLOCAL d\nRETURN 1\n"));
  // b and cVar were not referenced when the macro came; d came after it.
  EXPECT_EQ(Warnings(), V{"(5) warning W0003 Local variable D never used"});
  ASSERT_TRUE(Compile("FUNCTION F()\nLOCAL a\n&cOther\nRETURN 1\n"));
  EXPECT_EQ(Warnings(), V{"(2) warning W0003 Local variable A never used"});  // not a local: no exemption
}

}  // namespace
