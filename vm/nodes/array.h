// Array literals and element access: { e1, e2 } and a[i], a[i, j], which
// also index JSON values and objects by member name. An element access is
// both an expression (its value refers to the element) and an assignment
// target (a store goes through that reference). Subscripts count from 1 and
// an array never grows through an access.
//
// The single-subscript forms are what the node reader makes of a[i] (a
// computed subscript) and a[3] (a numeric constant), so that the common case
// runs without a subscript list.
#pragma once

#include "vm/values/instrvar.h"
#include "vm/values/vmdiag.h"

// An array literal: the element list (owned, may be missing for {}).
class tCreateArray : public tInstrVar {
 public:
  VM_CLASS_ALLOC("array")
  using tInstrVar::tInstrVar;
  ~tCreateArray() override;
  int eType() override { return 59; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  // A fresh array of copies of the element values; always 0.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  // "{", the elements, "}" on the node's line.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }

  tInstrVar* elements = nullptr;
};

// An element access: the value indexed and the subscript list (owned).
class tArrayElement : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  ~tArrayElement() override;
  int eType() override { return 60; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  // As an assignment target the value is only cleared: the store binds it.
  void newValue() override;
  void deleteValue() override;
  // Every subscript evaluated, then applied in order; the value refers to
  // what the last one reached. 4096 after an error inside TRY, else 0.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  tInstrVar* clone() override;
  // The 4GL compiler's walks (see array4gl.h); `data` is its walk context.
  tInstrVar* walkNode(eWalkOp op, void* data) override;
  // The array's name and each index in brackets: its current value in
  // replay notation with a frame, else the index node's own name.
  tString vName(tLocalEnv* frame) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // The indexes, then the array, on the calculator; always 1.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  // Runs itself; a placeholder bound to the element in 16 to 20, else its
  // current value as a literal.
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;

  tInstrVar* arrayNode = nullptr;
  tInstrVar* indexList = nullptr;
  // The first subscript's integer part, kept by the SQL translation that
  // binds the element as a statement parameter.
  int boundIndex = 0;
};

// a[i] with a computed subscript. Owns both nodes. Stored as the general form; the reader
// makes it of a one-subscript access.
class tUniArrayElement : public tInstrVar {
 public:
  VM_CLASS_ALLOC("array")
  tUniArrayElement() = default;
  tUniArrayElement(tInstrVar* arrayNode_, tInstrVar* subscript_) : arrayNode(arrayNode_), subscript(subscript_) {}
  ~tUniArrayElement() override;
  int eType() override { return 98; }
  // Written as a general element with one index, which the reader turns
  // back into this form.
  void save(tInstrVarStream* stream) override;
  tString vName(tLocalEnv* frame) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;

  tInstrVar* arrayNode = nullptr;
  tInstrVar* subscript = nullptr;
};

// a[3]: the subscript kept as an integer. Owns the array node. Stored as the general form.
class tUniConstArrayElement : public tInstrVar {
 public:
  VM_CLASS_ALLOC("array")
  tUniConstArrayElement() = default;
  tUniConstArrayElement(tInstrVar* arrayNode_, int index_) : arrayNode(arrayNode_), index(index_) {}
  ~tUniConstArrayElement() override;
  int eType() override { return 97; }
  // Written as a general element with one constant index.
  void save(tInstrVarStream* stream) override;
  tString vName(tLocalEnv* frame) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
  void ForceSourceLine(unsigned l) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  // Arrays and 4GL lists only: a JSON value or an object is "not array".
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;

  tInstrVar* arrayNode = nullptr;
  int index = 0;
};
