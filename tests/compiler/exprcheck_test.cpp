// The expression checker: how far the expression that starts at a token
// reaches.
#include "compiler/norelpre/exprcheck.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "test_hooks.h"

namespace {

using precomp::AYaccClass;
using precomp::tSpcString;
using precomp::tTknString;

// A line of tokens separated by one blank; "(" and ")" get their kinds.
void Fill(tTknString& line, const std::vector<std::string>& texts) {
  for (size_t i = 0; i < texts.size(); ++i) {
    auto* token = new tSpcString(tString(texts[i].c_str()));
    token->kind = texts[i] == "(" ? 99 : texts[i] == ")" ? 100 : 116;
    if (i > 0) token->spacing = " ";
    line.tokens.Add(token);
  }
}

// The index validateExpr leaves in last for the whole line.
int LastOf(AYaccClass& checker, const std::vector<std::string>& texts) {
  tTknString line(1);
  Fill(line, texts);
  int first = 0;
  int last = static_cast<int>(texts.size()) - 1;
  validateExpr(&checker, &line, first, last);
  EXPECT_EQ(first, 0);
  return last;
}

using V = std::vector<std::string>;

TEST(ExprCheckTest, WhereTheExpressionEnds) {
  AYaccClass checker;
  struct Case {
    V tokens;
    int last;
  };
  const Case cases[] = {
      {{"IIF", "(", "a", ",", "b", ",", "c", ")"}, 7},
      {{"IF", "(", "a", ",", "b", ",", ")"}, 6},
      {{"a", "+", "b", ")", "c"}, 2},  // the unmatched ")" ends it, without a parse
      {{"x", "y"}, 0},
      {{"a", "+"}, 1},  // fails at the closing parenthesis the checker added
      {{"a", ",", ",", "b"}, 3},
      {{"{", "|", "x", "|", "x", "+", "1", "}"}, 7},
      {{"o:m", "(", "1", ")"}, 3},
      {{"x", ":=", "y", "+=", "2"}, 4},
      {{"-", "a", "*", "-", "b", "==", ".not.", "c"}, 7},
      {{"a", "+", "-", "b"}, 1},  // a sign after "+" does not continue it
      {{"a", "[", "1", "]", ":", "name"}, 3},
      {{"M->x", "+", "al->(y)", "+", "&cVar."}, 4},
      {{"LEN", "(", "s", ")", "+", "ALLTRIM", "(", "t", ")"}, 8},
      {{"Len", "+", "1"}, 0},  // a keyword that is no name: the parse fails after it
      {{"WHILE", "(", "x", ")"}, -1},
      {{"IF", "(", "x", ")"}, 2},  // IF( takes three arguments
      {{"a", "TO", "b"}, 0},
      {{"1.5", "*", ".5"}, 2},
      {{"\"s\"", "$", "'t'", ".and.", ".T."}, 4},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const std::string& t : c.tokens) text += t + " ";
    EXPECT_EQ(LastOf(checker, c.tokens), c.last) << text;
  }
}

TEST(ExprCheckTest, ColumnsHoldTheOffsetsOfTheCheckedText) {
  AYaccClass checker;
  tTknString line(1);
  Fill(line, {"a", "+", "b"});
  int first = 0, last = 2;
  validateExpr(&checker, &line, first, last);
  EXPECT_STREQ(checker.exprText.Str(), "(a + b)");
  EXPECT_EQ(line.tokens[0]->column, 1);
  EXPECT_EQ(line.tokens[1]->column, 3);
  EXPECT_EQ(line.tokens[2]->column, 5);
}

TEST(ExprCheckTest, CompileReportsTheErrorPosition) {
  AYaccClass checker;
  int line = 0, column = 0;
  tString message;
  EXPECT_TRUE(checker.compile("(a + b)", line, column, message, 1));
  EXPECT_FALSE(checker.compile("(a + )", line, column, message, 1));
  EXPECT_EQ(line, 1);
  EXPECT_EQ(column, 6);  // the ")" (columns count from 1)
  // The checker is reused: a good text parses after a bad one.
  EXPECT_TRUE(checker.compile("(f(1, 2))", line, column, message, 1));
  EXPECT_EQ(column, 0);
}

TEST(ExprCheckTest, EachCheckStartsAfresh) {
  // One checker over texts that leave its scanner inside a comment, on a
  // later line or far along a long text: every check reads as if it were
  // the first.
  AYaccClass checker;
  const std::string longText = "(" + std::string(5000, 'a') + " +)";
  const char* texts[] = {"(a + /* open", "(a + b)", "(x\n+\n)", "(a + )", longText.c_str(), "(a +", "(1, )"};
  for (int round = 0; round < 2; ++round)
    for (const char* text : texts) {
      const std::string t = text;
      int line = 0, column = 0, freshLine = 0, freshColumn = 0;
      tString message, freshMessage;
      AYaccClass once;
      const bool ok = checker.compile(t.c_str(), line, column, message, 1);
      EXPECT_EQ(ok, once.compile(t.c_str(), freshLine, freshColumn, freshMessage, 1)) << t;
      EXPECT_EQ(line, freshLine) << t;
      EXPECT_EQ(column, freshColumn) << t;
      EXPECT_STREQ(message.Str(), freshMessage.Str()) << t;
    }
}

}  // namespace

TEST(ExprCheckTest, RememberedAnswersAreTheParsesAnswers) {
  // Each text twice on one checker (the second answer comes from memory) and
  // once on a fresh checker's parse: the same verdict and error column,
  // also for texts cut at a NUL byte and for a lexer error.
  AYaccClass checker;
  const std::string cut = std::string("(a + b)") + '\0' + " +)";
  const std::string nulFirst = std::string("(a +") + '\0' + "b)";
  const std::string longText = "(" + std::string(3000, 'a') + " +)";
  const std::string texts[] = {"(a + b)",    "(a + )",  "(a b)",  "(IF(x))", "(f(1, 2))", "(\"open)",
                               "(x := `y)",  cut,       nulFirst, longText,  "(a + /* c", "()"};
  for (int round = 0; round < 2; ++round)
    for (const std::string& text : texts) {
      int column = -1;
      const bool parses = checker.Check(text.c_str(), column);
      AYaccClass fresh;
      int line = 0, freshColumn = 0;
      tString message;
      EXPECT_EQ(parses, fresh.compile(text.c_str(), line, freshColumn, message, 1)) << text << " round " << round;
      EXPECT_EQ(column, parses ? 0 : freshColumn) << text << " round " << round;
    }
  // The cut text is the whole one up to its NUL; the long one is not kept.
  EXPECT_EQ(checker.Remembered(), std::size(texts) - 2);
}

TEST(ExprCheckTest, MemoryStaysBoundedAndRight) {
  AYaccClass checker;
  for (int i = 0; i < 40000; ++i) {
    const std::string text = i % 2 ? "(a" + std::to_string(i) + " +)" : "(a" + std::to_string(i) + ")";
    int column = -1;
    ASSERT_EQ(checker.Check(text.c_str(), column), i % 2 == 0) << text;
    if (i % 2) ASSERT_EQ(column, static_cast<int>(text.size())) << text;  // at the ")"
  }
  EXPECT_LE(checker.Remembered(), 16384u);
  EXPECT_GT(checker.Remembered(), 0u);
}
