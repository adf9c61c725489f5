#include "orvanels/fuzzy_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orvanels/completion_response.h"
#include "orvanels/json.h"

namespace {

constexpr int32_t kFloor = FuzzyMatcher::kFloorScore;

TEST(FuzzyMatcherTest, ScoresOfKnownPairs) {
  struct Case {
    const char* pattern;
    std::string text;
    int32_t score;
  };
  const Case cases[] = {
      {"fo", "foo", 31},
      {"fo", "f_o", 23},
      {"fo", "ofo", -58},
      {"gv", "get_value", 11},
      {"gv", "getvalue", -19},
      {"ab", "xab", -58},  // poor, but above the floor: it stays
      {"x", "abc", kFloor},
      {"Ab", "ab", 32},    // no exact-case bonus for "A"
      // Blanks are left out, but the "o" after one starts a word of the pattern.
      {"f o", "foo", 21},
      {"abcd", "abc", kFloor},
      // The last "a" (inside, -49, and the skipped start -10) beats the first
      // (32, less 3 for each of the 199 after it).
      {"a", std::string(200, 'a'), -59},
      {"a", std::string(201, 'a'), kFloor + 1},
      {"", "", 0},
      {"\xc3\xa9", "caf\xc3\xa9", -8},  // bytes above 127 have no role
  };
  for (const Case& c : cases) {
    FuzzyMatcher matcher(c.pattern);
    EXPECT_EQ(matcher.Match(c.text), c.score) << c.pattern << " / " << c.text;
  }
}

TEST(FuzzyMatcherTest, OneMatcherServesManyTexts) {
  FuzzyMatcher matcher("fo");
  EXPECT_EQ(matcher.Match(std::string(300, 'f')), kFloor + 1);
  EXPECT_EQ(matcher.Match("foo"), 31);
  EXPECT_EQ(matcher.Match("f_o"), 23);
}

TEST(FuzzyMatcherTest, PatternIsCutAtItsCapacity) {
  const std::string text(150, 'a');
  FuzzyMatcher full(std::string(FuzzyMatcher::kMaxPatternLength, 'a'));
  FuzzyMatcher longer(std::string(FuzzyMatcher::kMaxPatternLength + 50, 'a'));
  EXPECT_GT(full.Match(text), kFloor);
  EXPECT_EQ(longer.Match(text), full.Match(text));
}

std::string RolesOf(const std::string& text, int* classSet) {
  std::vector<CharRole> roles(text.size());
  CalculateRoles(text, roles.data(), classSet);
  std::string out;
  for (CharRole role : roles) out += role == CharRole::Start ? 'S' : role == CharRole::Inside ? 'i' : '-';
  return out;
}

TEST(CalculateRolesTest, MixedCaseTexts) {
  struct Case {
    std::string text;
    const char* roles;
    int classSet;
  };
  const Case cases[] = {
      {"", "", 0},
      {"x", "S", 2},
      {"X", "S", 4},
      {"_", "-", 1},
      {"fooBar", "SiiSii", 6},
      {"HTTPServer", "SiiiSiiiii", 4 | 2},
      {"ABC", "Sii", 4},  // the last of an upper-case run is inside at the end
      {"ABc", "SSi", 6},
      {"a_B1", "S-S-", 7},
      {"get_value", "Sii-Siiii", 3},
      {"caf\xc3\xa9", "Sii--", 3},
  };
  for (const Case& c : cases) {
    int classSet = -1;
    EXPECT_EQ(RolesOf(c.text, &classSet), c.roles) << c.text;
    EXPECT_EQ(classSet, c.classSet) << c.text;
  }
}

TEST(ToSortTextTest, Base32Digits) {
  EXPECT_EQ(ToSortText(0), "0000");
  EXPECT_EQ(ToSortText(31), "000V");
  EXPECT_EQ(ToSortText(33), "0011");
  EXPECT_EQ(ToSortText(1099), "012B");
  EXPECT_EQ(ToSortText((1 << 20) - 1), "VVVV");
}

lsCompletionItem Item(std::string label, uint32_t priority = 0) {
  lsCompletionItem item;
  item.label = std::move(label);
  item.insertText = item.label + "()";
  item.priority = priority;
  return item;
}

std::vector<std::string> Labels(const Out_TextDocumentComplete& reply) {
  std::vector<std::string> labels;
  for (const auto& item : reply.result.items) labels.push_back(item.label);
  return labels;
}

TEST(FilterAndSortTest, DropsNonMatchesAndRanks) {
  Out_TextDocumentComplete reply;
  for (const char* label : {"ofo", "FOO", "bar", "f_o", "xyz_f"}) reply.result.items.push_back(Item(label));
  FilterAndSortCompletionResponse(reply, "fo", false, true);
  EXPECT_EQ(Labels(reply), (std::vector<std::string>{"FOO", "f_o", "ofo"}));
  EXPECT_FALSE(reply.result.isIncomplete);
  // The filter text is the lower-cased label; the insert text is untouched.
  EXPECT_EQ(reply.result.items[0].filterText, "foo");
  EXPECT_EQ(reply.result.items[0].insertText, "FOO()");
  EXPECT_EQ(reply.result.items[2].sortText, "0002");
}

TEST(FilterAndSortTest, TieBreaks) {
  struct Case {
    const char* name;
    std::vector<lsCompletionItem> items;
    std::vector<std::string> order;
  };
  std::vector<Case> cases = {
      {"priority ascending", {Item("abx", 2), Item("aby", 1)}, {"aby", "abx"}},
      {"shorter filter text first", {Item("ab_cd"), Item("ab_c")}, {"ab_c", "ab_cd"}},
      {"bytes ascending", {Item("abd"), Item("abc")}, {"abc", "abd"}},
      {"bytes are unsigned", {Item("ab\x80"), Item("ab\x01")}, {"ab\x01", "ab\x80"}},
      {"score before priority", {Item("xab", 0), Item("ab", 9)}, {"ab", "xab"}},
  };
  for (auto& c : cases) {
    Out_TextDocumentComplete reply;
    reply.result.items = c.items;
    FilterAndSortCompletionResponse(reply, "ab", false, true);
    EXPECT_EQ(Labels(reply), c.order) << c.name;
  }
}

TEST(FilterAndSortTest, ExistingFilterTextIsMatchedLowerCased) {
  Out_TextDocumentComplete reply;
  reply.result.items.push_back(Item("shown"));
  reply.result.items[0].filterText = "GetValue";
  FilterAndSortCompletionResponse(reply, "gv", false, true);
  ASSERT_EQ(reply.result.items.size(), 1u);
  EXPECT_EQ(reply.result.items[0].filterText, "getvalue");
  EXPECT_EQ(reply.result.items[0].score, -19);
}

TEST(FilterAndSortTest, CutAt1100) {
  struct Case {
    const char* prefix;
    bool cut;
  };
  for (const Case& c : {Case{"it", true}, Case{"", true}}) {
    Out_TextDocumentComplete reply;
    for (int i = 0; i < 1500; ++i) reply.result.items.push_back(Item("item" + std::to_string(i)));
    FilterAndSortCompletionResponse(reply, c.prefix, false, true);
    ASSERT_EQ(reply.result.items.size(), kMaxCompletionItems) << c.prefix;
    EXPECT_TRUE(reply.result.isIncomplete);
    EXPECT_EQ(reply.result.items.front().sortText, "0000");
    EXPECT_EQ(reply.result.items.back().sortText, "012B");
  }
  // With nothing typed the order is kept and nothing gets a filter text.
  Out_TextDocumentComplete reply;
  for (int i = 0; i < 3; ++i) reply.result.items.push_back(Item("z" + std::to_string(i)));
  FilterAndSortCompletionResponse(reply, "", false, true);
  EXPECT_EQ(Labels(reply), (std::vector<std::string>{"z0", "z1", "z2"}));
  EXPECT_FALSE(reply.result.isIncomplete);
  EXPECT_FALSE(reply.result.items[0].filterText);
}

TEST(FilterAndSortTest, OpenParenInsertsLabels) {
  for (const char* prefix : {"", "ab"}) {
    Out_TextDocumentComplete reply;
    reply.result.items.push_back(Item("abs"));
    FilterAndSortCompletionResponse(reply, prefix, true, true);
    ASSERT_EQ(reply.result.items.size(), 1u);
    EXPECT_EQ(reply.result.items[0].insertText, "abs") << prefix;
  }
}

TEST(FilterAndSortTest, DisabledLeavesTheListAlone) {
  Out_TextDocumentComplete reply;
  for (int i = 0; i < 1200; ++i) reply.result.items.push_back(Item(i % 2 ? "zz" : "ab"));
  reply.result.items[0].sortText = "keep";
  FilterAndSortCompletionResponse(reply, "ab", true, false);
  ASSERT_EQ(reply.result.items.size(), 1200u);
  EXPECT_FALSE(reply.result.isIncomplete);
  EXPECT_EQ(reply.result.items[0].sortText, "keep");
  EXPECT_EQ(reply.result.items[0].insertText, "ab()");
  EXPECT_FALSE(reply.result.items[0].filterText);
}

TEST(FilterAndSortTest, HostileInputKeepsTheListWellFormed) {
  Out_TextDocumentComplete reply;
  reply.result.items.push_back(Item(std::string(250, 'a')));
  reply.result.items.push_back(Item("a\xff\xfe"));
  reply.result.items.push_back(Item("aa"));
  FilterAndSortCompletionResponse(reply, std::string(150, 'a'), false, true);
  // Only the long candidate holds 150 "a"s; it scores the floor + 1 and stays.
  ASSERT_EQ(reply.result.items.size(), 1u);
  EXPECT_EQ(reply.result.items[0].score, kFloor + 1);
}

TEST(CompletionReplyTest, MemberOrder) {
  Out_TextDocumentComplete reply;
  reply.id.type = lsRequestId::kInt;
  reply.id.value = 4;
  lsCompletionItem plain = Item("a");
  lsCompletionItem full = Item("b");
  full.documentation = "doc";
  full.filterText = "b";
  full.textEdit = lsTextEdit{lsRange{{1, 2}, {1, 3}}, "b()"};
  reply.result.items = {plain, full};
  EXPECT_EQ(ToJson(reply),
            R"j({"jsonrpc":"2.0","id":4,"result":{"isIncomplete":false,"items":[)j"
            R"j({"label":"a","kind":1,"detail":"","sortText":"","insertText":"a()","insertTextFormat":1},)j"
            R"j({"label":"b","kind":1,"detail":"","documentation":"doc","sortText":"","insertText":"b()",)j"
            R"j("filterText":"b","insertTextFormat":1,"textEdit":{"range":{"start":{"line":1,"character":2},)j"
            R"j("end":{"line":1,"character":3}},"newText":"b()"}}]}})j");
}

}  // namespace
