// ParserCommandLine: an argument vector in the engine's own option syntax,
// read into a table of lower-case option names and their values.
//
// An option starts with '-' or '/'; its value follows after '=' (every '='
// of the argument is dropped) or is the next plain argument. A plain
// argument after an option that already has its value is ignored; a plain
// argument after that is stored under the empty name. Inside a name '-' and
// '/' are dropped. An empty argument, or one made only of '-' and '/',
// stores an empty value under the current option and ends it. A later value
// for the same name replaces the earlier one.
#pragma once

#include <map>

#include "lib_base/stringz.h"

class ParserCommandLine {
 public:
  // Argument 0 (the program) is skipped.
  ParserCommandLine(int argc, char** argv);
  virtual ~ParserCommandLine() = default;

  // Adds arguments 1 to argc - 1 (nothing when argc < 2).
  void LoadArguments(int argc, char** argv);
  // Exactly this key (callers pass lower-case names).
  bool Find(const char* name) const;
  // A copy of the value under exactly this key, or an empty text.
  tString GetValue(const tString& name) const;
  tString GetValue(const char* name) const;

 private:
  // Unsigned byte order of the texts.
  struct ByteOrder {
    bool operator()(const tString& a, const tString& b) const;
  };
  std::map<tString, tString, ByteOrder> options;
};
