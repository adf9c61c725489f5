#include "orvanels/lex_utils.h"

#include <cctype>

#include "orvanels/log.h"

int GetOffsetForPosition(lsPosition position, std::string_view content) {
  size_t offset = 0;
  for (int lines = 0; lines < position.line && offset < content.size(); ++offset)
    if (content[offset] == '\n') ++lines;
  for (int i = 0; i < position.character && offset < content.size(); ++i) {
    if (static_cast<unsigned char>(content[offset++]) >= 0x80)
      while (offset < content.size() && (static_cast<unsigned char>(content[offset]) & 0xC0) == 0x80) ++offset;
  }
  return static_cast<int>(offset);
}

std::optional<lsRange> ExtractQuotedRange(int line_number, const std::string& line) {
  LOG_INFO("ExtractQuotedRange - line_number %d: / line: %s", line_number, line.c_str());
  if (line.empty()) return std::nullopt;
  int start = -1;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    if (line[i] == '"' || line[i] == '<') {
      start = static_cast<int>(i) + 1;
      break;
    }
  }
  if (start < 0) return std::nullopt;
  int end = -1;
  for (size_t i = line.size() - 1; i >= 1; --i) {
    if (line[i] == '"' || line[i] == '>') {
      end = static_cast<int>(i);
      break;
    }
  }
  if (end < 0 || start >= end) return std::nullopt;
  return lsRange{lsPosition{line_number, start}, lsPosition{line_number, end}};
}

std::pair<bool, int> CaseFoldingSubsequenceMatch(std::string_view search, std::string_view content) {
  bool caseSensitive = false;
  for (char c : search)
    if (std::isupper(static_cast<unsigned char>(c))) caseSensitive = true;
  auto fold = [&](char c) { return caseSensitive ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };

  size_t pos = 0;
  int skipped = 0;
  for (char wanted : search) {
    while (pos < content.size() && fold(content[pos]) != fold(wanted)) {
      ++pos;
      ++skipped;
    }
    if (pos == content.size()) return {false, skipped};
    ++pos;
  }
  return {true, skipped};
}
