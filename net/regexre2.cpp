#include "net/regexre2.h"

#include <re2/re2.h>

#include <cstring>

tRegEx_re2::tRegEx_re2(const char* pattern, int option) {
  RE2::Options options;
  options.set_log_errors(false);
  options.set_case_sensitive(option != 1);
  expression = std::make_unique<RE2>(pattern ? pattern : "", options);
}

tRegEx_re2::~tRegEx_re2() = default;

bool tRegEx_re2::ok() const { return expression->ok(); }

bool tRegEx_re2::search(const char* text, int start) const {
  if (!ok() || !text) return false;
  const size_t length = strlen(text);
  if (start < 0 || static_cast<size_t>(start) > length) return false;
  return RE2::PartialMatch(re2::StringPiece(text + start, length - static_cast<size_t>(start)), *expression);
}
