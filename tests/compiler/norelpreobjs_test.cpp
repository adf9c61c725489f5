// Tokens and lines.
#include "compiler/norelpre/norelpreobjs.h"

#include <gtest/gtest.h>

#include "test_hooks.h"

namespace {

using precomp::tSpcString;
using precomp::tTknString;

tSpcString* Token(const char* text, const char* spacing = "") {
  auto* token = new tSpcString(tString(text));
  token->spacing = spacing;
  return token;
}

std::string Texts(tTknString& line) {
  std::string s;
  for (int i = 0; i < line.tokens.Count(); ++i) s += std::string(line.tokens[i]->spacing.Str()) + line.tokens[i]->Str() + "|";
  return s;
}

TEST(NorelPreObjsTest, CopyAndAssignment) {
  tSpcString source(tString("x"));
  source.spacing = "  ";
  source.kind = 116;
  source.column = 9;
  source.next = Token("chained");
  tSpcString copy(source);
  EXPECT_STREQ(copy.Str(), "x");
  EXPECT_STREQ(copy.spacing.Str(), "  ");
  EXPECT_EQ(copy.kind, 116);
  EXPECT_EQ(copy.column, 0);
  EXPECT_EQ(copy.next, nullptr);
  tSpcString assigned;
  assigned = source;
  EXPECT_EQ(assigned.column, 9);
  EXPECT_EQ(assigned.next, nullptr);
}

TEST(NorelPreObjsTest, CursorTokens) {
  tTknString line(3);
  EXPECT_EQ(line.lineNumber, 3);
  EXPECT_EQ(line.curToken(), &line.emptyToken);
  line.tokens.Add(Token("a"));
  line.tokens.Add(Token("b"));
  EXPECT_STREQ(line.curToken()->Str(), "a");
  EXPECT_STREQ(line.nextToken()->Str(), "b");
  line.cursor = 1;
  EXPECT_EQ(line.nextToken(), &line.emptyToken);
  line.cursor = -1;
  EXPECT_EQ(line.curToken(), &line.emptyToken);
  EXPECT_STREQ(line.nextToken()->Str(), "a");
}

TEST(NorelPreObjsTest, DoResetPutsTheOutputInPlace) {
  tTknString line(1);
  for (const char* t : {"t0", "t1", "t2", "t3", "t4", "t5", "t6"}) line.tokens.Add(Token(t, " "));
  line.cursor = 5;
  line.output.Add(Token("out"));
  line.doReset(nullptr, 2);
  EXPECT_EQ(Texts(line), " t0| t1|out| t5| t6|");
  EXPECT_EQ(line.output.Count(), 0);

  // The cursor past the end: everything from first goes.
  line.cursor = -1;
  line.output.Add(Token("o1"));
  line.output.Add(Token("o2"));
  line.doReset(nullptr, 1);
  EXPECT_EQ(Texts(line), " t0|o1|o2|");

  // A command's output replaces the statement and takes over its first blanks.
  tTknString command(1);
  command.tokens.Add(Token("FOO", "    "));
  command.tokens.Add(Token("x", " "));
  command.output.Add(Token("BAR", ""));
  command.cursor = 1;
  command.doReset(nullptr, -1);
  EXPECT_EQ(Texts(command), "    BAR|");
  EXPECT_EQ(command.cursor, 0);
}

TEST(NorelPreObjsTest, AppendTextGrowsByDoubling) {
  tString out;
  for (int i = 0; i < 2000; ++i) precomp::AppendText(out, "abcd", 4);
  EXPECT_EQ(out.Len(), 8000);
  EXPECT_GE(out.Capacity(), 8001);
  EXPECT_LT(out.Capacity(), 16400);
  EXPECT_EQ(std::string(out.Str(), 8), "abcdabcd");
}

}  // namespace
