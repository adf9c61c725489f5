// Assignment nodes.
#pragma once

#include "vm/statlist.h"
#include "vm/vmdiag.h"

// Placeholder: the assignment nodes of the statement subsystem replace these classes; here they carry the fields their records need.

// An assignment: its target node names the objects it stores; the value is
// missing when the has-value byte is clear. Both owned.
class tAssignBase : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  tAssignBase() = default;
  explicit tAssignBase(tInstrVar* target_) : target(target_) {}
  ~tAssignBase() override;
  int eType() override { return 35; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* target = nullptr;
  unsigned char hasValue = 0;
  tInstrVar* value = nullptr;
};

class tAssign : public tAssignBase {
 public:
  using tAssignBase::tAssignBase;
  int eType() override { return 36; }
};

class tAssignSum : public tAssignBase {
 public:
  using tAssignBase::tAssignBase;
  int eType() override { return 38; }
};

class tAssignSub : public tAssignBase {
 public:
  using tAssignBase::tAssignBase;
  int eType() override { return 39; }
};

class tAssignMul : public tAssignBase {
 public:
  using tAssignBase::tAssignBase;
  int eType() override { return 40; }
};

class tAssignDiv : public tAssignBase {
 public:
  using tAssignBase::tAssignBase;
  int eType() override { return 41; }
};

// A list assignment: the targets are the list itself; the value is owned.
class tAssignList : public tStatList {
 public:
  VM_CLASS_ALLOC("assign")
  using tStatList::tStatList;
  ~tAssignList() override;
  int eType() override { return 37; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* value = nullptr;
};
