#include "orvanels/position.h"

#include <gtest/gtest.h>

TEST(Range, DefaultIsNoRange) {
  EXPECT_FALSE(Range().Contains(0, 0));
  EXPECT_EQ(Range(), Range());
  EXPECT_FALSE(Range() < Range());
}

TEST(Range, Contains) {
  Range oneLine(Position(2, 5), Position(2, 9));
  Range lines(Position(2, 5), Position(4, 1));
  struct Case {
    const Range& range;
    int line, column;
    bool inside;
  } cases[] = {
      {oneLine, 2, 5, true}, {oneLine, 2, 8, true}, {oneLine, 2, 9, false}, {oneLine, 2, 4, false},
      {oneLine, 3, 5, false}, {lines, 2, 4, false}, {lines, 2, 99, true}, {lines, 3, 0, true},
      {lines, 4, 0, true},   {lines, 4, 1, false}, {lines, 5, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.range.Contains(c.line, c.column), c.inside) << c.line << "," << c.column;
}

TEST(Range, OrdersBySignedStartThenEnd) {
  EXPECT_LT(Range(Position(-1, 0), Position(0, 0)), Range(Position(0, 0), Position(0, 0)));
  EXPECT_LT(Range(Position(1, 2), Position(3, 4)), Range(Position(1, 2), Position(3, 5)));
  EXPECT_LT(Range(Position(1, 2), Position(9, 9)), Range(Position(1, 3), Position(0, 0)));
}
