// Constants and identifiers: the leaves of an expression tree that are not
// variables. Their value is the constant itself, or the identifier's
// upper-cased name as a text; running them computes nothing.
//
//   class              base          node type code
//   tConst             tInstrVar     25
//   tNil               tConst        26
//   tConstRef          tInstrVar     121
//   tIdentifier        tInstrVar     27 (kept in the node)
//   tIdentifierTyped   tIdentifier   116 (kept in the node)
//
// A constant keeps its value for the life of the tree: resetting, saving and
// restoring values between runs pass over it, and setting it to NIL is an
// internal error.
#pragma once

#include "vm/values/instrvar.h"
#include "vm/values/vmdiag.h"

class tAnnotationRT;

// Constant kinds the parser passes with the constant's source text.
enum eConstKind : int { eConstNumber = 2, eConstText = 3, eConstLogical = 4 };

class tConst : public tInstrVar {
 public:
  using tInstrVar::tInstrVar;
  using tInstrVar::operator=;
  // A constant of a kind (above; any other kind leaves it NIL) from its
  // source text: a number is read as the C library reads it, always with
  // "." as the decimal point; a logical is true when the text begins with
  // "T"; a text is taken as it is.
  tConst(unsigned line, int kind, const char* text);
  // The text of two tokens written together (the second may be none).
  tConst(unsigned line, int kind, const char* first, const char* second);

  int eType() override { return 25; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  void reset() override {}
  void newValue() override {}
  void deleteValue() override {}
  // The constant exchange of the program's application (see the .cpp).
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  // The display text; a text is shown in double quotes.
  tString vName(tLocalEnv* frame) override;
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
  // An internal error ("Invalid call to tConst::setNil()").
  void setNil() override;
  // A plain constant of the same line and value; a derived class without a
  // clone of its own is refused.
  tInstrVar* clone() override;
  // Walks 2, 5, 6 and 7 keep the node; the others are the base walk's.
  tInstrVar* walkNode(eWalkOp op, void* data) override;

  // Sets the value by kind, as the constructor does.
  void assignValue(int kind, const char* text);
};

// A constant node: tConst (25) or tConstRef (121).
inline bool IsConstNode(tInstrVar* node) { return node && (node->eType() == 25 || node->eType() == 121); }

// The literal NIL.
class tNil : public tConst {
 public:
  using tConst::tConst;
  int eType() override { return 26; }
  tString vName(tLocalEnv* frame) override;
  // "NIL" on the node's line; a node without a line prints nothing.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // No C++ form.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  // "NULL" in the SQL dialects (16 to 20); no form in the others.
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
};

// A reference to a function's pooled constants: it shares the entry at its
// index of the application's constant list when read, and of the function's
// constant table when linked.
class tConstRef : public tInstrVar {
 public:
  VM_CLASS_ALLOC("identifier")
  using tInstrVar::tInstrVar;

  int eType() override { return 121; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  void reset() override {}
  void newValue() override {}
  void deleteValue() override {}
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  tString vName(tLocalEnv* frame) override;
  // The entry of the function being regenerated, as a literal; without a
  // constant table "#CONST_UNDEF#" and false.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
  // An internal error ("Invalid call to tConstRef::setNil()").
  void setNil() override;
  // A plain tConst of the same line and value.
  tInstrVar* clone() override;
  tInstrVar* walkNode(eWalkOp op, void* data) override;

  int index = 0;
};

// An identifier: its value is its upper-cased name, a character value.
class tIdentifier : public tInstrVar {
 public:
  using tInstrVar::operator=;
  tIdentifier() = default;
  // An upper-cased copy of the name.
  tIdentifier(unsigned line, const char* name);
  // From a token's text: a leading ":" is skipped; upper-cased when asked.
  tIdentifier(unsigned line, const char* token, bool upper);

  int eType() override { return typeCode; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // The name (the value's text; empty when the value is not a text).
  const char* name() override;
  // The name stays as it is between runs.
  void reset() override {}
  void newValue() override {}
  void deleteValue() override {}
  void link(tProgramAbs* program, tInterFunctionAbs* function) override {}
  tString vName(tLocalEnv* frame) override;
  // The upper-cased name on the node's line.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // No C++ form.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  // The SQL dialects (16 to 20) get the upper-cased name; the others get the
  // name and then the whole output text is upper-cased.
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;
  // An internal error ("Invalid call to tIdentifier::setNil()").
  void setNil() override;
  tInstrVar* clone() override;
  // Walk 4 gives a clone; walks 1 to 7 otherwise keep the node.
  tInstrVar* walkNode(eWalkOp op, void* data) override;

  int typeCode = 27;
};

// An identifier with a declared type letter and a run-time annotation (not
// owned: a clone shares it). The annotation is not stored.
class tIdentifierTyped : public tIdentifier {
 public:
  VM_CLASS_ALLOC("identifier")
  using tInstrVar::operator=;
  tIdentifierTyped() { typeCode = 116; }
  tIdentifierTyped(unsigned line, const char* name, char typeLetter_, tAnnotationRT* annotation_ = nullptr);

  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override {}
  tInstrVar* clone() override;

  char typeLetter = 'U';
  tAnnotationRT* annotation = nullptr;
};
