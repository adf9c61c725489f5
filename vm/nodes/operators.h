// Operator nodes: the binary operators of the tSum family with their typed
// forms, comparisons, unary operators, increments and shifts.
#pragma once

#include "vm/values/instrvar.h"
#include "vm/values/vmdiag.h"

// A binary operator: left and right operand (owned, each may be missing) and
// the type code it reports. The node's own value holds the last result, so a
// number, a date or a text that fits the node's buffer is stored without
// allocation.
class tSum : public tInstrVar {
 public:
  VM_CLASS_ALLOC("operators")
  using tInstrVar::operator=;
  tSum() = default;
  explicit tSum(unsigned line_) : tInstrVar(line_) {}
  tSum(unsigned line_, tInstrVar* left_, tInstrVar* right_) : tInstrVar(line_), left(left_), right(right_) {}
  ~tSum() override;
  // The reader has no typed class for 4005 (a sum with an integer left
  // operand), so such a sum is stored as a plain one.
  int eType() override { return typeCode == 4005 ? 16 : typeCode; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
  // Takes the static type letters of both operands; false when the type
  // checker must refuse the pair. May record a typed code for the writer.
  virtual bool setDatatype(char leftLetter, char rightLetter);

  // Deletes the current terms and takes the two given (null included).
  void setTerms(tInstrVar* left_, tInstrVar* right_);

  tInstrVar* left = nullptr;
  tInstrVar* right = nullptr;
  int typeCode = 16;
  // The parser's memo of the type letter of the leftmost term of a chain of
  // plain sums (0: not known yet); never stored. Without it each new term of
  // "a + b + c ..." walked the whole chain again.
  char leftmostLetter = 0;

 protected:
  // Consults the debugger and runs the left term, then the right one; false
  // when a term is missing (the caller refuses the pair).
  bool runTerms(tLocalEnv* frame, tDebugger* debugger);
  // Raises the recoverable error (severity 2) with the translated message;
  // the node keeps the value the error handling answers. The result is what
  // run returns: 4096 inside TRY, 0 otherwise.
  int refuse(tLocalEnv* frame, const char* message, double code = 33);
  // Calls the left object's method of that name with the right term as its
  // argument and keeps the result as an object reference; no method, no call.
  void objectOperator(tLocalEnv* frame, tDebugger* debugger, const char* method);
  // The join of two texts in the node's own buffer.
  void joinTexts(const tString& a, const tString& b);
  // The C++ text of the binary operators: both terms pushed, then the
  // calculator's operation.
  bool binaryCpp(tLocalEnv* frame, tSrcFile& target, const char* operation);
};

// A node of fixed code over a binary-operator base (the alias nodes use it
// for their two operands).
template <int Code, class Base = tSum>
class tSumCoded : public Base {
 public:
  tSumCoded() { this->typeCode = Code; }
  tSumCoded(unsigned line_, tInstrVar* left_, tInstrVar* right_) : Base(line_, left_, right_) {
    this->typeCode = Code;
  }
};

class tSub : public tSumCoded<17> {
 public:
  using tSumCoded<17>::tSumCoded;
  using tInstrVar::operator=;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
  bool setDatatype(char leftLetter, char rightLetter) override;
};

class tMult : public tSumCoded<18> {
 public:
  using tSumCoded<18>::tSumCoded;
  using tInstrVar::operator=;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
  bool setDatatype(char leftLetter, char rightLetter) override;
};

class tDiv : public tSumCoded<19> {
 public:
  using tSumCoded<19>::tSumCoded;
  using tInstrVar::operator=;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
  bool setDatatype(char leftLetter, char rightLetter) override;
};

// The operators whose code never changes: eType ignores the code field.
template <int Code>
class tFixedOp : public tSum {
 public:
  using tSum::tSum;
  int eType() override { return Code; }
};

// .AND. and .OR.: the right term runs only when the left one does not decide.
class tAnd : public tFixedOp<20> {
 public:
  using tFixedOp<20>::tFixedOp;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
};

class tOr : public tFixedOp<21> {
 public:
  using tFixedOp<21>::tFixedOp;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
};

class tMod : public tFixedOp<22> {
 public:
  using tFixedOp<22>::tFixedOp;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
};

class tPow : public tFixedOp<23> {
 public:
  using tFixedOp<23>::tFixedOp;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
};

// $: whether the left text occurs in the right one, byte by byte.
class tInStr : public tFixedOp<24> {
 public:
  using tFixedOp<24>::tFixedOp;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
};

class tLeftShift : public tFixedOp<113> {
 public:
  using tFixedOp<113>::tFixedOp;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
};

class tRightShift : public tFixedOp<114> {
 public:
  using tFixedOp<114>::tFixedOp;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
};

// The typed sums and differences the type checker chose: each runs its one
// type pair without the general dispatch.
class tSumChar : public tSumCoded<118> {
 public:
  using tSumCoded<118>::tSumCoded;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tSumDate : public tSumCoded<119> {
 public:
  using tSumCoded<119>::tSumCoded;
  int eType() override { return 119; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

// Reports the general code, so a loaded program writes it back as a plain sum.
class tSumNumeric : public tSumCoded<120> {
 public:
  using tSumCoded<120>::tSumCoded;
  int eType() override { return 16; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

// Plain double arithmetic: no rounding, no zero-divisor rule, no type check.
class tSumDouble : public tSumCoded<4004> {
 public:
  using tSumCoded<4004>::tSumCoded;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tSubDouble : public tSub {
 public:
  tSubDouble() { typeCode = 4008; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tMultDouble : public tMult {
 public:
  tMultDouble() { typeCode = 4006; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tDivDouble : public tDiv {
 public:
  tDivDouble() { typeCode = 4007; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

// A comparison: the operands of tSum and the operator code (0 "=", 1 "==",
// 2 "<", 3 "<=", 4 ">", 5 ">=", 6 "!=").
class tCompare : public tSum {
 public:
  using tInstrVar::operator=;
  tCompare() { typeCode = 34; }
  tCompare(unsigned line_, char kind_) : tSum(line_, nullptr, nullptr), kind(kind_) { typeCode = 34; }
  int eType() override { return 34; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;

  char kind = 0;

 protected:
  // The logical result of a three-way comparison under the operator.
  bool holds(int order) const;
  // SET EXACT off makes "=" and the orderings compare texts as prefixes.
  bool soft(tLocalEnv* frame) const;
  int refuseCompare(tLocalEnv* frame) { return refuse(frame, "type mismatch on compare "); }
};

// The specialised comparisons the reader makes of a comparison against a
// constant or NIL. They report their own codes but are written back as the
// general comparison, which is all the reader knows.
template <int Code>
class tCompareCoded : public tCompare {
 public:
  tCompareCoded(unsigned line_, char kind_) : tCompare(line_, kind_) {}
  int eType() override { return Code; }
  void save(tInstrVarStream* stream) override;
};

class tCompare_EQ_IV_NIL : public tCompareCoded<4000> {
 public:
  using tCompareCoded<4000>::tCompareCoded;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tCompare_NE_IV_NIL : public tCompareCoded<4001> {
 public:
  using tCompareCoded<4001>::tCompareCoded;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tCompare_CMP_IV_C : public tCompareCoded<4002> {
 public:
  using tCompareCoded<4002>::tCompareCoded;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

class tCompare_CMP_IV_N : public tCompareCoded<4003> {
 public:
  using tCompareCoded<4003>::tCompareCoded;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
};

// A unary operator: the operator byte (0 plus, 1 minus, 2 .NOT.) and the
// operand (owned).
class tUnary : public tInstrVar {
 public:
  VM_CLASS_ALLOC("operators")
  using tInstrVar::tInstrVar;
  using tInstrVar::operator=;
  tUnary(unsigned line_, char op_) : tInstrVar(line_), op(op_) {}
  ~tUnary() override;
  int eType() override { return 33; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;

  char op = 0;
  tInstrVar* operand = nullptr;
};

// ++ and --: the position (0 before the operand, 1 after it) and the operand.
class tIncr : public tInstrVar {
 public:
  VM_CLASS_ALLOC("operators")
  using tInstrVar::tInstrVar;
  using tInstrVar::operator=;
  ~tIncr() override;
  int eType() override { return 44; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // "++" before or after the operand; the C++ text changes the operand by
  // reference. Never translated.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;

  char position = 0;
  tInstrVar* operand = nullptr;

 protected:
  int step(tLocalEnv* frame, tDebugger* debugger, double by);
  // The operator text and the calculator's operation of the node's form.
  virtual const char* symbol() const { return "++"; }
  virtual const char* cppOperation() const { return position == 0 ? "__rpnCalc.PreIncr();" : "__rpnCalc.PosIncr();"; }
};

class tDecr : public tIncr {
 public:
  using tIncr::tIncr;
  int eType() override { return 45; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;

 protected:
  const char* symbol() const override { return "--"; }
  const char* cppOperation() const override { return position == 0 ? "__rpnCalc.PreDecr();" : "__rpnCalc.PosDecr();"; }
};
