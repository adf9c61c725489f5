#include "orvanels/file_contents.h"

#include <gtest/gtest.h>

namespace {

TEST(FileContents, LineOffsetsStartAfterEachNewline) {
  struct Case {
    std::string text;
    std::vector<int32_t> offsets;
  } cases[] = {
      {"", {0}},
      {"ab\ncd", {0, 3}},
      {"ab\n", {0, 3}},
      {"a\r\nb\n\n", {0, 3, 5, 6}},  // "\r" belongs to its line
      {"a\rb", {0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileContents(AbsolutePath("/w/a.gdw"), c.text).lineOffsets, c.offsets) << c.text;
}

TEST(FileContents, ToOffsetGivesAByteInsideTheTextOrNothing) {
  struct Case {
    std::string text;
    int16_t line;
    int16_t column;
    std::optional<int> offset;
  } cases[] = {
      {"", 0, 0, std::nullopt},
      {"ab\ncd", 0, 1, 1},
      {"ab\ncd", 1, 1, 4},
      {"ab\ncd", 1, 2, std::nullopt},  // the offset equals the length
      {"ab\ncd", 0, 4, 4},             // a column past its line reaches the next
      {"ab\ncd", 2, 0, std::nullopt},
      {"ab\ncd", 1, -1, 2},             // a negative column counts back from the line start
      {"ab\ncd", 0, -1, std::nullopt},  // before the text
      {"ab\ncd", -1, 0, std::nullopt},
      {"ab\n", 1, 0, std::nullopt},
      {"ab\n", 0, 2, 2},
      // Line 32,768 wraps to a negative 16-bit line.
      {std::string(40000, '\n'), static_cast<int16_t>(32768), 0, std::nullopt},
      {std::string(40000, '\n'), 32767, 0, 32767},
  };
  for (const Case& c : cases) {
    FileContents contents(AbsolutePath("/w/a.gdw"), c.text);
    EXPECT_EQ(contents.ToOffset(Position(c.line, c.column)), c.offset)
        << c.text.substr(0, 10) << " at " << c.line << ":" << c.column;
  }
}

}  // namespace
