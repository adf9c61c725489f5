// A built-in function a host test registers in the applications it makes:
// a name and a body that computes the result from the arguments.
#pragma once

#include "vm/nodes/function.h"

class HostBuiltin : public tFunction {
 public:
  using Body = void (*)(tPublicEnv*, tStatList*, tInstrVar*);
  // A body that also needs the caller's frame.
  using FrameBody = void (*)(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*);
  // `variadic`: takes arguments (any number) without a compile warning.
  HostBuiltin(const char* name_, Body body_, bool variadic_ = false)
      : tFunction(""), fname(name_), body(body_), variadic(variadic_) {}
  HostBuiltin(const char* name_, FrameBody body_, bool variadic_ = false)
      : tFunction(""), fname(name_), frameBody(body_), variadic(variadic_) {}
  const char* name() override { return fname; }
  bool isVariadic() override { return variadic; }
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override {
    if (frameBody)
      frameBody(app, frame, args, result);
    else
      body(app, args, result);
  }

 private:
  const char* fname;
  Body body = nullptr;
  FrameBody frameBody = nullptr;
  bool variadic;
};
