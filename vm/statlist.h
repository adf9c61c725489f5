// Statement lists: a node holding an owned list of nodes, and the label
// linker a routine body keeps for its jumps.
#pragma once

#include "vm/instrvar.h"

class tStackLinker;

// Placeholder: the environments' statement list replaces this class; here it carries the fields its record needs.
class tStatList : public tInstrVar {
 public:
  tStatList() = default;
  explicit tStatList(unsigned line_) : tInstrVar(line_) {}
  // n fresh undefined values.
  explicit tStatList(int n);
  ~tStatList() override;

  int eType() override { return 2; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;
  // Ignores null; a positive list line is lowered to a smaller node line.
  void Add(tInstrVar* node);
  int Count() const { return stats.Count(); }
  tInstrVar* operator[](int i) const { return stats[i]; }

  // Runs the elements from the first; an empty list is NIL and answers 0.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // Runs the elements from `index` on, passing run codes up: 0 goes on; 64
  // looks for the label among the list's own first; any other code ends
  // the list (2, 8, 256 and 2048 leave `index` past the element). The
  // list's value then refers to the last element run. An assertion of an
  // element is reported as a run-time error and the list goes on (4096
  // inside TRY).
  int run(tLocalEnv* frame, tDebugger* debugger, int& index);
  // Resumes at a label's recorded position (the rest of the path is for
  // the element it descends into).
  int runLinked(tLocalEnv* frame, tDebugger* debugger, tStackSymbolTree* path) override;
  // Makes the list's label linker: walks the elements recording label
  // positions; a walk that records none leaves the list without one.
  void doStackLink();
  // Pushes each element's ordinal (LOCAL declarations take none).
  void stackLink(tStackLinker* linker) override;
  // These apply to every element.
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  void ForceSourceLine(unsigned l) override;
  // The elements in order: with the frame's expression-list flag set on
  // entry (it is cleared), elements sharing an output line are joined with
  // ", ", else with "; ".
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // Each element generates and pushes its value on the stack calculator
  // ("__rpnCalc.Enter(" + value + ");" unless it is already "__rpnCalc.Use()").
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  // The elements in order, each followed by the separator (a trailing one is
  // removed); the first element that fails stops it.
  bool translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) override;

  tAutoArray<tInstrVar> stats;
  // The number of arguments written in the call, recorded by the argument
  // check before it pads the list (-1 until then).
  int passedCount = -1;
  tStackLinker* linker = nullptr;  // owned; none when the body has no labels

 private:
  // The element of the ordinal a label path records, or -1.
  int IndexOfOrdinal(int ordinal) const;
  // The run loop; `entry`, when given, is the rest of a label path for the
  // first element run.
  int runFrom(tLocalEnv* frame, tDebugger* debugger, int& index, tStackSymbolTree* entry);
};

// A statement list that stands in for a missing one (same record).
class tStatListDummy : public tStatList {
 public:
  using tStatList::tStatList;
  int eType() override { return 92; }
};
