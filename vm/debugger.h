// The debugger a running tree consults: every reporting node hands itself to
// a non-null debugger before it does its own work.
#pragma once

#include "lib_base/locks.h"
#include "vm/env.h"

class tInstrVar;

// Placeholder: the debugger hooks (breakpoints, stepping, evaluation, the server debugger and coverage) replace this class.
class tDebugger {
 public:
  tDebugger() = default;
  virtual ~tDebugger() = default;
  tDebugger(const tDebugger&) = delete;
  tDebugger& operator=(const tDebugger&) = delete;

  // What the controlling client asked for; the base answers 0.
  virtual int getAction() { return 0; }
  // A run-time error handed to the debugger: under its lock it records the
  // application, then its own report runs (the base reports nothing).
  void RecoverableException(tPublicEnv* env, int severity, double genCode, const char* description, double line) {
    tCSLocker hold(lock);
    publicEnv = env;
    RecoverableException(severity, description, genCode, line);
  }
  virtual void RecoverableException(int, const char*, double, double) {}
  virtual void UnRecoverableException(int, const char*, double, double) {}

  tPublicEnv* publicEnv = nullptr;  // the application whose node consulted last
  tInstrVar* currentNode = nullptr;  // the node that consulted last
  tCriticalSection lock;             // recursive; held across getAction
  // Set (under the lock) while the debugger evaluates an expression for the
  // user: member access then skips the PRIVATE and PROTECTED checks.
  unsigned char evaluating = 0;
};

// The consultation of a reporting node: with a debugger, under its lock,
// record the frame's application and the node, then ask getAction (the
// answer is not the node's business).
inline void DebuggerStep(tDebugger* debugger, tLocalEnv* frame, tInstrVar* node) {
  if (!debugger) return;
  debugger->lock.Enter();
  debugger->publicEnv = frame ? frame->app : nullptr;
  debugger->currentNode = node;
  try {
    debugger->getAction();
  } catch (...) {
    debugger->lock.Exit();
    throw;
  }
  debugger->lock.Exit();
}
