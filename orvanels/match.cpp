#include "orvanels/match.h"

#include "orvanels/lsp.h"
#include "orvanels/queue_manager.h"

namespace {

// The pattern compiler descends once per group level and once per element
// of a sequence, so patterns past these bounds could exhaust a thread's
// stack; they are refused before compiling.
constexpr size_t kMaxPatternLength = 4096;
constexpr int kMaxGroupDepth = 100;

// Why `pattern` cannot be compiled safely; empty when it can.
std::string UnsafePattern(const std::string& pattern) {
  if (pattern.size() > kMaxPatternLength)
    return "the pattern is longer than " + std::to_string(kMaxPatternLength) + " bytes";
  int depth = 0;
  bool inClass = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\') {
      ++i;  // an escaped character opens and closes nothing
    } else if (inClass) {
      inClass = c != ']';
    } else if (c == '[') {
      inClass = true;
    } else if (c == '(') {
      if (++depth > kMaxGroupDepth)
        return "groups are nested deeper than " + std::to_string(kMaxGroupDepth) + " levels";
    } else if (c == ')' && depth > 0) {
      --depth;
    }
  }
  return "";
}

void ShowBadPattern(const std::string& pattern, const std::string& error) {
  Out_ShowLogMessage out;
  out.displayType = Out_ShowLogMessage::DisplayType::Show;
  out.params.type = lsMessageType::Error;
  out.params.message = "dodavi: Parsing EMCAScript regex \"" + pattern + "\" failed; " + error;
  QueueManager::WriteStdout(kMethodType_Unknown, out);
}

}  // namespace

std::optional<Matcher> Matcher::Create(const std::string& pattern) {
  std::string unsafe = UnsafePattern(pattern);
  if (!unsafe.empty()) {
    ShowBadPattern(pattern, unsafe);
    return std::nullopt;
  }
  try {
    Matcher matcher;
    matcher.pattern = pattern;
    // Matching without backtracking: its depth does not grow with the
    // length of the value and its time stays polynomial. Back-references,
    // which need backtracking, are refused by the compiler in this mode.
    matcher.expression =
        std::regex(pattern, std::regex_constants::ECMAScript | std::regex_constants::icase |
                                std::regex_constants::optimize | std::regex_constants::__polynomial);
    return matcher;
  } catch (const std::exception& e) {
    ShowBadPattern(pattern, e.what());
    return std::nullopt;
  }
}

bool Matcher::IsMatch(const std::string& value) const {
  // A pattern too large for the matcher's state space matches nothing.
  try {
    return std::regex_match(value, expression);
  } catch (const std::regex_error&) {
    return false;
  }
}

GroupMatch::GroupMatch(const std::vector<std::string>& whitelistPatterns,
                       const std::vector<std::string>& blacklistPatterns) {
  for (const std::string& pattern : whitelistPatterns)
    if (auto matcher = Matcher::Create(pattern)) whitelist.push_back(std::move(*matcher));
  for (const std::string& pattern : blacklistPatterns)
    if (auto matcher = Matcher::Create(pattern)) blacklist.push_back(std::move(*matcher));
}

bool GroupMatch::IsMatch(const std::string& value, std::string* reason) const {
  for (const Matcher& matcher : whitelist)
    if (matcher.IsMatch(value)) return true;
  for (const Matcher& matcher : blacklist) {
    if (matcher.IsMatch(value)) {
      if (reason) *reason = "blacklist \"" + matcher.pattern + "\"";
      return false;
    }
  }
  return true;
}
