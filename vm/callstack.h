// The application's call stack: one record per running user-function call.
#pragma once

#include <vector>

#include "lib_base/stringz.h"

class tClassInstance;
class tFunction;
class tLocalEnv;
class tStatList;

// One running call: the object of a method call (or none), the function,
// the call's line, its arguments and their passed count, and its frames.
struct tStackNode {
  tClassInstance* object;
  tFunction* function;
  int line;
  tStatList* args;
  int argCount;
  tLocalEnv* local;
  tLocalEnv* privateFrame;
};

// Placeholder: the environments' call stack replaces this class; here it keeps what a user-function call pushes, pops and reads.
class tCallStack {
 public:
  // The function counts the record as a stack reference while it is pushed.
  void push(tClassInstance* object, tFunction* function, int line, tStatList* args, int argCount, tLocalEnv* local,
            tLocalEnv* privateFrame);
  // Pops the innermost record; one of another function or line is the
  // assertion "Invalid pop on tCallStack" and nothing is popped.
  void pop(tFunction* function, int line);
  int Count() const { return static_cast<int>(nodes.size()); }
  tStackNode* Innermost() { return nodes.empty() ? nullptr : &nodes.back(); }
  tStackNode& operator[](int i) { return nodes[static_cast<size_t>(i)]; }

  std::vector<tStackNode> nodes;
  // The kind of the running plain function, as the call records it.
  int runningFuncKind = 0;
  // Raised while the application processes an error (the depth limit is then 205).
  unsigned char processingError = 0;
  // The execution-replay text of pushes not yet written, and the written log.
  tString replayPending;
  tString replayLog;
};
