#include "orvanels/orvane_linter.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "orvanels/connection_manager.h"
#include "orvanels/log.h"
#include "orvanels/notification_manager.h"

namespace {

bool IsCBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A compiler line number: what atoi reads, clamped so that the range's end
// line (the number itself) still fits.
int LineNumber(const std::string& text) {
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < 1) return 1;
  if (value > INT32_MAX) return INT32_MAX;
  return static_cast<int>(value);
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

lsDiagnostic WholeLines(int firstLine, lsDiagnosticSeverity severity, std::string source, std::string message) {
  lsDiagnostic diagnostic;
  diagnostic.range.start.line = firstLine;
  diagnostic.range.start.character = 0;
  diagnostic.range.end.line = firstLine + 1;
  diagnostic.range.end.character = 0;
  diagnostic.severity = severity;
  diagnostic.source = std::move(source);
  diagnostic.message = std::move(message);
  return diagnostic;
}

// The compile-wide messages name no line of their own.
bool IsWholeProgramMessage(const std::string& upper) {
  return StartsWith(upper, "DUPLICATED FUNCTION") || StartsWith(upper, "C2022 DUPLICATED CLASS") ||
         StartsWith(upper, "CANNOT OVERWRITE");
}

}  // namespace

void trim(std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsCBlank(text[end - 1])) --end;
  size_t begin = 0;
  while (begin < end && IsCBlank(text[begin])) ++begin;
  text = text.substr(begin, end - begin);
}

void linterParseDiagnostic(const char* message, std::string source, std::vector<lsDiagnostic>& diagnostics) {
  LOG_INFO("linterParseDiagnostic: %s", message);
  const std::string text(message);
  for (size_t from = 0; from <= text.size();) {
    size_t feed = text.find('\n', from);
    if (feed == std::string::npos) feed = text.size();
    std::string line = text.substr(from, feed - from);
    from = feed + 1;

    trim(line);
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    // The driver's texts end at an empty line; what follows is not read.
    if (line.empty()) return;

    std::string upper = line;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    trim(upper);
    if (IsWholeProgramMessage(upper)) {
      diagnostics.push_back(WholeLines(0, lsDiagnosticSeverity::Error, source, line));
      continue;
    }

    // What stands before the "(" is the compiler's name of the source: the
    // diagnostic belongs to the linted document whatever it says.
    const size_t open = line.find('(');
    const size_t close = line.find(')');
    const size_t numberFrom = open == std::string::npos ? 0 : open + 1;
    const size_t numberTo = close == std::string::npos || (open != std::string::npos && close < open) ? line.size()
                                                                                                      : close;
    const int number =
        LineNumber(numberTo > numberFrom ? line.substr(numberFrom, numberTo - numberFrom) : std::string());

    std::string rest = close == std::string::npos ? line : line.substr(close + 1);
    trim(rest);
    if (rest.empty()) rest = line;  // the line is trimmed already

    const size_t space = rest.find(' ');
    std::string word = rest.substr(0, space);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string body = space == std::string::npos ? rest : rest.substr(space + 1);
    trim(body);
    lsDiagnosticSeverity severity =
        word == "warning" && !StartsWith(body, "C2003 Syntax Error") ? lsDiagnosticSeverity::Warning
                                                                     : lsDiagnosticSeverity::Error;
    diagnostics.push_back(WholeLines(number - 1, severity, source, std::move(body)));
  }
}

void OrvaneLinter::callNorelC(std::string languageId, std::string path, const std::string& text,
                              std::vector<lsDiagnostic>& diagnostics) {
  LOG_INFO("OrvaneLinter::callNorelC (%s)", path.c_str());
  ConnectionManager* settings = ConnectionManager::instance_;
  if (!settings->isEnableLinter()) {
    LOG_INFO("OrvaneLinter disabled");
    return;
  }
  const std::string includes = settings->getIncludes();
  if (includes.empty()) {
    LOG_INFO("OrvaneLinter::callNorelC includes not defined");
    logErrorMessage("Cannot execute Linter. Includes not defined.");
    return;
  }
}
