// Loops, conditionals, the simple CASE and the jump statements.
#pragma once

#include "vm/statlist.h"
#include "vm/vmdiag.h"

// Placeholder: the statement nodes of the statement subsystem replace these classes; here they carry the fields their records need.

// FOR: initial assignment, limit, step (a numeric constant 1.0 when the
// source gives none) and body; each owned, each may be missing.
class tForStmt : public tInstrVar {
 public:
  VM_CLASS_ALLOC("blocks")
  using tInstrVar::tInstrVar;
  ~tForStmt() override;
  int eType() override { return 10; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* init = nullptr;
  tInstrVar* limit = nullptr;
  tInstrVar* step = nullptr;
  tInstrVar* body = nullptr;
};

// WHILE: the loop body is the list itself; the controlling expression is owned.
class tWhileStmt : public tStatList {
 public:
  using tStatList::tStatList;
  ~tWhileStmt() override;
  int eType() override { return 11; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* condition = nullptr;
};

// The conditionals: condition, then part and else part (owned, each may be missing).
class tBaseIf : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  ~tBaseIf() override;
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* condition = nullptr;
  tInstrVar* thenPart = nullptr;
  tInstrVar* elsePart = nullptr;
};

class tIfStmt : public tBaseIf {
 public:
  using tBaseIf::tBaseIf;
  int eType() override { return 12; }
};

class tElseIfStmt : public tBaseIf {
 public:
  using tBaseIf::tBaseIf;
  int eType() override { return 13; }
};

class tIIfStmt : public tBaseIf {
 public:
  using tBaseIf::tBaseIf;
  int eType() override { return 14; }
};

class tCaseStmt : public tBaseIf {
 public:
  using tBaseIf::tBaseIf;
  int eType() override { return 15; }
};

// The simple CASE: a selector, the case values, and one body per value plus
// an optional last body taken when no value matches.
class tCaseSimple : public tInstrVar {
 public:
  VM_CLASS_ALLOC("blocks")
  using tInstrVar::tInstrVar;
  ~tCaseSimple() override;
  int eType() override { return 105; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* selector = nullptr;
  tAutoArray<tInstrVar> values;
  tAutoArray<tInstrVar> bodies;
};

// RETURN and the jumps that share its record: an optional value.
class tReturn : public tInstrVar {
 public:
  VM_CLASS_ALLOC("blocks")
  using tInstrVar::tInstrVar;
  ~tReturn() override;
  int eType() override { return 72; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tInstrVar* value = nullptr;
};

class tExit : public tReturn {
 public:
  VM_CLASS_ALLOC("blocks")
  using tReturn::tReturn;
  int eType() override { return 74; }
};

class tLoop : public tReturn {
 public:
  VM_CLASS_ALLOC("blocks")
  using tReturn::tReturn;
  int eType() override { return 75; }
};

// FOR EACH over a cursor: a WHILE with its own code.
class tForeachStmt : public tWhileStmt {
 public:
  using tWhileStmt::tWhileStmt;
  int eType() override { return 1073; }
};

// LOOP and EXIT inside FOR EACH.
class tLoopForeach : public tReturn {
 public:
  VM_CLASS_ALLOC("blocks")
  using tReturn::tReturn;
  int eType() override { return 1072; }
};

class tExitForeach : public tReturn {
 public:
  VM_CLASS_ALLOC("blocks")
  using tReturn::tReturn;
  int eType() override { return 1075; }
};

// Placeholder: the GOTO and label statements of the statement subsystem replace these; a label's value is its upper-case name.
class tLabelNorelStmt : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  using tInstrVar::operator=;
  int eType() override { return 107; }
};

class tGotoNorelStmt : public tLabelNorelStmt {
 public:
  using tLabelNorelStmt::tLabelNorelStmt;
  using tInstrVar::operator=;
  int eType() override { return 108; }
};
