#include "orvanels/file_contents.h"

FileContents::FileContents(const AbsolutePath& path, const std::string& content) : path(path), content(content) {
  lineOffsets.push_back(0);
  for (size_t i = 0; i < content.size(); ++i)
    if (content[i] == '\n') lineOffsets.push_back(static_cast<int32_t>(i + 1));
}

std::optional<int> FileContents::ToOffset(Position position) const {
  if (position.line < 0 || position.line >= static_cast<int64_t>(lineOffsets.size())) return std::nullopt;
  int64_t offset = static_cast<int64_t>(lineOffsets[position.line]) + position.column;
  // A negative offset, taken as unsigned, is past every text.
  if (static_cast<uint64_t>(offset) < content.size()) return static_cast<int>(offset);
  return std::nullopt;
}
