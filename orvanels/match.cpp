#include "orvanels/match.h"

#include "orvanels/lsp.h"
#include "orvanels/queue_manager.h"

std::optional<Matcher> Matcher::Create(const std::string& pattern) {
  try {
    Matcher matcher;
    matcher.pattern = pattern;
    matcher.expression = std::regex(pattern, std::regex_constants::ECMAScript | std::regex_constants::icase |
                                                 std::regex_constants::optimize);
    return matcher;
  } catch (const std::exception& e) {
    Out_ShowLogMessage out;
    out.displayType = Out_ShowLogMessage::DisplayType::Show;
    out.params.type = lsMessageType::Error;
    out.params.message = "dodavi: Parsing EMCAScript regex \"" + pattern + "\" failed; " + e.what();
    QueueManager::WriteStdout(kMethodType_Unknown, out);
    return std::nullopt;
  }
}

bool Matcher::IsMatch(const std::string& value) const {
  // A pattern that backtracks too deeply on a long value matches nothing.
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
