// The directive grammar's reductions: the productions reduced for an input,
// in order, and what the actions leave in the lines and rule tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pre_fixture.h"

namespace {

// An engine that records the productions it reduces.
class RecordingEngine : public precomp::NorelPre16 {
 public:
  SSYaccStackElement* reduce(int production, int size) override {
    productions.push_back(production);
    return NorelPre16::reduce(production, size);
  }
  std::vector<int> productions;
};

class ReductionTest : public PreFixture {
 protected:
  // Parses text as a main file and returns the productions reduced.
  std::vector<int> Reductions(const std::string& text) {
    Write("main.prw", text);
    recorder = std::make_unique<RecordingEngine>();
    tAutoArray<tString> none;
    recorder->Init(none, 1);
    tString scratch;
    EXPECT_TRUE(recorder->compile(Path("main.prw").c_str(), Dir().c_str(), scratch, 0, nullptr));
    return recorder->productions;
  }
  std::unique_ptr<RecordingEngine> recorder;
};

using P = std::vector<int>;

TEST_F(ReductionTest, ProductionsInParseOrder) {
  struct Case {
    const char* text;
    P productions;
  };
  const Case cases[] = {
      {"#define X 1", {42, 115, 39, 11, 4, 2}},
      {"#define X", {44, 12, 4, 2}},
      {"#define X\n", {44, 12, 4, 2, 3, 1}},  // the appended CR LF ends an empty last line
      {"#define F(a,b) a", {44, 17, 15, 44, 17, 16, 120, 39, 116, 40, 13, 4, 2}},
      {"a := 1; IF", {116, 39, 120, 40, 110, 40, 120, 40, 115, 40, 114, 40, 120, 40, 187, 125, 40, 5, 2}},
      {"#command X <a> => Y <a>",
       {116, 31, 28, 120, 31, 29, 44, 59, 30, 29, 116, 38, 35, 120, 38, 36, 44, 65, 37, 36, 32, 7, 4, 2}},
      {"#ifdef A\n#else\n#endif", {43, 22, 4, 2, 24, 4, 1, 25, 4, 1}},
      {"#include \"x.ch\"", {53, 52, 6, 4, 2}},
      {"x ;\ny", {116, 39, 120, 40, 121, 40, 116, 40, 5, 2}},
      {"#translate T(<x,...>) => {<x>}",
       {116, 31, 28, 99, 31, 29, 44, 55, 30, 29, 100, 31, 29, 103, 38, 35, 44, 65, 37, 36, 104, 38, 36, 32, 9, 4, 2}},
  };
  Write("x.ch", "");
  for (const Case& c : cases) EXPECT_EQ(Reductions(c.text), c.productions) << c.text;
}

TEST_F(ReductionTest, WhileSkippingOnlyConditionalsAct) {
  const P p = Reductions("#ifdef NO\n#define X 1\nx\n#endif\n");
  EXPECT_EQ(p, (P{43, 22, 4, 2, 42, 115, 39, 11, 4, 1, 116, 39, 5, 1, 25, 4, 1, 3, 1}));
  EXPECT_EQ(recorder->dynDefines()->Count(), 0);  // the skipped #define built nothing
  EXPECT_EQ(recorder->lines[2]->tokens.Count(), 0);
}

TEST_F(ReductionTest, TokensCarryTheirProductionAndNormalisedText) {
  Reductions("x := 'It\"s' + \"it's\" + '' + \"\" <> !=; ** .NOT. ! MEMVAR->y IF %table:items%\n");
  precomp::tTknString* line = recorder->lines[0];
  std::vector<std::string> seen;
  for (int i = 0; i < line->tokens.Count(); ++i)
    seen.push_back(std::to_string(line->tokens[i]->kind) + ":" + line->tokens[i]->Str() + "|" +
                   line->tokens[i]->spacing.Str() + "|");
  EXPECT_EQ(seen, (std::vector<std::string>{"116:x||", "110::=| |", "123:'It\"s'| |", "85:+| |", "117:\"it's\"| |",
                                            "85:+| |", "73:\"\"| |", "85:+| |", "73:\"\"| |", "84:<>| |", "84:<>| |",
                                            "114:;| |"}));
  ASSERT_EQ(line->subLines.Count(), 1);
  precomp::tTknString* rest = line->subLines[0];
  seen.clear();
  for (int i = 0; i < rest->tokens.Count(); ++i)
    seen.push_back(std::to_string(rest->tokens[i]->kind) + ":" + rest->tokens[i]->Str());
  EXPECT_EQ(seen, (std::vector<std::string>{"92:^", "95:!", "98:!", "126:M->", "116:y", "187:IF", "129:ITEMS"}));
}

TEST_F(ReductionTest, DefinesWaitInTheirLines) {
  Reductions("#define DEBUG\n#define X(a,b) a+b\n#undef X\n#error stop here\n#stdout hi\n");
  precomp::tXChgArray* pending = recorder->dynDefines();
  ASSERT_EQ(pending->Count(), 2);
  EXPECT_STREQ((*pending)[0]->key.Str(), "DEBUG");
  EXPECT_EQ((*pending)[0]->pendingLine, recorder->lines[0]);
  EXPECT_EQ(recorder->lines[0]->defineRule, (*pending)[0]);
  EXPECT_FALSE(recorder->lines[0]->rewritten);  // #define NAME leaves its line unmarked
  tString printed;
  (*pending)[0]->print(&printed);
  EXPECT_STREQ(printed.Str(), "DEBUG  => 1  \n ");
  printed = "";
  (*pending)[1]->print(&printed);
  EXPECT_STREQ(printed.Str(), "X ( a, b)  => a + b  \n ");
  EXPECT_STREQ((*pending)[1]->key.Str(), "X");
  EXPECT_TRUE(recorder->lines[1]->rewritten);
  for (int i = 2; i < 5; ++i) EXPECT_EQ(recorder->lines[i]->tokens.Count(), 0) << i;
}

// A #define body is made of the tokens its line holds: plain words and
// operators, keywords, an SQL marker (whose line token differs from the
// grammar's) and tokens carried over a continuation all keep their texts
// after the line lets go of them.
TEST_F(ReductionTest, DefineBodiesOwnTheirTokens) {
  Reductions("#define Q a + %exp:x% + b\n#define LONG a + ;\n   b\n#define K IF x == NIL\n");
  precomp::tXChgArray* pending = recorder->dynDefines();
  std::vector<std::string> printed;
  for (int i = 0; i < pending->Count(); ++i) {
    tString text;
    (*pending)[i]->print(&text);
    printed.push_back(text.Str());
  }
  EXPECT_EQ(printed, (std::vector<std::string>{"Q  => a + %exp:x% + b  \n ", "LONG  => a + b  \n ",
                                               "K  => IF x == NIL  \n "}));
  for (int i = 0; i < recorder->lines.Count(); ++i) EXPECT_EQ(recorder->lines[i]->tokens.Count(), 0) << i;
}

TEST_F(ReductionTest, RulePatternsBuildTheirChains) {
  Reductions("#command FOO [<x>] => BAR(<x>)\n#xtranslate A <y> => [B <y>]\n");
  precomp::tBaseXChg* command = recorder->lines[0]->commandRule;
  ASSERT_NE(command, nullptr);
  EXPECT_TRUE(command->isCmd());
  EXPECT_EQ(command->abbreviation, 1);
  EXPECT_EQ(command->caseSensitive, 0);
  EXPECT_STREQ(command->key.Str(), "FOO");
  ASSERT_EQ(command->matchChain->optional.Count(), 1);  // <x> is an optional clause of FOO
  EXPECT_TRUE(command->matchChain->optional[0]->optHead);
  EXPECT_EQ(command->matchChain->next, nullptr);
  tString printed;
  command->print(&printed);
  EXPECT_STREQ(printed.Str(), "#xcommand FOO [x] => BAR ( x )  \n ");

  precomp::tBaseXChg* translate = recorder->lines[1]->translateRule;
  ASSERT_NE(translate, nullptr);
  EXPECT_FALSE(translate->isCmd());
  EXPECT_EQ(translate->abbreviation, 0);
  // A result that starts with an optional clause gets an empty literal head.
  ASSERT_NE(translate->resultChain, nullptr);
  EXPECT_STREQ(translate->resultChain->token.Str(), "");
  ASSERT_EQ(translate->resultChain->optional.Count(), 1);
  EXPECT_EQ(translate->resultChain->optional[0]->firstReal, translate->resultChain->optional[0]->next);
}

TEST_F(ReductionTest, ContinuationMovesTheLogicalLine) {
  Reductions("a := 1 ;\n+ 2\nx := 1; y := 2\n");
  EXPECT_EQ(recorder->lines[0]->tokens.Count(), 0);
  EXPECT_TRUE(recorder->lines[0]->rewritten);
  precomp::tTknString* line = recorder->lines[1];
  ASSERT_EQ(line->tokens.Count(), 5);
  EXPECT_STREQ(line->tokens[3]->Str(), "+");
  EXPECT_STREQ(line->tokens[3]->spacing.Str(), " ");
  EXPECT_EQ(recorder->lines[2]->subLines.Count(), 1);
}

TEST_F(ReductionTest, OpenOptionalGroupIsAnAssertion) {
  Write("main.prw", "\n#xtranslate X <a> => Y [<a>\n");
  precomp::NorelPre16 pre;
  tAutoArray<tString> none;
  pre.Init(none, 1);
  tString scratch;
  auto e = CatchAssert([&] { pre.compile(Path("main.prw").c_str(), Dir().c_str(), scratch, 0, nullptr); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->file, "norelprered");
  EXPECT_EQ(e->line, 236u);
  EXPECT_STREQ(e->message, "invalid opt command line 2");
}

TEST_F(ReductionTest, ContinuationWithNoLineToGoOnIsAnAssertion) {
  // An in-memory text that ends right after a continuation.
  const PreResult r = RunMemory("x ;\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "memory(0) Error assert failed in file norelprered at line 1709\n");
}

}  // namespace
