// Declaration statements and parameter lists: statement lists of creation
// nodes under their own type codes. They share the statement-list record.
#pragma once

#include "vm/statlist.h"
#include "vm/vmdiag.h"

// Placeholder: the declaration and list nodes of the expression subsystem replace these classes; here they carry their type codes.
class tVarDefList : public tStatList {
 public:
  using tStatList::tStatList;
  int eType() override { return 3; }
};

class tPrivateDefs : public tVarDefList {
 public:
  using tVarDefList::tVarDefList;
  int eType() override { return 4; }
};

class tPublicDefs : public tVarDefList {
 public:
  using tVarDefList::tVarDefList;
  int eType() override { return 5; }
};

class tLocalDefs : public tVarDefList {
 public:
  using tVarDefList::tVarDefList;
  int eType() override { return 6; }
};

class tStaticDefs : public tVarDefList {
 public:
  using tVarDefList::tVarDefList;
  int eType() override { return 7; }
};

class tIdentList : public tStatList {
 public:
  VM_CLASS_ALLOC("ilist")
  using tStatList::tStatList;
  int eType() override { return 8; }
};

class tParmDef : public tStatList {
 public:
  using tStatList::tStatList;
  int eType() override { return 9; }
};

// The argument or subscript list of a call or an array element.
class tParmList : public tStatList {
 public:
  using tStatList::tStatList;
  int eType() override { return 93; }
  // Same line, room for every item, a clone of each item in order.
  tInstrVar* clone() override;
};
