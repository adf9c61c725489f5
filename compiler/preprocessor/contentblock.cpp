#include "compiler/preprocessor/contentblock.h"

#include <algorithm>

namespace qbpre {

namespace {

size_t LeadingWhiteSpace(const std::string& line) {
  size_t n = 0;
  while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
  return n;
}

std::string TrimSpaces(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The variable of a "BeginContent var <name> [optimize]" line (trimmed),
// empty when the line names none.
std::string BlockVariable(const std::string& trimmed, bool& optimize) {
  std::string rest = TrimSpaces(trimmed.substr(12));
  rest.erase(std::remove(rest.begin(), rest.end(), '\t'), rest.end());
  if (!StartsWithNoCase(rest, "VAR")) return std::string();
  rest = TrimSpaces(rest.substr(3));
  const size_t blank = rest.find(' ');
  const std::string name = rest.substr(0, blank);
  optimize = blank != std::string::npos && StartsWithNoCase(TrimSpaces(rest.substr(blank)), "OPTIMIZE");
  return name;
}

}  // namespace

void PrepareSingleQuotes(std::string& text) {
  static const std::string with = "' + CHR(39) + '";
  for (size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + with.size()))
    text.replace(at, 1, with);
}

void ReplaceExp(std::string& text) {
  static const std::string marker = "%Exp:";
  for (size_t at = text.find(marker); at != std::string::npos;) {
    const size_t close = text.find('%', at + marker.size());
    if (close == std::string::npos) return;
    const std::string with = "' + " + text.substr(at + marker.size(), close - at - marker.size()) + " + '";
    text.replace(at, close + 1 - at, with);
    at = text.find(marker, at + with.size());
  }
}

bool BCParse(std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  bool inBlock = false;
  bool closed = false;
  bool first = false;
  bool optimize = false;
  std::string variable;
  std::string indent;
  for (std::string line : SplitLines(text)) {
    const std::string trimmed = TrimLine(line);
    if (!inBlock) {
      bool optimizeBlock = false;
      const std::string name =
          StartsWithNoCase(trimmed, "BEGINCONTENT") ? BlockVariable(trimmed, optimizeBlock) : std::string();
      if (name.empty()) {
        // Any other line, a BeginContent line without a variable included,
        // stays as it is.
        out += line + "\n";
        continue;
      }
      indent.assign(LeadingWhiteSpace(line), ' ');
      out += indent + "\n";
      variable = name;
      optimize = optimizeBlock;
      first = true;
      inBlock = true;
    } else if (StartsWithNoCase(trimmed, "ENDCONTENT")) {
      indent.assign(LeadingWhiteSpace(line), ' ');
      out += indent + "\n";
      inBlock = false;
      optimize = false;
      closed = true;
    } else {
      PrepareSingleQuotes(line);
      ReplaceExp(line);
      if (optimize)
        line = TrimSpaces(line);
      else
        line.erase(0, std::min(LeadingWhiteSpace(line), indent.size()));
      out += indent;
      if (!line.empty()) {
        out += variable + (first ? " := '" : " += '") + line + "' + CHR(10)";
        first = false;
      }
      out += "\n";
    }
  }
  if (closed && !inBlock) text = std::move(out);
  return closed;
}

bool DoBCPreprocessor(tDiskManLocal& files, tPreSourceList& sources) {
  bool rewritten = false;
  for (tPreSource& source : sources) {
    tString drive, dir, name, ext;
    SplitPath(TrimBlanks(source.name).c_str(), drive, dir, name, ext, false, false);
    if (!TranslatedExt(ext.Str(), tTranslator::kContent)) continue;
    std::string text;
    if (!SourceText(files, source, text) || text.empty() || !BCParse(text)) continue;
    source.text = std::move(text);
    source.hasText = true;
    source.translatedBy = tTranslator::kContent;
    rewritten = true;
  }
  return rewritten;
}

}  // namespace qbpre
