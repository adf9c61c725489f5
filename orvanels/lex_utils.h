// Small text routines that locate things in a line or a document.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "orvanels/lsp.h"

// Byte offset of `position` in `content`; characters are counted in UTF-8
// sequences. Clamped to the end of the content.
int GetOffsetForPosition(lsPosition position, std::string_view content);

// The file name between the quotes or angle brackets of an include line.
std::optional<lsRange> ExtractQuotedRange(int line_number, const std::string& line);

// Whether `search` is a subsequence of `content`, and how many characters of
// `content` were skipped. Case-sensitive only when `search` has an upper-case
// letter.
std::pair<bool, int> CaseFoldingSubsequenceMatch(std::string_view search, std::string_view content);
