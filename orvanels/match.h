// White and black lists of regular expressions over paths.
#pragma once

#include <optional>
#include <regex>
#include <string>
#include <vector>

struct Matcher {
  // Compiles `pattern` (ECMAScript, case-insensitive). A pattern that does
  // not compile, or could not be compiled within the stack (longer than
  // 4096 bytes or groups nested more than 100 deep), or holds a
  // back-reference, is shown to the editor as an error and gives no matcher.
  static std::optional<Matcher> Create(const std::string& pattern);

  // Whether the whole of `value` matches; values of any length.
  bool IsMatch(const std::string& value) const;

  std::string pattern;
  std::regex expression;
};

// Passes what a whitelist entry matches, else what no blacklist entry matches.
struct GroupMatch {
  GroupMatch(const std::vector<std::string>& whitelistPatterns, const std::vector<std::string>& blacklistPatterns);

  // `reason`, when given, names the blacklist entry that rejected `value`.
  bool IsMatch(const std::string& value, std::string* reason = nullptr) const;

  std::vector<Matcher> whitelist;
  std::vector<Matcher> blacklist;
};
