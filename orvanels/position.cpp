#include "orvanels/position.h"

bool Range::Contains(int line, int column) const {
  if (line == start.line) {
    if (line == end.line) return start.column <= column && column < end.column;
    return column >= start.column;
  }
  if (line == end.line) return column < end.column;
  return start.line < line && line < end.line;
}
