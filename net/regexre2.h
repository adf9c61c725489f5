// tRegEx_re2: a regular expression over re2 (linear-time matching, no
// back-references), for patterns that come from outside.
//
// Placeholder: the regular-expression layer replaces this class; here only the construction and the unanchored search.
#pragma once

#include <memory>

namespace re2 {
class RE2;
}

class tRegEx_re2 {
 public:
  // `option` 1: case is ignored. A pattern that does not compile matches
  // nothing (ok() is false).
  explicit tRegEx_re2(const char* pattern, int option = 0);
  ~tRegEx_re2();
  tRegEx_re2(const tRegEx_re2&) = delete;
  tRegEx_re2& operator=(const tRegEx_re2&) = delete;

  bool ok() const;
  // True when the pattern matches somewhere in `text` at or after `start`.
  bool search(const char* text, int start = 0) const;

 private:
  std::unique_ptr<re2::RE2> expression;
};
