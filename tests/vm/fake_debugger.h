// A debugger for tests: every operation a subclass must supply does
// nothing, so a fake overrides only what it observes.
#pragma once

#include "vm/env/debugger.h"

class FakeDebugger : public tDebugger {
 public:
  int dbgType() override { return 0; }
  void MoveProfileInfo(tFCSList&) override {}
  void viewLocals() override {}
  void viewPrivates() override {}
  void viewPublic() override {}
  void viewStatck() override {}
  void viewVar(const char*) override {}
  void stepInto() override {}
  void stepOver() override {}
  void run() override {}
  void runTo(const char*, int) override {}
  void CompileError(const char*, const char*, int) override {}
  void RecoverableException(int, double, const char*, double) override {}
  void UnRecoverableException(int, double, const char*, double) override {}
  using tDebugger::RecoverableException;
};
