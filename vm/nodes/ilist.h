// Declaration statements and parameter lists: statement lists of creation
// nodes under their own type codes. They share the statement-list record.
#pragma once

#include "vm/nodes/statlist.h"
#include "vm/values/vmdiag.h"

// The argument or subscript list of a call or an array element: its value
// is the last element's.
class tParmList : public tStatList {
 public:
  using tStatList::tStatList;
  int eType() override { return 93; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // Same line, room for every item, a clone of each item in order.
  tInstrVar* clone() override;
  // The elements, each on its own line (the list's when it has none),
  // "," after every element but the last.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // Each argument as a by-reference flag and a value ("False, " + value,
  // joined by ","), or, with the stack calculator, one
  // "__rpnCalc.Enter(...);" line per argument.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  // C++ text (10): the elements joined by ","; the first failure stops
  // the list. Other targets as a statement list.
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;

 protected:
  // Runs the elements and makes the node's value the last one's.
  int RunElements(tLocalEnv* frame, tDebugger* debugger, bool keepValue);
};

class tVarDefList : public tParmList {
 public:
  using tParmList::tParmList;
  int eType() override { return 3; }
  using tStatList::Add;
  // What a parser element carries: a definition list gives its elements in
  // order (the emptied list is deleted), any other node is added itself.
  void AddDefinitions(tInstrVar* node);
  // A definition list of clones of the elements.
  tInstrVar* clone() override;
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
};

// PRIVATE, and the base of the other declarations: the frame's declaration
// mode is set while the elements run and restored however they end.
class tPrivateDefs : public tVarDefList {
 public:
  using tVarDefList::tVarDefList;
  // The parser's definitions: a definition list's elements move into the
  // declaration (the list is deleted); another node is taken itself.
  tPrivateDefs(unsigned line, tInstrVar* definitions);
  int eType() override { return 4; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  const char* instrName() override { return "VARIABLES"; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
  // "__LocalEnv.createScope(...)" around the elements in the declaration part.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  // The keyword, then the elements as an expression list. PRIVATE and
  // PUBLIC without a line take their first element's.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;

 protected:
  // The declaration mode: 1 PUBLIC, 2 PRIVATE, 3 STATIC, 4 LOCAL.
  virtual unsigned char Mode() { return 2; }
  virtual const char* ScopeName() { return "evtPrivate"; }
  virtual const char* Keyword() { return "private "; }
  virtual void RunElement(tInstrVar* element, tLocalEnv* frame, tDebugger* debugger);
};

class tPublicDefs : public tPrivateDefs {
 public:
  using tPrivateDefs::tPrivateDefs;
  int eType() override { return 5; }

 protected:
  unsigned char Mode() override { return 1; }
  const char* ScopeName() override { return "evtPublic"; }
  const char* Keyword() override { return "public "; }
};

class tLocalDefs : public tPrivateDefs {
 public:
  using tPrivateDefs::tPrivateDefs;
  int eType() override { return 6; }
  // Every element starts unbound in each activation.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  // "local " on the node's line ("; " first when the line holds text).
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;

  tInterFunctionAbs* linkedFunction = nullptr;  // not owned

 protected:
  unsigned char Mode() override { return 4; }
  const char* ScopeName() override { return "evtLocal"; }
  // An initialised variable: the value first, then the variable it creates.
  void RunElement(tInstrVar* element, tLocalEnv* frame, tDebugger* debugger) override;
};

class tStaticDefs : public tPrivateDefs {
 public:
  using tPrivateDefs::tPrivateDefs;
  int eType() override { return 7; }
  // Static declarations have no C++ form.
  bool transCpp(tLocalEnv*, tSrcFile&) override { return false; }
  // "static " on the node's own line.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;

 protected:
  unsigned char Mode() override { return 3; }
};

class tIdentList : public tParmList {
 public:
  VM_CLASS_ALLOC("ilist")
  using tParmList::tParmList;
  int eType() override { return 8; }
  bool translate(tLocalEnv*, eLanguage, const char*, tString&) override { return false; }
};

// PARAMETERS: each element's text names a variable made in the running frame.
class tParmDef : public tParmList {
 public:
  using tParmList::tParmList;
  int eType() override { return 9; }
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // "Parameters " on the node's real source line, then the names.
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // The list keeps no value layers of its own for recursion.
  void newValue() override {}
  void deleteValue() override {}
};
