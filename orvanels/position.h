// Compact 16-bit positions and ranges of the index.
#pragma once

#include <cstdint>

struct Position {
  int16_t line = -1;
  int16_t column = -1;

  Position() = default;
  Position(int16_t line, int16_t column) : line(line), column(column) {}

  bool operator==(const Position& rhs) const { return line == rhs.line && column == rhs.column; }
  bool operator<(const Position& rhs) const {
    return line != rhs.line ? line < rhs.line : column < rhs.column;
  }
};

// The default range (all four numbers -1) is "no range".
struct Range {
  Position start;
  Position end;

  Range() = default;
  Range(Position start, Position end) : start(start), end(end) {}

  // Whether (line, column) lies in [start, end).
  bool Contains(int line, int column) const;

  bool operator==(const Range& rhs) const { return start == rhs.start && end == rhs.end; }
  bool operator<(const Range& rhs) const {
    return !(start == rhs.start) ? start < rhs.start : end < rhs.end;
  }
};
