// The debugger a running tree consults: every reporting node hands itself to
// a non-null debugger before it does its own work. The base holds what every
// debugger shares: the breakpoint lists, the application and node consulted
// last, the stepping state of the subclasses, the lock, and the evaluation of
// a text in the paused frame.
#pragma once

#include <chrono>
#include <cstdint>

#include "lib_base/list.h"
#include "lib_base/locks.h"
#include "lib_base/stringz.h"
#include "vm/env/env.h"
#include "vm/nodes/statlist.h"

class tBeginSequence;
class tFCSList;
class tInstrVar;
class tThreadBase;

// What the controlling client asked the debugger to do next.
enum eDebugAction : int32_t { daStop = 2, daStepOver = 3, daRun = 4, daStepOut = 6 };

// Start time, last reading and the seconds between them.
struct tDebugStopwatch {
  tDebugStopwatch() : started(std::chrono::steady_clock::now()), lastRead(started) {}
  // Takes a reading: the seconds since the start, kept in `elapsed`.
  double Read() {
    lastRead = std::chrono::steady_clock::now();
    elapsed = std::chrono::duration<double>(lastRead - started).count();
    return elapsed;
  }
  void Restart() { lastRead = started = std::chrono::steady_clock::now(); }
  std::chrono::steady_clock::time_point started;
  std::chrono::steady_clock::time_point lastRead;
  double elapsed = 0;
};

// One breakpoint: a source line, or (without source) a watch expression. A
// condition that does not compile leaves `conditionCode` empty, silently.
class tBreakPoint {
 public:
  // A frame is needed to compile the condition; a record made without one
  // compiles it on its first run.
  tBreakPoint(const char* source, unsigned line, const char* condition, tLocalEnv* frame);
  tBreakPoint(const tBreakPoint&) = delete;
  tBreakPoint& operator=(const tBreakPoint&) = delete;
  // Runs the condition in the frame with no debugger; the caller tests the
  // value for a true logical.
  tInstrVar* run(tLocalEnv* frame);

  unsigned line;
  tString source;
  tString condition;
  tStatList conditionCode;

 private:
  void Compile(tLocalEnv* frame);
  bool compiled = false;  // a compilation was attempted
};

// The owning list of breakpoints, sorted by source name (case-insensitive),
// then line as an unsigned number; it keeps the key of its last search.
class tBrkPointList : public tAutoSortArray<tBreakPoint> {
 public:
  // Appends and re-sorts the whole list. Duplicates are kept.
  void Append(tBreakPoint* record);
  // True with `index` at a match; false with `index` at the insertion point
  // (not written for an empty list).
  bool Find(const char* source, unsigned line, int& index);
  bool Remove(const char* source, unsigned line);
  // The first record whose condition equals `condition`, ignoring case.
  bool Remove(const char* condition);

  static int Compare(void* a, void* b, void* context);
  int CompareBrk(const tBreakPoint* record) const;

  tString keySource;
  unsigned keyLine = 0;

 private:
  void TakeOut(int index);
};

class tDebugger {
 public:
  tDebugger() = default;
  // Clears the process-wide main debugger when it is this one.
  virtual ~tDebugger();
  tDebugger(const tDebugger&) = delete;
  tDebugger& operator=(const tDebugger&) = delete;

  // 0 the server's interactive debugger, 1 the coverage collector.
  virtual int dbgType() = 0;
  virtual void MoveProfileInfo(tFCSList& calls) = 0;
  virtual void viewLocals() = 0;
  virtual void viewPrivates() = 0;
  virtual void viewPublic() = 0;
  virtual void viewStatck() = 0;
  virtual void viewVar(const char* name) = 0;
  virtual void stepInto() = 0;
  virtual void stepOver() = 0;
  virtual void run() = 0;
  virtual void tron() {}
  virtual void troff() {}
  virtual void runTo(const char* source, int line) = 0;
  // With a source: a line breakpoint; without, a condition makes a watch
  // breakpoint; neither adds nothing.
  virtual void addBreakPoint(const char* source, unsigned line, const char* condition);
  virtual void removeBreakPoint(const char* source, unsigned line, const char* condition);
  // Compiles `text` and runs it in `frame` with no debugger; the value is
  // left in `result`. A run-time error while it runs ends the evaluation
  // normally and never reaches the application's error handling.
  virtual void eval(const char* text, tBeginSequence& result, tLocalEnv* frame);
  // The consultation hook; called with `lock` held. The node ignores the
  // answer.
  virtual int getAction() { return 0; }
  virtual int setAction(eDebugAction next);
  virtual void CompileError(const char* source, const char* message, int line) = 0;
  virtual void RecoverableException(int severity, double genCode, const char* description, double line) = 0;
  virtual void UnRecoverableException(int severity, double genCode, const char* description, double line) = 0;
  virtual void BeginDebug(tThreadBase*) {}
  virtual void EndDebug(tThreadBase*) {}

  // The application's entry for a run-time error: under the lock it records
  // the application, then the subclass reports.
  void RecoverableException(tPublicEnv* app, int severity, double genCode, const char* description, double line);

  tBrkPointList lineBreakPoints;
  tBrkPointList exprBreakPoints;
  eDebugAction action = daStop;
  int32_t stepDepth = 0;
  int32_t stepLine = 0;
  int32_t currentLine = 0;
  tString currentSource;
  bool profiling = false;
  tDebugStopwatch stepTimer;
  tDebugStopwatch idleTimer;
  tPublicEnv* publicEnv = nullptr;  // the application whose node consulted last
  tInstrVar* currentNode = nullptr;  // the node that consulted last
  // Set (under the lock) while eval runs: errors then stay away from the
  // debugger and member access skips the PRIVATE and PROTECTED checks.
  bool evaluating = false;
  bool active = true;
  tCriticalSection lock;  // recursive; held across getAction and eval
};

// The debugger newly started jobs share: the coverage collector or a
// debugger attached to all threads; none by default.
extern tDebugger* VEKMainDebugger;

// The consultation of a reporting node: with a debugger, under its lock,
// record the frame's application and the node, then ask getAction (the
// answer is not the node's business). A debugger that waits inside
// getAction holds back every other thread consulting it.
inline void DebuggerStep(tDebugger* debugger, tLocalEnv* frame, tInstrVar* node) {
  if (!debugger) return;
  tCSLocker hold(debugger->lock);
  debugger->publicEnv = frame ? frame->app : nullptr;
  debugger->currentNode = node;
  debugger->getAction();
}

// A thread's whole run under one debugger (which may be none).
class tAutoUseDebugger {
 public:
  tAutoUseDebugger(tDebugger* debugger_, tThreadBase* thread_) : debugger(debugger_), thread(thread_) {
    if (debugger) debugger->BeginDebug(thread);
  }
  ~tAutoUseDebugger() {
    if (debugger) debugger->EndDebug(thread);
  }
  tAutoUseDebugger(const tAutoUseDebugger&) = delete;
  tAutoUseDebugger& operator=(const tAutoUseDebugger&) = delete;

 private:
  tDebugger* debugger;
  tThreadBase* thread;
};
