// A path that is already absolute. It only holds and compares its text:
// equality is byte for byte, without case folding or normalisation.
#pragma once

#include <functional>
#include <string>

class Reader;
class Writer;

struct AbsolutePath {
  AbsolutePath() = default;
  // `validate` is accepted for callers' clarity; the text is stored as given.
  AbsolutePath(const std::string& path, bool validate = true) : path(path) {}

  // A path from raw text, taken as is.
  static AbsolutePath BuildDoNotUse(const std::string& path) { return AbsolutePath(path, false); }

  operator std::string() const { return path; }
  bool operator==(const AbsolutePath& rhs) const { return path == rhs.path; }
  bool operator!=(const AbsolutePath& rhs) const { return path != rhs.path; }

  std::string path;
};

// A JSON string. Reading a value that is not a string gives the empty path.
void Reflect(Reader& visitor, AbsolutePath& value);
void Reflect(Writer& visitor, AbsolutePath& value);

template <>
struct std::hash<AbsolutePath> {
  size_t operator()(const AbsolutePath& path) const { return std::hash<std::string>()(path.path); }
};
