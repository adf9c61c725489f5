// Operator nodes: the binary operators of the tSum family, comparisons,
// unary operators and increments.
#pragma once

#include "vm/instrvar.h"
#include "vm/vmdiag.h"

// Placeholder: the operator nodes of the expression subsystem replace these classes; here they carry the fields their records need, and run numbers and texts only.

// A binary operator: left and right operand (owned, each may be missing)
// and the type code it reports, which one class can vary.
class tSum : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  using tInstrVar::operator=;
  tSum() = default;
  tSum(unsigned line_, tInstrVar* left_, tInstrVar* right_) : tInstrVar(line_), left(left_), right(right_) {}
  ~tSum() override;
  int eType() override { return typeCode; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Numbers for + - * / (and their typed forms), texts for +; any other
  // pair is a run-time error.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // Takes the operand letters known at compile time (U: not known); false
  // for a pair that no operation of this operator takes.
  bool setDatatype(char leftLetter, char rightLetter);

  tInstrVar* left = nullptr;
  tInstrVar* right = nullptr;
  int typeCode = 16;
};

// The operators that share the binary record, by type code.
template <int Code, class Base = tSum>
class tSumCoded : public Base {
 public:
  tSumCoded() { this->typeCode = Code; }
  tSumCoded(unsigned line_, tInstrVar* left_, tInstrVar* right_) : Base(line_, left_, right_) {
    this->typeCode = Code;
  }
};

using tSub = tSumCoded<17>;
using tMult = tSumCoded<18>;
using tDiv = tSumCoded<19>;
using tAnd = tSumCoded<20>;
using tOr = tSumCoded<21>;
using tMod = tSumCoded<22>;
using tPow = tSumCoded<23>;
using tInStr = tSumCoded<24>;
using tLeftShift = tSumCoded<113>;
using tRightShift = tSumCoded<114>;
using tSumChar = tSumCoded<118>;
using tSumDate = tSumCoded<119>;
using tSumDouble = tSumCoded<4004>;
using tSubDouble = tSumCoded<4008, tSub>;
using tMultDouble = tSumCoded<4006, tMult>;
using tDivDouble = tSumCoded<4007, tDiv>;

// A typed sum of numbers; it reports the general code, so it is stored as a
// plain sum.
class tSumNumeric : public tSumCoded<120> {
 public:
  using tSumCoded<120>::tSumCoded;
  int eType() override { return 16; }
};

// A comparison: the operands of tSum and the kind (0 "=", 1 "==", 2 "<",
// 3 "<=", 4 ">", 5 ">=", 6 "<>").
class tCompare : public tSum {
 public:
  using tInstrVar::operator=;
  tCompare() { typeCode = 34; }
  tCompare(unsigned line_, char kind_) : tSum(line_, nullptr, nullptr), kind(kind_) { typeCode = 34; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Numbers and texts compare; any other pair is a run-time error.
  int run(tLocalEnv* frame, tDebugger* debugger) override;

  char kind = 0;
};

// The specialised comparisons the node reader makes; never stored.
template <int Code>
class tCompareCoded : public tCompare {
 public:
  tCompareCoded(unsigned line_, char kind_) : tCompare(line_, kind_) { typeCode = Code; }
};

using tCompare_EQ_IV_NIL = tCompareCoded<4000>;
using tCompare_NE_IV_NIL = tCompareCoded<4001>;
using tCompare_CMP_IV_C = tCompareCoded<4002>;
using tCompare_CMP_IV_N = tCompareCoded<4003>;

// A unary operator: the operator byte and the operand (owned).
class tUnary : public tInstrVar {
 public:
  VM_CLASS_ALLOC("operators")
  using tInstrVar::tInstrVar;
  ~tUnary() override;
  int eType() override { return 33; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;

  char op = 0;
  tInstrVar* operand = nullptr;
};

// ++ and --: the position (0 before the operand, 1 after it) and the operand.
class tIncr : public tInstrVar {
 public:
  VM_CLASS_ALLOC("operators")
  using tInstrVar::tInstrVar;
  ~tIncr() override;
  int eType() override { return 44; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;

  char position = 0;
  tInstrVar* operand = nullptr;
};

class tDecr : public tIncr {
 public:
  using tIncr::tIncr;
  int eType() override { return 45; }
};
