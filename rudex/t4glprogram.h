// The program of a 4GL source.
//
// Placeholder: the 4GL runtime kernel replaces this class; here a plain program that answers the 4GL type.
#pragma once

#include "vm/env/program.h"

class t4GLProgram : public tProgram {
 public:
  t4GLProgram(const char* source, tPublicEnv* env_) : tProgram(source, env_) {}
  int eOriginalType() override { return 2026; }
};
