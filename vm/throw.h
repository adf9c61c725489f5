// BREAK and THROW: the nodes that leave a BEGIN SEQUENCE, and the exception
// object that carries them out of the statements in between.
#pragma once

#include "vm/blocks.h"

class tBreak : public tReturn {
 public:
  VM_CLASS_ALLOC("blocks")
  using tReturn::tReturn;
  int eType() override { return 73; }
};

class tNorelThrow : public tBreak {
 public:
  using tBreak::tBreak;
  int eType() override { return 103; }
};
