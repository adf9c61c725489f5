// A call frame of the execution environments.
#pragma once

#include "lib_base/list.h"

class tFunction;
class tInstrVar;
class tPublicEnv;
class tVariableList;

// Placeholder: the frames of the execution environments replace this class.
// A call frame. Kind 4 marks work-area frames.
class tLocalEnv {
 public:
  explicit tLocalEnv(tPublicEnv* app = nullptr, unsigned char kind = 0);
  ~tLocalEnv();
  tLocalEnv(const tLocalEnv&) = delete;
  tLocalEnv& operator=(const tLocalEnv&) = delete;

  // The frame's variables, made on first use.
  tVariableList& Vars();
  // freeVar on each variable of the frame's list.
  void freeVars();

  // Registers a function in the frame (not owned). A function of the same
  // name (case ignored) and type already registered: logs
  // "\nFunction %s duplicated.\n" and returns null without registering.
  tFunction* func(tFunction* function, int scope);
  // The first function registered under the name (case ignored), or none.
  tFunction* func(const char* name, int scope, unsigned char, unsigned char);
  // Forgets a registered function (its owner is going away).
  void unregister(tFunction* function);

  // Raises a recoverable run-time error through the application and answers
  // the value its error handling produced. A frame without an application
  // throws the error as a bare tRtException*.
  tInstrVar* RecoverableException(int severity, double genCode, const char* description, double line,
                                  const char* subsystem = nullptr, const char* operation = nullptr,
                                  const char* text = nullptr, double subCode = 0, double = 0);

  tPublicEnv* app;
  unsigned char kind;
  // Read by the node reader: keep every node as compiled (the debug server
  // sets it while it compares built objects), and fold no constants.
  unsigned char keepAsCompiled = 0;
  unsigned char noFolding = 0;
  // Set by a printer just before a statement-list child prints itself: the
  // list then joins its elements with ", " (it reads and clears the flag).
  unsigned char exprListFlag = 0;

 private:
  tVariableList* vars = nullptr;
  tArray<tFunction> functions;
};
