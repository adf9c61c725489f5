// BEGIN SEQUENCE with RECOVER, and TRY with CATCH and FINALLY.
#pragma once

#include "vm/statlist.h"
#include "vm/vmdiag.h"

// Placeholder: the sequence and exception nodes of the statement subsystem replace these classes; here they carry the fields their records need.

// RECOVER: the name of the variable that receives the error (interned, may
// be none) and the recover statements (owned).
class tRecover : public tInstrVar {
 public:
  VM_CLASS_ALLOC("begseq")
  using tInstrVar::tInstrVar;
  ~tRecover() override;
  int eType() override { return 79; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  const char* varName = nullptr;
  tInstrVar* statements = nullptr;
};

// BEGIN SEQUENCE: the guarded statements are the list itself.
class tBeginSequence : public tStatList {
 public:
  using tStatList::tStatList;
  ~tBeginSequence() override;
  int eType() override { return 78; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tRecover* recover = nullptr;  // owned, may be missing
};

// CATCH: the variable node is kept only until the node is loaded, which
// turns it into the interned, upper-cased variable name.
class tCatch : public tInstrVar {
 public:
  VM_CLASS_ALLOC("begseq")
  using tInstrVar::tInstrVar;
  ~tCatch() override;
  int eType() override { return 102; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* variable = nullptr;
  const char* varName = nullptr;
  tInstrVar* body = nullptr;
};

// TRY: the guarded statements are the list itself.
class tTryCatch : public tStatList {
 public:
  VM_CLASS_ALLOC("begseq")
  using tStatList::tStatList;
  ~tTryCatch() override;
  int eType() override { return 101; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tCatch* catchPart = nullptr;     // owned, may be missing
  tInstrVar* finalPart = nullptr;  // owned, may be missing
};
