// A local build session whose compile step can be made to fail by an engine
// assertion or another exception.
#pragma once

#include <stdexcept>

#include "lib_base/assertexp.h"
#include "remote/srvdebuggercmd.h"

// A session that compiles as told: normally, by an engine assertion, or by
// another exception.
class ScriptedSession : public tSrvDebuggerCmd {
 public:
  enum Fault { kNone, kAssertion, kAssertionWithoutText, kOther } fault = kNone;

  // The fault of the sessions Make hands the compiler driver.
  static inline Fault next = kNone;
  static tBuildSessionAbs* Make() {
    auto* session = new ScriptedSession();
    session->fault = next;
    return session;
  }

 protected:
  bool CompileProgram(tProgram* program, const char* text, int& line, int& column, tString& message) override {
    switch (fault) {
      case kAssertion: DoAssert("compile.cpp", 7, "stack broken");
      case kAssertionWithoutText: DoAssert("compile.cpp", 9, nullptr);
      case kOther: throw std::runtime_error("lost");
      case kNone: break;
    }
    return tSrvDebuggerCmd::CompileProgram(program, text, line, column, message);
  }
};
