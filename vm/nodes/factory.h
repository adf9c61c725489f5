// The node factory: values, statement lists and the shared logical
// constants for code that does not know the node constructors.
#pragma once

#include "lib_base/stringz.h"
#include "vm/nodes/ifuncall.h"
#include "vm/values/instrvar.h"
#include "vm/values/vmdiag.h"

class tCodeBlock;
class tFunctionCallArr;
class tSetKeyItem;
class tLocalEnv;
class tMacroAbs;
class tNamedVar;
class tProgramAbs;
class tStatList;

// An array value ('A').
class tInstrVarArray : public tInstrVar {
 public:
  VM_CLASS_ALLOC("factory")
  tInstrVarArray() { ValueType('A'); }
};

// Placeholder: the 4GL runtime kernel's call node replaces this class.
// A call of a compiled user function made for the 4GL side: the source
// file it names and the program found for it (none until bound).
class t4GLInterFunctionCall : public tInterFunctionCall {
 public:
  t4GLInterFunctionCall(unsigned line, tFunctionCallArr* calls) : tInterFunctionCall(line, calls) {}
  int eType() override { return 2130; }
  void SetFileName(const char* name) { fileName = name ? name : ""; }

  tString fileName;
  tProgramAbs* program = nullptr;  // not owned
};

class tNorelFactory {
 public:
  // The process-wide true and false values, made once on first request
  // (under the factory's lock) and never freed.
  static tInstrVar* getInstrVarTrue();
  static tInstrVar* getInstrVarFalse();
  // New values; the flag has no effect on them.
  static tInstrVar* getInstrVar(unsigned char) { return new tInstrVar(); }
  // A copy of the source: same line, copied content, no change listener.
  static tInstrVar* getInstrVar(tInstrVar& source, unsigned char);
  static tInstrVar* getInstrVar(unsigned line, unsigned char) { return new tInstrVar(line); }
  static tStatList* getStatList();
  // `count` empty values, the storage sized for them at once.
  static tStatList* getStatList(int count);
  static tStatList* getStatList(unsigned line);
  static tInstrVarCodeBlock* getInstrVarCodeBlock() { return new tInstrVarCodeBlock(); }
  static tInstrVarArray* getInstrVarArray() { return new tInstrVarArray(); }
  static tMacroAbs* getMacroAbs();
  static tNamedVar* getNamedVar(int hash, const char* name, tLocalEnv* frame, unsigned char flag);
  static tProgramAbs* getProgramAbs();
  // A SET KEY binding of the block under the key; the block's defining
  // frame, when it has one, gets a reference so that it outlives the binding.
  static tSetKeyItem* getSetKeyItem(short key, tCodeBlock* block, tString cargo);
  // A call node for the 4GL side entered in the call table, with an empty
  // source-file name and no program bound.
  static t4GLInterFunctionCall* get4GLInterFunctionCall(unsigned line, tFunctionCallArr* calls);
};
