// How a running statement node tells its parent where control goes next,
// and the helpers every statement node shares: the debugger consultation,
// the logical reading of a condition, the run guard and the run-time error
// a statement raises.
#pragma once

#include "vm/values/instrvar.h"

class tDebugger;
class tLocalEnv;
class tPublicEnv;

enum eRunCode : int {
  rcNone = 0,
  rcReturn = 1,
  rcLoop = 2,
  rcExit = 8,
  rcGoto = 64,
  rcLoopForeach = 512,
  rcExitForeach = 1024,
  rcTryError = 4096,
};

// The node-flag bit that stops ForceSourceLine from recursing into itself.
inline constexpr unsigned char kBusyMark = 0x80;

// With a debugger: under its lock, the frame's application and the node
// become the current position and the debugger decides (getAction); the
// lock is let go also when getAction throws. Without one nothing happens.
void StatementHook(tDebugger* debugger, tLocalEnv* frame, tInstrVar* node);

// The truth of a logical or numeric value: properties and references are
// followed; a number counts by the lowest byte of its 32-bit integer part
// (1 and -1 true; 0.5 and 256 false). Other letters read false.
bool LogicalReading(tInstrVar& value);

// True when the frame's application is inside a TRY block (a run-time
// error the error raising handed back then ends the node with 4096).
bool InsideTry(tLocalEnv* frame);

// Raises the translated "type mismatch" (severity 2, code 33) on the line;
// true when the node is to return 4096 (the call came back inside TRY).
bool RaiseTypeMismatch(tLocalEnv* frame, int line);

// The outcome of a guarded run: the code of the work, or, when the guard
// caught and reported an exception, `caught` set and the code the node is
// to return when it stops (4096 inside TRY after an assertion, else 0).
struct tGuardResult {
  int code = 0;
  bool caught = false;
};

// Runs work() under the node run guard: an assertion becomes the run-time
// error 56 with the guarded line; a connection error is reported to the
// application (kind 16, or an application that hides sync errors, let it
// pass). Every other exception passes untouched.
template <class Work>
tGuardResult RunGuarded(tLocalEnv* frame, int line, Work&& work);

// The reports of the guard (the exception object is deleted).
tGuardResult ReportAssertion(tLocalEnv* frame, int line, class tAssertException* e);
tGuardResult ReportConnError(tLocalEnv* frame, int line, class tConnnErrorException* e);

// The application's error report (tPublicEnv::showException): above severity
// 0 it ends the application with a tQuitException*. Without an application
// the message is only logged.
void ShowException(tPublicEnv* app, const char* message, int level, int line, unsigned char flag);

#include "lib_base/assertexp.h"
#include "vm/env/connerror.h"

template <class Work>
tGuardResult RunGuarded(tLocalEnv* frame, int line, Work&& work) {
  try {
    tGuardResult result;
    result.code = work();
    return result;
  } catch (tAssertException* e) {
    return ReportAssertion(frame, line, e);
  } catch (tConnnErrorException* e) {
    return ReportConnError(frame, line, e);
  }
}
