#include "orvanels/lex_utils.h"

#include <gtest/gtest.h>

TEST(LexUtils, GetOffsetForPosition) {
  struct Case {
    int line, character;
    std::string content;
    int offset;
  } cases[] = {
      {2, 1, "ab\ncd\nef", 7},
      {5, 0, "ab\ncd\nef", 8},
      {0, 2, "\xC3\xA9x", 3},
      {1, -3, "ab\ncd", 3},
      {0, 9, "abc", 3},
      {1, 1, "\xE2\x82\xAC\n\xF0\x9F\x98\x80y", 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetOffsetForPosition(lsPosition{c.line, c.character}, c.content), c.offset)
        << c.line << "," << c.character;
}

TEST(LexUtils, ExtractQuotedRange) {
  struct Case {
    std::string line;
    std::optional<std::pair<int, int>> columns;
  } cases[] = {
      {"#include \"norel.ch\"", std::make_pair(10, 18)},
      {"#include <a.ch>", std::make_pair(10, 14)},
      {"#include \"a.ch>", std::make_pair(10, 14)},
      {"#include no quotes", std::nullopt},
      {"#include x\"", std::nullopt},
      {"\"", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto range = ExtractQuotedRange(4, c.line);
    ASSERT_EQ(range.has_value(), c.columns.has_value()) << c.line;
    if (!range) continue;
    EXPECT_EQ(range->start, (lsPosition{4, c.columns->first})) << c.line;
    EXPECT_EQ(range->end, (lsPosition{4, c.columns->second})) << c.line;
  }
}

TEST(LexUtils, CaseFoldingSubsequenceMatch) {
  struct Case {
    const char* search;
    const char* content;
    bool matched;
    int skipped;
  } cases[] = {
      {"abc", "aXbXc", true, 2},
      {"aBc", "abc", false, 2},
      {"abc", "ABC", true, 0},
      {"", "anything", true, 0},
      {"abcd", "abc", false, 0},
      {"ac", "abbc", true, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CaseFoldingSubsequenceMatch(c.search, c.content), std::make_pair(c.matched, c.skipped))
        << c.search << " in " << c.content;
}
