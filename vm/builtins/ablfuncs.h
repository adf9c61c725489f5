// What the ABL dialect needs of the engine beyond ordinary nodes and its
// "abl" library: the MEMPTR byte buffer class, three built-ins (HaltAbl,
// AblRecoverableException, AblAvailable) and the NO-ERROR statement, which
// runs one statement with run-time errors diverted to the library's
// error-status bookkeeping.
#pragma once

#include "vm/objects/classinst.h"
#include "vm/nodes/function.h"
#include "vm/values/instrvar.h"
#include "vm/values/vmdiag.h"

class TMemoryStream;

// A MEMPTR object: a growable byte buffer addressed by 1-based positions.
// The buffer's byte order (little-endian unless swapped) applies to the
// multi-byte reads and writes.
class tMemPtrClass : public tClassInstance {
 public:
  VM_CLASS_ALLOC("ablfuncs")
  explicit tMemPtrClass(tLocalEnv* frame);
  ~tMemPtrClass() override;

  TMemoryStream* memBuffer;  // owned
  int memSize = 0;           // the size last set by Set_Size
};

// The MEMPTR class: no properties; methods by number.
class tMemPtrInt : public tClassInterface {
 public:
  enum eMethod {
    mNew = 0,
    mSetSize,
    mPutString,
    mToString,
    mGetString,
    mGetSize,
    mPutInt64,
    mGetInt64,
    mPutByte,
    mGetByte,
    mPutShort,
    mGetShort,
    mGetBytes,
    mSetByteOrder,
    mGetByteOrder,
  };

  tMemPtrInt();
  void SetProperty(tClassInstance*, int, tInstrVar*) override {}
  void GetProperty(tClassInstance*, int, tInstrVar*) override {}
  void GetValueType(tClassInstance*, int, char&) override {}
  // Positions below 1, and reads past the data, touch nothing: writes do
  // nothing and reads give 0 (the empty text for Get_String). A method
  // whose first argument has the wrong type does nothing (Set_Size still
  // records the number); one whose position is missing does nothing.
  void MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* arguments,
                  tInstrVar* result) override;
};

// The ABL built-ins: a name, a signature and the routine that runs a call.
class tAblBuiltin : public tFunction {
 public:
  using Routine = void (*)(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result);
  tAblBuiltin(const char* name_, const char* signature, int id, Routine routine_)
      : tFunction(signature, id), label(name_), routine(routine_) {}
  const char* name() override { return label; }
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override {
    routine(app, frame, args, result);
  }

 private:
  const char* label;
  Routine routine;
};

// HaltAbl([message]): ends the running program with the engine's assertion,
// the message or "halt abl".
class tHaltAbl : public tAblBuiltin {
 public:
  explicit tHaltAbl(int id) : tAblBuiltin("HaltAbl", "CONO", id, staticExecute) {}
  static void staticExecute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result);
};

// AblRecoverableException([message], [number]): the run-time error 10000 +
// number, severity 2, on the running call's source line.
class tAblRecoverableException : public tAblBuiltin {
 public:
  explicit tAblRecoverableException(int id) : tAblBuiltin("AblRecoverableException", "CONO", id, staticExecute) {}
  static void staticExecute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result);
};

// AblAvailable(buffers...): whether the last statement found a row, asked
// after touching the "AVAILABLE" member of each JSON buffer given; false
// without one.
class tAblAvailable : public tAblBuiltin {
 public:
  explicit tAblAvailable(int id);
  static void staticExecute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result);
};

// Registers the three built-ins with ids base + 199 to base + 201 (the
// miscellaneous family calls it).
void glbAddAblFunctions(int base);

// NO-ERROR: runs its statement with the application's no-error mode on,
// after the ABL library cleared its error status. The mode ends with the
// statement, however the statement ends.
class tNoErrorStmt : public tInstrVar {
 public:
  VM_CLASS_ALLOC("ablfuncs")
  using tInstrVar::tInstrVar;
  ~tNoErrorStmt() override;
  int eType() override { return 122; }
  // Takes the statement (owned from then on).
  void setBlock(tInstrVar* statement) { guarded = statement; }
  int run(tLocalEnv* env, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  void reset() override {}
  void newValue() override {}
  void deleteValue() override {}
  // The statement has no text form.
  bool transNorel(tLocalEnv*, tSrcFile&) override { return false; }
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  tInstrVar* guarded = nullptr;  // owned, may be missing

  // What the statement runs first so that the library clears its status.
  static constexpr const char* kClearStatus = "{ || abl.ClearErrorStatus() }";
};
