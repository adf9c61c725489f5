// Calls of user functions.
#pragma once

#include "vm/funcall.h"

// Placeholder: the user-function call nodes of the expression subsystem replace these classes; here they carry the fields their records need.

class tInterFunctionCall : public tFunctionCall {
 public:
  using tFunctionCall::tFunctionCall;
  int eType() override { return 50; }
  // A copy that takes over the call's identifier node, arguments and name;
  // the call is left without them.
  static tInterFunctionCall* TakeOver(tFunctionCall* call);

  // Resolve the name through the program's using-namespaces too (set by the
  // parser, not stored).
  unsigned char namespaceLookup = 0;
};

// A call of a static function of another program, named by its source.
class tStaticFunctionCall : public tInterFunctionCall {
 public:
  using tInterFunctionCall::tInterFunctionCall;
  int eType() override { return 400; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  tString programName;
};
