#include "compiler/preprocessor/dialogblocks.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "compiler/preprocessor/presource.h"

namespace qbpre {

namespace {

constexpr char kBegin[] = "//$BEGINDIALOGDEF_";
constexpr char kCode[] = "//$DIALOGCODE=";
constexpr char kEnd[] = "//$ENDDIALOGDEF_";
constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  const char* at = c ? strchr(kHexDigits, c) : nullptr;
  return at ? static_cast<int>(at - kHexDigits) : -1;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string LineDirective(long number, const std::string& name) {
  return "#line " + std::to_string(number) + " \"" + name + "\"";
}

// Replaces every occurrence of find, searching on behind each replacement.
void ReplaceAll(std::string& text, const std::string& find, const std::string& with) {
  for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + with.size()))
    text.replace(at, find.size(), with);
}

}  // namespace

std::string HexToStr(const std::string& hex) {
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const char a = hex[i];
    const char b = i + 1 < hex.size() ? hex[i + 1] : '\0';
    if (IsLineEnd(a) || IsLineEnd(b)) {
      out += a;
      if (b) out += b;
      continue;
    }
    const int high = HexValue(a);
    const int low = HexValue(b);
    if (high < 0 || low < 0) return std::string();
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

void SynchronizeDebugger(std::string& code, int line) {
  std::string out;
  bool continued = false;
  for (size_t start = 0;;) {
    const size_t end = code.find("\r\n", start);
    if (end == std::string::npos) break;
    const std::string statement = code.substr(start, end - start);
    const std::string upper = UpperAscii(statement);
    if (!continued) {
      if (upper.find("ACTIVATE()") != std::string::npos)
        out += std::string(SYNCHRONIZE_DEBUG) + std::to_string(line) + ")\r\n";
      else
        out += std::string(IGNORE_DEBUG_LINE) + "\r\n";
    }
    out.append(code, start, end + 2 - start);
    const size_t last = upper.find_last_not_of(' ');
    continued = last != std::string::npos && upper[last] == ';';
    start = end + 2;
  }
  code = out;
}

bool ExpandDialogBlocks(std::string& text, unsigned char& dialogExpanded) {
  bool found = false;
  for (size_t from = 0; from < text.size();) {
    const size_t begin = text.find(kBegin, from);
    if (begin == std::string::npos) break;
    found = true;
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(begin), '\n'));
    const size_t end = text.find(kEnd, begin);
    const size_t code = text.find(kCode, begin);
    if (end != std::string::npos && code != std::string::npos && code < end) {
      dialogExpanded = 1;
      const size_t hexStart = code + strlen(kCode);
      std::string decoded = HexToStr(text.substr(hexStart, end - hexStart));
      SynchronizeDebugger(decoded, line);
      // The block goes up to and with the line end behind its end marker (a
      // CR LF, a LF or a CR), or to the end of the text.
      size_t stop = end + strlen(kEnd);
      while (stop < text.size() && !IsLineEnd(text[stop])) ++stop;
      if (stop < text.size()) stop += text.compare(stop, 2, "\r\n") == 0 ? 2 : 1;
      text.replace(begin, stop - begin, decoded);
    }
    from = begin + strlen(kBegin);
  }
  return found;
}

void ConvertDebugMarkers(std::string& text, const std::string& referenceName) {
  ReplaceAll(text, IGNORE_DEBUG_LINE, LineDirective(0, referenceName));
  const size_t markerLength = strlen(SYNCHRONIZE_DEBUG);
  for (size_t at = text.find(SYNCHRONIZE_DEBUG); at != std::string::npos;) {
    size_t stop = text.find(')', at + markerLength);
    stop = stop == std::string::npos ? text.size() : stop + 1;
    // The digits that lead what stands before the ")", blanks left out.
    long number = 0;
    for (size_t i = at + markerLength; i < stop && text[i] != ')'; ++i) {
      if (text[i] == ' ') continue;
      if (text[i] < '0' || text[i] > '9') break;
      number = std::min<long>(number * 10 + (text[i] - '0'), INT_MAX);
    }
    const std::string directive = LineDirective(number, referenceName);
    text.replace(at, stop - at, directive);
    at = text.find(SYNCHRONIZE_DEBUG, at + directive.size());
  }
}

}  // namespace qbpre
