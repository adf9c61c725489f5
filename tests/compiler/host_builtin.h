// A built-in function a host test registers in the applications it makes:
// a name and a body that computes the result from the arguments.
#pragma once

#include "vm/function.h"

class HostBuiltin : public tFunction {
 public:
  using Body = void (*)(tPublicEnv*, tStatList*, tInstrVar*);
  HostBuiltin(const char* name_, Body body_) : tFunction(""), fname(name_), body(body_) {}
  const char* name() override { return fname; }
  void execute(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar* result) override { body(app, args, result); }

 private:
  const char* fname;
  Body body;
};
