// The grammar's ambiguities and how the tables settle them: operator
// levels, keywords as names, line ends that open clauses, calls and
// statements that share their start. Each group pins one kind of conflict
// the tables resolve by default (%expect in norel.y).
#include <sstream>
#include <string>
#include <vector>

#include "norel_fixture.h"

namespace {

// Productions whose groups the tests show in brackets.
bool Bracketed(int production) {
  switch (production) {
    case 128: case 135: case 165: case 166: case 168: case 169: case 179: case 180: case 186: case 187:
    case 212: case 236: case 237: case 263: case 264: case 265: case 266: case 141: case 163: case 258:
    case 475: case 476:
      return true;
    default:
      return false;
  }
}

class NorelGrammarTest : public NorelCompileTest {
 protected:
  // The source parsed, then the groups of its last statement rebuilt from
  // the reductions: "[a .or. [b .and. c]]". "syntax error" when it fails.
  std::string Groups(const std::string& source) {
    std::vector<std::string> trace;
    parser().reductionTrace = &trace;
    const bool ok = Compile(source);
    parser().reductionTrace = nullptr;
    if (!ok) return message.rfind("SSYacc", 0) == 0 ? "syntax error" : message;
    std::vector<std::string> stack;
    std::string lastStatement;
    for (const std::string& entry : trace) {
      std::vector<std::string> parts;
      std::stringstream in(entry);
      for (std::string part; std::getline(in, part, '|');) parts.push_back(part);
      const int production = std::stoi(parts[0]);
      int nonterminals = 0;
      for (size_t i = 1; i < parts.size(); ++i) nonterminals += parts[i] == "#";
      std::vector<std::string> children(stack.end() - nonterminals, stack.end());
      stack.resize(stack.size() - nonterminals);
      std::string text;
      for (size_t i = 1, child = 0; i < parts.size(); ++i) {
        const std::string& piece = parts[i] == "#" ? children[child++] : parts[i];
        if (piece.empty() || piece == "\n") continue;
        if (!text.empty()) text += " ";
        text += piece;
      }
      if (Bracketed(production)) text = "[" + text + "]";
      if (production == 137 || production == 140) lastStatement = text;
      stack.push_back(text);
    }
    return lastStatement;
  }
};

TEST_F(NorelGrammarTest, OperatorLevels) {
  struct Case {
    const char* source;
    const char* groups;
  };
  const Case cases[] = {
      {"a .or. b .or. c", "[a .or. [b .or. c]]"},
      {"a .or. b .and. c .or. d", "[a .or. [[b .and. c] .or. d]]"},
      {"a .and. b .and. c", "[a .and. [b .and. c]]"},
      {"a .and. b .or. c", "[[a .and. b] .or. c]"},
      {"! a == b", "[! [a == b]]"},
      {".not. a + b", "[.not. [a + b]]"},
      {"! a .and. b", "[[! a] .and. b]"},
      {"a = b = c", "[a = [b = c]]"},
      {"a $ b $ c", "[a $ [b $ c]]"},
      {"a < b + c", "[a < [b + c]]"},
      {"a + b < c", "[[a + b] < c]"},
      {"a - b - c", "[[a - b] - c]"},
      {"- a * b", "[- [a * b]]"},
      {"- a ** 2", "[- [a ** 2]]"},
      {"- a + b", "[[- a] + b]"},
      {"a ** b ** c", "[[a ** b] ** c]"},
      {"a << 1 + 2", "[[a << 1] + 2]"},
      {"a * - b * c", "[[a * - b] * c]"},
      {"@ a ++", "[[@ a] ++]"},
      {"a = -b", "[a = [- b]]"},
      {"a[1][2]", "[[a [ 1 ]] [ 2 ]]"},
      {"(a)[1][2]", "[[( a ) [ 1 ]] [ 2 ]]"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Groups(std::string("x := ") + c.source + "\n"), std::string("[x := ") + c.groups + "]") << c.source;
}

TEST_F(NorelGrammarTest, SignsOnlyWhereAllowed) {
  for (const char* source : {"x := a + -b\n", "x := a - -b\n"}) EXPECT_EQ(Groups(source), "syntax error") << source;
  for (const char* source : {"x := f(-1)\n", "x := a * -b\n", "x := -b\n"})
    EXPECT_NE(Groups(source), "syntax error") << source;
}

TEST_F(NorelGrammarTest, StatementsThatShareTheirStart) {
  // "=" at the start of a statement assigns; inside an expression it compares.
  EXPECT_EQ(Groups("x = 1\n"), "x = 1");
  EXPECT_EQ(Groups("x := y = 1\n"), "[x := [y = 1]]");
  // A chain of targets.
  EXPECT_EQ(Groups("a := b := 0\n"), "[[a := b :=] 0]");
  // IF with three arguments is the IIF call; with one it opens a block.
  EXPECT_EQ(Groups("IF (c, 1, 2)\n"), "[IF ( c , 1 , 2 )]");
  EXPECT_EQ(Groups("IF (c)\nx := 1\nENDIF\n"), "[x := 1]");  // inside the block
  EXPECT_EQ(Groups("x := if(c, 1)\n"), "syntax error");
  EXPECT_EQ(Groups("x := iif(c, , )\n"), "[x := iif ( c , , )]");
}

TEST_F(NorelGrammarTest, KeywordsAsNames) {
  for (const char* source : {"STEP := 1\n", "x := SELECT\n", "x := OPEN(a, CLOSE)\n", "LOCAL LOG := 1\n",
                             "x := sele\n", "x := ns.sub.Fn()\n", "WHERE := INTO + FETCH\n"})
    EXPECT_NE(Groups(source), "syntax error") << source;
  for (const char* source : {"FUNCTION := 1\n", "x := return\n", "while := 1\n"})
    EXPECT_EQ(Groups(source), "syntax error") << source;
  // SELECT as a call: no argument or one; two open an embedded SELECT.
  EXPECT_EQ(Groups("x := SELECT()\n"), "[x := SELECT ( )]");
  EXPECT_EQ(Groups("x := SELECT(a)\n"), "[x := SELECT ( a )]");
  EXPECT_EQ(Groups("x := SELECT(a, b)\n"), "syntax error");
}

TEST_F(NorelGrammarTest, LineEndsThatOpenClauses) {
  // WHERE and INTO must start a line of their own; INTO on the select
  // list's line is a column alias.
  EXPECT_EQ(Compile("SELECT a, b FROM t\nWHERE x = 1\n"), true) << message;
  EXPECT_EQ(Groups("SELECT a, b FROM t WHERE x = 1\n"), "syntax error");
  EXPECT_EQ(Compile("SELECT a\nINTO v FROM t\n\n"), true) << message;
  EXPECT_EQ(Compile("SELECT a INTO FROM t\n\n"), true) << message;
  EXPECT_EQ(Groups("SELECT a INTO v FROM t\n\n"), "syntax error");
}

}  // namespace
