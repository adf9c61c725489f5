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
  // The header part: the generated class's member declarations.
  tSrcFileBase header;
  // The generated class the functions are printed as members of.
  tString className;
  // The function being printed (not owned).
  tInterFunctionAbs* function = nullptr;
};
