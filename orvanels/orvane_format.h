// Formatting of Norel sources. The server offers no formatting yet: a
// request is logged and answered with no edits, so the editor changes
// nothing.
//
// Threads: RunNorelFormat keeps no state; any thread may call it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "orvanels/serializer.h"
#include "orvanels/text_document.h"

// How the editor indents; read and not used.
struct lsFormattingOptions {
  int tabSize = 0;
  bool insertSpaces = false;
};
REFLECT_STRUCT(lsFormattingOptions, tabSize, insertSpaces)

// The edits that format `content` (the whole text, or the bytes from
// `startOffset` to `endOffset`; the two come together or not at all).
std::vector<lsTextEdit> RunNorelFormat(const std::string& filename, const std::string& content,
                                       std::optional<int> startOffset = std::nullopt,
                                       std::optional<int> endOffset = std::nullopt);
