// Array literals and element access.
#pragma once

#include "vm/instrvar.h"
#include "vm/vmdiag.h"

// Placeholder: the array nodes of the statement subsystem replace these classes; here they carry the fields their records need.

// An array literal: the element list (owned, may be missing).
class tCreateArray : public tInstrVar {
 public:
  VM_CLASS_ALLOC("array")
  using tInstrVar::tInstrVar;
  ~tCreateArray() override;
  int eType() override { return 59; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* elements = nullptr;
};

// An element access: the array expression and the subscript list (owned).
class tArrayElement : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  ~tArrayElement() override;
  int eType() override { return 60; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* arrayNode = nullptr;
  tInstrVar* indexList = nullptr;
};

// One subscript node (what the node reader makes of a one-subscript access).
// Owns both nodes. Never stored: its code is reserved.
class tUniArrayElement : public tInstrVar {
 public:
  VM_CLASS_ALLOC("array")
  tUniArrayElement() = default;
  tUniArrayElement(tInstrVar* arrayNode_, tInstrVar* subscript_) : arrayNode(arrayNode_), subscript(subscript_) {}
  ~tUniArrayElement() override;
  int eType() override { return 98; }

  tInstrVar* arrayNode = nullptr;
  tInstrVar* subscript = nullptr;
};

// A constant index. Owns the array node. Never stored: its code is reserved.
class tUniConstArrayElement : public tInstrVar {
 public:
  VM_CLASS_ALLOC("array")
  tUniConstArrayElement() = default;
  tUniConstArrayElement(tInstrVar* arrayNode_, int index_) : arrayNode(arrayNode_), index(index_) {}
  ~tUniConstArrayElement() override;
  int eType() override { return 97; }

  tInstrVar* arrayNode = nullptr;
  int index = 0;
};
