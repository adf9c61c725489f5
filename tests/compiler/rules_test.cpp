// Rules: key comparison, sorted tables, best-rule selection and the
// rewriting of a statement.
#include "compiler/norelpre/rules.h"

#include <gtest/gtest.h>

#include "pre_fixture.h"

namespace {

using precomp::tBaseXChg;
using precomp::tCommand;
using precomp::tSpcString;
using precomp::tTknString;
using precomp::tTranslate;
using precomp::tXChgArray;

class RulesTest : public PreFixture {};

// A rule with only a literal key: enough to compare and sort.
tBaseXChg* KeyRule(const char* key, unsigned char abbreviation, unsigned char caseSensitive) {
  return new tTranslate(nullptr, abbreviation, caseSensitive, key, nullptr);
}

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST_F(RulesTest, KeyComparison) {
  struct Case {
    unsigned char abbreviation;
    unsigned char caseSensitive;
    const char* key;
    const char* token;
    int sign;
  };
  const Case cases[] = {
      {0, 1, "FOO", "FOO", 0},       {0, 1, "FOO", "Foo", -1},      {0, 1, "FOO", "FOOD", -1},
      {1, 1, "DISPLAY", "DISP", 0},  {1, 1, "DISPLAY", "DIS", 1},   {1, 1, "DISPLAY", "DISPLAYS", -1},
      {1, 1, "DISPLAY", "disp", -1}, {0, 0, "Display", "DISPLAY", 0}, {0, 0, "DISPLAY", "disp", 1},
      {1, 0, "DISPLAY", "disp", 0},  {1, 0, "DISPLAY", "dis", 1},   {1, 0, "DISPLAY", "displays", -1},
      {1, 0, "DIS", "dis", 0},       {1, 0, "[X", "{x", 0},         {1, 0, "AB", "AC", -1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<tBaseXChg> rule(KeyRule("K", c.abbreviation, c.caseSensitive));
    EXPECT_EQ(Sign(rule->compare(c.key, c.token, 0)), c.sign) << c.key << " " << c.token;
  }
  std::unique_ptr<tBaseXChg> abbreviating(KeyRule("K", 1, 0));
  EXPECT_NE(abbreviating->compare("DISPLAY", "DISP", 1), 0);  // exact forbids abbreviation
}

TEST_F(RulesTest, AddKeepsKeysSortedAndEqualKeysInOrder) {
  tXChgArray table;
  tBaseXChg* first = KeyRule("SETX", 1, 0);
  for (tBaseXChg* r : {KeyRule("b", 1, 0), first, KeyRule("SETXY", 1, 0), KeyRule("A", 1, 0)}) table.Add(r);
  tBaseXChg* second = KeyRule("SETX", 1, 0);
  table.Add(second);
  // SETXY compares equal to SETX under abbreviation: the new SETX goes behind it.
  std::vector<std::string> keys;
  for (int i = 0; i < table.Count(); ++i) keys.push_back(table[i]->key.Str());
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "b", "SETX", "SETXY", "SETX"}));
  EXPECT_EQ(table[4], second);
  int lo = 0, hi = 0;
  ASSERT_TRUE(table.FindRange("setx", false, lo, hi));
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 4);
  EXPECT_FALSE(table.FindRange("set", true, lo, hi));
}

TEST_F(RulesTest, CandidatesAndBestRule) {
  struct Case {
    const char* rules;
    const char* statement;
    const char* out;
  };
  const Case cases[] = {
      // Equal counts: the rule added later wins.
      {"#command GO <x> => FIRST(<x>)\n#command GO <x> => SECOND(<x>)", "   GO 1", "   SECOND(1)"},
      // The rule that matches more markers wins, whatever its place.
      {"#command GO <x> TO <y> => LONG(<x>, <y>)\n#command GO <x> => SHORT(<x>)", "   GO 1 TO 2", "   LONG(1, 2)"},
      // A rule that matches nothing is never applied.
      {"#command GO TO <x> => NEVER(<x>)", "   GO 1", "   GO 1"},
      {"#translate DISPLAY <x> => QOut(<x>)", "   disp 1; dis 2; DISPLAYS 3", "   QOut(1) ; dis 2 ; DISPLAYS 3"},
      {"#define FOO 1", "   x := Foo + FOO", "   x := Foo + 1"},
      {"#xcommand SHOW <x> => ? <x>", "   show 1; SHOWX 2; SHO 3", "   ? 1 ; SHOWX 2 ; SHO 3"},
      // A function-like define needs its parentheses.
      {"#define F(a) [a]", "   x := F + F(2)", "   x := F + \"2\""},
  };
  for (const Case& c : cases) EXPECT_EQ(Rewrite(c.rules, c.statement), c.out) << c.rules;
}

TEST_F(RulesTest, CommandCopiesTheTokensAfterItsMatch) {
  Write("main.prw", "#command FOO <x> => BAR(<x>)\n");
  precomp::NorelPre16 pre;
  tAutoArray<tString> none;
  pre.Init(none, 1);
  tString scratch, out;
  int depth = 0;
  ASSERT_TRUE(pre.compile(Path("main.prw").c_str(), Dir().c_str(), scratch, 0, nullptr));
  pre.processLines(out, depth);
  tTknString line(1);
  for (const char* t : {"FOO", "a", ";", "b"}) {
    auto* token = new tSpcString(tString(t));
    token->kind = t[0] == ';' ? 114 : 116;
    token->spacing = " ";
    line.tokens.Add(token);
  }
  int lo = 0, hi = 0;
  ASSERT_TRUE(pre.commands()->FindRange("FOO", true, lo, hi));
  ASSERT_TRUE(pre.commands()->replace(&pre, lo, hi, -1, line));
  tString text;
  for (int i = 0; i < line.tokens.Count(); ++i) {
    text += line.tokens[i]->spacing;
    text += *line.tokens[i];
  }
  EXPECT_STREQ(text.Str(), " BAR(a) ; b");
}

// A marker whose match fails with the engine's assertion.
class ThrowingMarker : public precomp::tMatchIdentifier {
 public:
  ThrowingMarker() : tMatchIdentifier(tSpcString(tString("X"))) {}
  bool match(tTknString&, precomp::tMatchMarker*) override { DoAssert("marker.cpp", 7, "boom", 1); }
};

TEST_F(RulesTest, AssertionWhileApplyingCountsAsNoMatch) {
  auto* literal = new precomp::tResultIdentifier(tSpcString(tString("Y")));
  auto* head = new precomp::tMatchIdentifier(tSpcString(tString("X")));
  head->next = new ThrowingMarker;
  tCommand rule(nullptr, 0, 0, head, literal, "X");
  tTknString line(1);
  line.tokens.Add(new tSpcString(tString("X")));
  line.tokens.Add(new tSpcString(tString("Z")));
  line.output.Add(new tSpcString(tString("earlier")));
  EXPECT_FALSE(rule.replace(nullptr, -1, line));
  EXPECT_EQ(testhooks::Prints(), std::vector<std::string>{"boom in file marker.cpp at line 7"});
  EXPECT_EQ(line.output.Count(), 1);
  EXPECT_EQ(line.tokens.Count(), 2);
}

}  // namespace
