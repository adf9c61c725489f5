// What the value model uses of the execution environments: frames, the
// running application, its settings and its run-time errors.
#pragma once

#include <memory>

#include "lib_base/list.h"
#include "lib_base/stringlist.h"
#include "lib_base/stringz.h"
#include "lib_base/symtab.h"
#include "vm/localenv.h"
#include "vm/yaccintf.h"

class tCallFunctionList;
class tClassInterface;
class tDateFrmtLst;
class tDebugger;
class tFunction;
class tFunctionList;
class tHashMapManager;
class tInstrVar;
class tInstrVarCache;
class tInstrVarStream;
class tManagerRpo;
class tProgram;
class tPublicEnv;
class tVariableList;
class tInterFunctionAbs;

// Placeholder: the execution environments (tPublicEnv and its globals) replace this file.

// Settings of one application.
class tPublicGlobals {
 public:
  // Objects assigned through assignment nodes are named after their target.
  unsigned char isAssignVariableName() const { return assignVariableName; }
  unsigned char getGlobalExact() const { return globalExact; }

  // The 4GL decimal separator setting (empty when unset).
  const tString& get4GLDecimalSeparator() const { return decimalSeparator4GL; }

  unsigned char assignVariableName = 0;
  unsigned char globalExact = 0;
  tString decimalSeparator4GL;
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

  // Raises a recoverable run-time error and answers the value the error
  // handling produced. The error is recorded (lastError); while the trap
  // count is above zero an error below severity 3 is thrown to the caller as
  // a tRtException*; inside TRY (depth above zero, protection mode 1), or
  // with the stand-in error block on, the error value is answered; otherwise
  // the run ends: the error is thrown as a tRtException*.
  tInstrVar* RecoverableException(int kind, double code, const char* message, double line = 0,
                                  const char* subsystem = nullptr, const char* operation = nullptr,
                                  const char* = nullptr, double = 0, double = 0);
  // The last error raised, for the error bookkeeping.
  struct tErrorRecord {
    int severity = 0;
    double genCode = 0;
    tString description;
    double line = 0;
    tString operation;
  };
  // A node that raised an error inside TRY answers 4096.
  bool InsideTry() const { return tryDepth > 0 && protectionMode == 1; }
  int& getCountRtError() { return countRtError; }

  // ---- Running calls --------------------------------------------------------
  bool getLogProfile() const { return logProfile != 0; }
  // Counts an executed instruction.
  void CheckInstrCall(unsigned char) { ++instructions; }
  tFunction* getRunningFnCall(unsigned& runningLine) const {
    runningLine = runningFnLine;
    return runningFn;
  }
  void setRunningFnCall(tFunction* function, unsigned runningLine) {
    runningFn = function;
    runningFnLine = runningLine;
  }
  // Profiler record of one built-in call.
  void InternalFunctionCall(double milliseconds, const char* name, int line, long memoryDelta);
  // The constant-exchange value (NIL until set).
  tInstrVar& getXCghConstArray();
  void setXCghConstArray(tInstrVar& value);
  // The code (16 to 20) of the database the 4GL SQL is connected to, else 0.
  int get4GLDBLanguage() const { return dbLanguage4GL; }
  // The date picture's token list ("mm/dd/yy" until set).
  tDateFrmtLst& getDateFrmLst();
  // The function whose source is being regenerated.
  tInterFunctionAbs* printingFunction = nullptr;
  // The display text of a value.
  static void cValToChar(tInstrVar& value, tString& out, tPublicEnv* app);
  bool IsDeleting() const { return deleting != 0; }
  // The list of live JSON objects, made on the first one.
  tHashMapManager* HashMapManager();
  tHashMapManager* HashMapManagerIfAny() const { return hashMapManager; }

  // ---- Loading programs -----------------------------------------------------
  // The environment's own object stream, bound to it.
  tInstrVarStream& getInstrVarStream();
  // Shared values of the loaded programs' constants and identifiers.
  tInstrVarCache& ValueCache();
  // Reads a stored program through the environment's stream; the result is
  // the caller's. Refuses while the environment is being destroyed ("Cannot
  // load program <name> on PublicEnv destructor.") and a root that is not a
  // program ("Invalid RPO/BIN. Please update RPO and BIN files."); false
  // (null) when the repository does not have the object.
  tProgram* loadProgram(const char* name);
  const char* EnvServer() const { return serverName.Str(); }
  // The pooled constants (may be none).
  tAutoArray<tInstrVar>* GetConstList() { return constList; }
  // The loaded programs, the classes they registered (neither owned) and the
  // source names of the programs with INIT and EXIT functions.
  tArray<tProgram>& getProgramList() { return programs; }
  tArray<tClassInterface>& ClassList() { return classes; }
  tConstStrList& getInitProgs() { return initProgs; }
  tConstStrList& getExitProgs() { return exitProgs; }

  // ---- Compiling --------------------------------------------------------------
  // The environment's parser object, made on first use through the parser's
  // registered factory (none while no parser is linked in).
  tYaccClassAbs* getYaccClass();
  // Function definitions compiled in this environment, one per heading.
  int& getCountCompiledDefs() { return compiledDefs; }
  // The errors the type checker collected during the last compile, and
  // whether it collected any.
  tString compileErrorText;
  unsigned char errorsCollected = 0;
  // Called functions recorded by loads while dependency collection is on.
  tCallFunctionList& CallFunctionList();
  tCallFunctionList* CallFunctionListIfAny() const { return callFunctions; }

  tSymTab symTab;
  tLocalEnv baseFrame;
  tPublicGlobals globals;
  unsigned char cursorMode = 0;  // relational comparisons ignore case
  unsigned char deleting = 0;
  unsigned char auxiliary = 0;  // the environment of the auxiliary repository
  tString serverName;
  tManagerRpo* rpoManager = nullptr;  // owned; made on first repository use
  tAutoArray<tInstrVar>* constList = nullptr;  // owned
  // Dependency collection: while on, loads list the functions that programs
  // call and the classes they create.
  unsigned char collectDeps = 0;
  tStringList depCalledFunctions;
  tStringList depCreatedClasses;
  // Raised while a node runs for load-time evaluation.
  int runNesting = 0;
  // Run-time errors.
  int tryDepth = 0;
  unsigned char protectionMode = 0;  // 1 inside TRY, 2 inside BEGIN SEQUENCE
  int countRtError = 0;
  unsigned char errorBlock = 0;  // stand-in error block: errors answer errorValue
  tErrorRecord lastError;
  int errorCount = 0;
  tInstrVar* errorValue = nullptr;  // owned
  // Running calls and the profiler.
  unsigned char logProfile = 0;
  unsigned long instructions = 0;
  tFunction* runningFn = nullptr;
  unsigned runningFnLine = 0;
  int profiledCalls = 0;
  int dbLanguage4GL = 0;

 private:
  tHashMapManager* hashMapManager = nullptr;
  tInstrVarStream* stream = nullptr;
  tInstrVarCache* valueCache = nullptr;
  tCallFunctionList* callFunctions = nullptr;
  tInstrVar* xchgConst = nullptr;  // owned
  tDateFrmtLst* dateFormat = nullptr;  // owned
  tArray<tProgram> programs;
  tArray<tClassInterface> classes;
  tConstStrList initProgs;
  tConstStrList exitProgs;
  tYaccClassAbs* yaccClass = nullptr;  // owned
  int compiledDefs = 0;

 public:
  // frames:
  // The parked frames of the application, made on first use.
  tLocalEnvManager* LocalEnvManager();
  tLocalEnvManager* LocalEnvManagerIfAny() const { return frameManager.get(); }
  // Significant length of variable names.
  int& getVarNameLen() { return varNameLen; }
  tInstrVar* UnRecoverableException(int kind, double code, const char* message, double line = 0,
                                    const char* subsystem = nullptr, const char* operation = nullptr,
                                    const char* = nullptr, double = 0, double = 0);
  tDebugger* Debugger() const { return debugger; }
  tDebugger* Debugger(tDebugger* d) { return debugger = d; }
  std::unique_ptr<tLocalEnvManager> frameManager;
  int varNameLen = 10;
  unsigned long statementCount = 0;  // statements run by statement lists
  tString pendingGoto;               // the label a 4GL GOTO left for the lists
  tDebugger* debugger = nullptr;
};

// tLocalEnv::RecoverableException for a frame that may be none (then the
// error is thrown as a bare tRtException*).
tInstrVar* RaiseRecoverable(tLocalEnv* frame, int severity, double genCode, const char* description, double line,
                            const char* operation = nullptr);

// Raises a run-time error (type mismatch) in the frame's application, or as
// a bare tRtException* without one.
[[noreturn]] void RaiseRunError(tLocalEnv* frame, const char* message);

// The process-wide symbol table.
tSymTab& GlobalSymTab();
