// What the value model uses of the execution environments: frames, the
// running application, its settings and its run-time errors.
#pragma once

#include "lib_base/stringz.h"
#include "lib_base/symtab.h"

class tHashMapManager;
class tInstrVar;
class tPublicEnv;
class tVariableList;

// Placeholder: the execution environments (tLocalEnv, tPublicEnv and their globals) replace this file.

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

  tPublicEnv* app;
  unsigned char kind;

 private:
  tVariableList* vars = nullptr;
};

// Settings of one application.
class tPublicGlobals {
 public:
  // Objects assigned through assignment nodes are named after their target.
  unsigned char isAssignVariableName() const { return assignVariableName; }
  unsigned char getGlobalExact() const { return globalExact; }

  unsigned char assignVariableName = 0;
  unsigned char globalExact = 0;
};

// A recoverable run-time error of the language, thrown by pointer; the
// catcher deletes it.
class tRtException {
 public:
  tRtException(int kind, double code, const char* message);
  virtual ~tRtException() = default;
  tRtException(const tRtException&) = delete;
  tRtException& operator=(const tRtException&) = delete;

  int kind;
  double code;
  tString message;
};

// One running application.
class tPublicEnv {
 public:
  tPublicEnv();
  // Deletes the JSON objects still listed for this application.
  ~tPublicEnv();
  tPublicEnv(const tPublicEnv&) = delete;
  tPublicEnv& operator=(const tPublicEnv&) = delete;

  // Raises a recoverable run-time error: throws tRtException*.
  [[noreturn]] void RecoverableException(int kind, double code, const char* message, double = 0,
                                         const char* = nullptr, const char* = nullptr, const char* = nullptr,
                                         double = 0, double = 0);
  // The display text of a value.
  static void cValToChar(tInstrVar& value, tString& out, tPublicEnv* app);
  bool IsDeleting() const { return deleting != 0; }
  // The list of live JSON objects, made on the first one.
  tHashMapManager* HashMapManager();
  tHashMapManager* HashMapManagerIfAny() const { return hashMapManager; }

  tSymTab symTab;
  tLocalEnv baseFrame;
  tPublicGlobals globals;
  unsigned char cursorMode = 0;  // relational comparisons ignore case
  unsigned char deleting = 0;

 private:
  tHashMapManager* hashMapManager = nullptr;
};

// The display text of any value (frame may be none).
tString convStr(tLocalEnv* frame, tInstrVar& value);

// The process-wide symbol table.
tSymTab& GlobalSymTab();
