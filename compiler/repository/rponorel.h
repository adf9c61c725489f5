// The repository build of one Norel source.
#pragma once

#include <memory>

#include "lib_base/stringz.h"

class tProgram;
class tPublicEnv;

// Placeholder: the repository's Norel build (storing the object, comparing sources, the compiled-program list)
// replaces this class; here it only compiles.
class tRPONorel {
 public:
  // Compiles the preprocessed `text` of `source` into a new program of the
  // application, after emptying the application's program list. The
  // program on success; none on failure, with the line (1-based), column and
  // message of the error.
  static std::unique_ptr<tProgram> Compile(tPublicEnv* app, const char* source, const char* text, int& line,
                                           int& column, tString& message);
};
