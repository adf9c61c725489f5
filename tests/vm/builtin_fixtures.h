// A test registry of fake built-ins: functions with a signature whose
// execute runs a test's lambda, registered in an application's outermost
// frame where the call nodes find them by name.
#pragma once

#include "lib_base/quitexception.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_hooks.h"
#include "vm/env/env.h"
#include "vm/nodes/function.h"
#include "vm/values/instrvar.h"
#include "vm/nodes/statlist.h"

class FakeBuiltin : public tFunction {
 public:
  using Body = std::function<void(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*)>;
  FakeBuiltin(const char* name_, const char* signature, Body body_ = nullptr, bool variadic_ = false)
      : tFunction(signature, 0x9000), fname(name_), body(std::move(body_)), variadic(variadic_) {}

  const char* name() override { return fname.c_str(); }
  bool isVariadic() override { return variadic; }
  bool canOptimize() override { return foldable; }
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override {
    ++runs;
    if (body) body(app, frame, args, result);
  }

  std::string fname;
  Body body;
  bool variadic;
  bool foldable = false;
  int runs = 0;
};

// An application with its fake built-ins (owned).
class TestRegistry {
 public:
  FakeBuiltin* Add(const char* name, const char* signature, FakeBuiltin::Body body = nullptr, bool variadic = false) {
    builtins.push_back(std::make_unique<FakeBuiltin>(name, signature, std::move(body), variadic));
    app.baseFrame.func(builtins.back().get(), 0);
    return builtins.back().get();
  }
  tLocalEnv* frame() { return &app.baseFrame; }

  tPublicEnv app;
  std::vector<std::unique_ptr<FakeBuiltin>> builtins;
};

// The message of the run-time error f raises ("" when none), with its codes:
// one that ended the application (its default report), or one thrown while
// errors are suppressed.
struct RaisedError {
  std::string message;
  int severity = 0;
  double code = 0;
};
template <class F>
RaisedError CatchRunError(tLocalEnv* frame, F&& f) {
  RaisedError raised;
  try {
    f();
  } catch (tRtException* e) {
    raised.message = e->message.Str();
    raised.severity = e->kind;
    raised.code = e->code;
    delete e;
  } catch (tQuitException* e) {
    delete e;
    const tPublicEnv::tErrorRecord& last = frame->app->lastError;
    raised.message = last.description.Str();
    raised.severity = last.severity;
    raised.code = last.genCode;
    frame->app->quitting = 0;
  }
  return raised;
}
