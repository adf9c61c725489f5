// The application's call stack: one frame per running call of user code,
// and the texts that describe a frame in reports and traces.
#pragma once

#include <vector>

#include "lib_base/stringz.h"

class tClassInstance;
class tFunction;
class tLocalEnv;
class tProgram;
class tStatList;

// One running call. It owns nothing.
struct tStackNode {
  tFunction* function = nullptr;
  tLocalEnv* local = nullptr;         // the callee's local frame
  tLocalEnv* privateFrame = nullptr;  // the callee's private-variable frame
  tStatList* args = nullptr;          // the call node's argument list
  int argCount = 0;                   // as the caller bound them; stored only
  tClassInstance* object = nullptr;   // the object of a method call
  int line = 0;                       // the source line of the call

  // Fills the frame (all null clears it): the function held until now has
  // one stack reference fewer, the new one one more.
  void setFunct(tClassInstance* object, tFunction* function, int line, tStatList* args, int argCount,
                tLocalEnv* local, tLocalEnv* privateFrame);
  // The source name of the frame's user-function program; the assertion
  // "Cannot get SourceName from Node" for anything else.
  tString getSourceFilename();
  // The line held in the user-function node's header; 0 without a function.
  int getSourceLine();
  // Appends the description of the frame's function: the prefix, the text
  // for the function's kind, " line : <line>" (with a prefix and a line),
  // then "\n". `sourceName`, when given and not empty, stands for the source.
  void getDescr(const char* prefix, tString& out, int line, tString* sourceName);
  // Appends the short caller description the profiler records.
  void getFrom(tString& out);
  // Appends one "  Param k: NAME(T) : value" line per parameter bound in
  // the frame (user functions, methods and code blocks only).
  void getParms(tString& out);
};

class tCallStack {
 public:
  // The frame limit: depth index 0 to 256, so 257 frames.
  static constexpr int kMaxDepth = 256;

  // Adds a frame. A null function is the assertion "trying to push a null
  // function"; a push while 257 frames are in use is the assertion "stack
  // push overflow"; either leaves the stack as it was.
  void push(tClassInstance* object, tFunction* function, int line, tStatList* args, int argCount, tLocalEnv* local,
            tLocalEnv* privateFrame);
  // Removes the innermost frame, which must be that function's for that
  // line, else the assertion "invalid function on Pop" and nothing changes.
  void pop(tFunction* function, int line);
  // Frames in use (the depth index plus one).
  int Count() const { return depth + 1; }
  int Depth() const { return depth; }
  tStackNode* Innermost() { return depth < 0 ? nullptr : &nodes[static_cast<size_t>(depth)]; }
  tStackNode& operator[](int i) { return nodes[static_cast<size_t>(i)]; }
  // The program of the innermost user-function frame (code blocks and
  // built-ins passed over), or null.
  tProgram* __lastProgram() const { return lastProgram; }

  // The kind of the running plain function, as the call records it.
  int runningFuncKind = 0;
  // Raised while the application processes an error (the calls' own depth
  // limit is then 205 frames instead of 200).
  unsigned char processingError = 0;

 private:
  void FindLastProgram();

  // Every node the stack has ever held: a pop clears the innermost one and
  // a later push refills it.
  std::vector<tStackNode> nodes;
  int depth = -1;
  tProgram* lastProgram = nullptr;
};
