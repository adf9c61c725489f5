// The array built-ins that the execution replay records: AADD, ASORT, ADEL,
// AINS, AFILL and ASIZE. Each works on the array its first argument holds
// (shared with the caller's variable) and, when the replay filter records
// the point, writes its line after the change: AADD its "<AADD>" line, the
// others the array's value line.
//
// Placeholder: the core built-ins replace these plain versions.
#pragma once

#include "vm/nodes/function.h"

// AADD(array, value): appends the value; answers it.
class tAAdd : public tFunction {
 public:
  explicit tAAdd(int id = 0) : tFunction("AR*O", id) {}
  const char* name() override { return "AADD"; }
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override;
};

// ASORT(array, [start], [count], [order]): sorts the elements from `start`
// (1) for `count` (the rest) in ascending order, or in the order of a block
// that answers true when its first argument goes first; answers the array.
class tASort : public tFunction {
 public:
  explicit tASort(int id = 0) : tFunction("ARNONOBO", id) {}
  const char* name() override { return "ASORT"; }
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override;
};

// ADEL(array, position): the elements after the position move one place
// down and the last becomes NIL; the size stays. Answers the array.
class tADel : public tFunction {
 public:
  explicit tADel(int id = 0) : tFunction("ARNR", id) {}
  const char* name() override { return "ADEL"; }
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override;
};

// AINS(array, position): the elements from the position move one place up
// (the last one is lost) and the position becomes NIL. Answers the array.
class tAIns : public tFunction {
 public:
  explicit tAIns(int id = 0) : tFunction("ARNR", id) {}
  const char* name() override { return "AINS"; }
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override;
};

// AFILL(array, value, [start], [count]): the value into every element from
// `start` (1) for `count` (the rest). Answers the array.
class tAFill : public tFunction {
 public:
  explicit tAFill(int id = 0) : tFunction("AR*ONONO", id) {}
  const char* name() override { return "AFILL"; }
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override;
};

// ASIZE(array, size): grows with NIL elements or shrinks. Answers the array.
class tASize : public tFunction {
 public:
  explicit tASize(int id = 0) : tFunction("ARNR", id) {}
  const char* name() override { return "ASIZE"; }
  void execute(tPublicEnv* app, tLocalEnv* frame, tStatList* args, tInstrVar* result) override;
};

// The process-wide array built-ins (all but ASORT) into the built-in list.
void AddArrayBuiltins(int base);
// ASORT into the environment's own function list.
void AddEnvArrayBuiltins(tPublicEnv* app, int base);
