// The records a parse works with: a file's text with the offsets of its
// lines, and the parse's own context.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/absolute_path.h"
#include "orvanels/position.h"

struct FileConsumerSharedState;

// A text and where each line starts, so that a compact position can be
// turned into a byte offset. Only "\n" ends a line.
struct FileContents {
  FileContents(const AbsolutePath& path, const std::string& content);

  // The byte offset of `position`, or nothing when it lies outside the text.
  // The column is not checked against its line's length: past the end of a
  // line it reaches into the following ones.
  std::optional<int> ToOffset(Position position) const;

  AbsolutePath path;
  std::string content;
  // Entry k is the offset of line k: [0], then the offset after each "\n".
  std::vector<int32_t> lineOffsets;
};

// One parse: the parser's shared state (not owned) and the file parsed.
struct FileConsumer {
  FileConsumer(FileConsumerSharedState* shared, const AbsolutePath& parseFile) : shared(shared), parseFile(parseFile) {}

  FileConsumerSharedState* shared;
  AbsolutePath parseFile;
};
