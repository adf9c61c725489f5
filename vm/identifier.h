// Constants and identifiers: the leaves of an expression tree that are not
// variables. Their value is the constant itself, or the identifier's name.
#pragma once

#include "vm/instrvar.h"

class tAnnotationRT;

// Placeholder: the constant and identifier nodes of the expression subsystem replace these classes; here they carry the fields their records need.

// A constant: the node's own value (or a shared value it borrows).
class tConst : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  using tInstrVar::operator=;
  int eType() override { return 25; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
};

// The literal NIL.
class tNil : public tConst {
 public:
  using tConst::tConst;
  int eType() override { return 26; }
};

// A reference to a function's pooled constants: it borrows the entry at its
// index of the environment's constant list.
class tConstRef : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  int eType() override { return 121; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  int index = 0;
};

// An identifier: its value is its upper-cased name, a character value.
class tIdentifier : public tInstrVar {
 public:
  using tInstrVar::operator=;
  tIdentifier() = default;
  tIdentifier(unsigned line, const char* name);
  int eType() override { return typeCode; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // The name (the value's text; empty when the value is not a text).
  const char* name() override;

  int typeCode = 27;
};

// An identifier with a declared type letter and a run-time annotation (not
// owned). Its code is written but not read back.
class tIdentifierTyped : public tIdentifier {
 public:
  using tInstrVar::operator=;
  tIdentifierTyped() { typeCode = 116; }
  tIdentifierTyped(unsigned line, const char* name, char typeLetter_);
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  char typeLetter = 'U';
  tAnnotationRT* annotation = nullptr;
};
