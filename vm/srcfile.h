// The translation target of node source translations.
#pragma once

#include "vm/instrvar.h"

// Placeholder: the compiler driver's translation target (tSrcFile) replaces this class.
class tSrcFile : public tSrcFileBase {
 public:
  // The expression text a node leaves for its parent (the pending value).
  tString expr;
  // Set while values go through the generated code's stack calculator.
  unsigned char rpnCalc = 0;
  // The declaration part of the generated function, printed before its body.
  tSrcFileBase declarations;
  // The generated class's name (a program's C++ translation sets it).
  tString name;
  // The header part: the generated class's member declarations.
  tSrcFileBase header;
  // The function being printed (not owned).
  tInterFunctionAbs* function = nullptr;
};
