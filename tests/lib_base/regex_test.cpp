#include "lib_base/regex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(RegEx, SearchReportsPositionMatchAndGroup) {
  tRegEx re("b(an)+", 0);
  EXPECT_EQ(re.errorCode, 0);
  tString text("a banana split");
  EXPECT_TRUE(re.search(text, 0));
  EXPECT_EQ(re.position, 2);
  EXPECT_STREQ(re.match.Str(), "banan");
  EXPECT_STREQ(re.group.Str(), "an");
  EXPECT_FALSE(re.search("BANANA", 0));
  EXPECT_EQ(re.position, -1);
  EXPECT_STREQ(re.match.Str(), "");
  EXPECT_STREQ(re.group.Str(), "");

  tRegEx ci("banana", 1);
  EXPECT_TRUE(ci.search("BANANA", 0));
  EXPECT_EQ(ci.SetIgnoreCase(1), 0);
  EXPECT_EQ(ci.SetIgnoreCase(0), 0);  // recompiled case-sensitive
  EXPECT_FALSE(ci.search("BANANA", 0));
  EXPECT_STREQ(ci.pattern.Str(), "banana");
}

TEST(RegEx, BytesMatchAsThemselves) {
  tRegEx re("caf\xE9", 0);
  tString text("un caf\xE9!");
  ASSERT_TRUE(re.search(text, 0));
  EXPECT_EQ(re.position, 3);
  EXPECT_STREQ(re.match.Str(), "caf\xE9");
}

TEST(RegEx, SearchAndIncStringFindSuccessiveMatches) {
  tRegEx re("[0-9]+", 0);
  tString text("a1 b22 c333");
  std::vector<std::string> found;
  std::vector<int> positions;
  while (re.search(text, 0)) {
    found.push_back(re.match.Str());
    positions.push_back(re.position);
    re.incString();
  }
  EXPECT_EQ(found, (std::vector<std::string>{"1", "22", "333"}));
  EXPECT_EQ(positions, (std::vector<int>{1, 4, 8}));
  // A plain search of a new text starts at its beginning again.
  EXPECT_TRUE(re.search("9", 0));
  EXPECT_EQ(re.position, 0);
  EXPECT_EQ(re.incString(), 1);

  // Empty matches still move on.
  tRegEx empty("x*", 0);
  tString abc("abc");
  int rounds = 0;
  while (empty.search(abc, 0) && rounds < 10) {
    ++rounds;
    empty.incString();
  }
  EXPECT_EQ(rounds, 4);
  tString other("text");
  empty.incString(other);
  EXPECT_STREQ(other.Str(), "");
}

TEST(RegEx, ResetAndMissingExpression) {
  tRegEx re("a", 0);
  EXPECT_EQ(re.reset(), 0);
  EXPECT_STREQ(re.pattern.Str(), "");
  EXPECT_FALSE(re.search("a", 0));
  EXPECT_EQ(re.errorCode, -1);
  EXPECT_STREQ(re.errorText.Str(), "NULL RegEx Object");
  EXPECT_EQ(re.incString(), -1);
  // SetPattern compiles a new expression when there is none.
  EXPECT_EQ(re.SetPattern("b+"), 0);
  EXPECT_TRUE(re.search("abb", 0));
  EXPECT_STREQ(re.match.Str(), "bb");
}

TEST(RegEx, BadPatternsKeepThePreviousOne) {
  tRegEx re("ab", 0);
  EXPECT_EQ(re.SetPattern("("), 1);
  EXPECT_EQ(re.errorCode, 1);
  EXPECT_GT(re.errorText.Len(), 0);
  EXPECT_STREQ(re.pattern.Str(), "ab");
  EXPECT_TRUE(re.search("xab", 0));
  EXPECT_EQ(re.SetPattern("x"), 0);
  EXPECT_EQ(re.errorCode, 0);
  EXPECT_STREQ(re.errorText.Str(), "");
  EXPECT_STREQ(re.pattern.Str(), "x");

  // A bad pattern at construction still gives an object that finds nothing.
  tRegEx bad("(", 0);
  EXPECT_EQ(bad.errorCode, 0);
  EXPECT_FALSE(bad.search("(", 0));
}

TEST(RegEx, UnsupportedOperations) {
  tRegEx re("a", 0);
  tString text("a,b");
  tString out;
  tStringArray parts;
  const std::vector<std::pair<const char*, int>> results = {
      {"split", re.split(text, parts)},
      {"tokenizer", re.tokenizer(text, parts)},
      {"getToken", re.getToken(text, 0, out)},
      {"indexOf", re.indexOf(text)},
      {"replace", re.replace(text, text, out)},
      {"scapeSpecial", re.scapeSpecial(text, out)},
      {"SetMatchNewLine", re.SetMatchNewLine(1) + 2},
      {"SetLiteral", re.SetLiteral(1) + 2},
      {"SetLatin1", re.SetLatin1(1) + 2},
  };
  for (const auto& r : results) EXPECT_EQ(r.second, 0) << r.first;
  EXPECT_EQ(re.errorCode, -2);
  EXPECT_STREQ(re.errorText.Str(), "RegEx - invalid option");
  EXPECT_TRUE(re.search("a", 0));  // still usable

  std::unique_ptr<tString> help(re.help());
  EXPECT_EQ(help->Len(), 0);
}

}  // namespace
