// Tests that want a run-time error to come back to the failing node attach
// a debugger: the error flow hands it every error and the node answers the
// application's result value.
#pragma once

#include "tests/vm/fake_debugger.h"
#include "vm/env/publicenv.h"

class AnsweringDebugger : public FakeDebugger {
 public:
  int errors = 0;
  void RecoverableException(int, double, const char*, double) override { ++errors; }
};

inline AnsweringDebugger& AnswerErrors(tPublicEnv& app) {
  static AnsweringDebugger debugger;
  debugger.evaluating = 0;
  app.Debugger(&debugger);
  return debugger;
}

// Inside TRY an error reaches the CATCH unless an evaluating debugger takes
// it first; then the node goes on with its TRY code.
inline void AnswerErrorsInsideTry(tPublicEnv& app) { AnswerErrors(app).evaluating = 1; }

inline void StopAnsweringErrors(tPublicEnv& app) {
  if (auto* debugger = dynamic_cast<AnsweringDebugger*>(app.Debugger())) debugger->evaluating = 0;
  app.Debugger(nullptr);
}
