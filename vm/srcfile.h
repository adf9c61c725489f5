// The translation target of node source translations.
#pragma once

#include "vm/instrvar.h"

// Placeholder: the compiler driver's translation target (tSrcFile) replaces this class.
class tSrcFile : public tSrcFileBase {
 public:
  // The expression text a node leaves for its parent.
  tString expr;
};
