// The node factory: values, statement lists and the shared logical
// constants for code that does not know the node constructors.
#pragma once

#include "vm/instrvar.h"
#include "vm/vmdiag.h"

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

};
