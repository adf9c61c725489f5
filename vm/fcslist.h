// The profiler's record of the user-function calls an application made.
#pragma once

#include <vector>

#include "lib_base/stringz.h"

// Placeholder: the profiler's call accumulation replaces this class; here each call is kept as it was reported.
class tFCSList {
 public:
  struct tCall {
    tString program, name, from;
    int line = 0;
    double seconds = 0;
    long memoryDelta = 0;
  };
  void FunctionCall(const char* program, const char* name, int line, double seconds, const char* from, int,
                    long memoryDelta) {
    tCall call;
    call.program = program ? program : "";
    call.name = name ? name : "";
    call.from = from ? from : "";
    call.line = line;
    call.seconds = seconds;
    call.memoryDelta = memoryDelta;
    calls.push_back(call);
  }
  std::vector<tCall> calls;
};
