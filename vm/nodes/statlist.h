// Statement lists: the sequence node of the executable tree. A list owns its
// members and runs them one after another; every run answers a completion
// code, and the first member that answers anything but 0 stops the list:
//
//   0     go on                     128   4GL EXIT MENU
//   1     RETURN, 4GL EXIT INPUT    132   4GL CONTINUE DISPLAY / INPUT
//   2     LOOP                      256   4GL EXIT CASE
//   8     EXIT                      512   LOOP inside FOR EACH
//   64    GOTO (resolved here)      1024  EXIT inside FOR EACH
//   1536  4GL EXIT FOR              2048  4GL EXIT WHILE
//   4096  a call that failed inside TRY
//
// The run index stays on the member for 1, 512, 1024, 4096 and every code
// whose low byte has bit 7 set; it moves past it for the others.
//
// A GOTO is resolved through the list's label linker: each label's path
// holds one position per nested list, outermost first. Positions count the
// members that are not LOCAL declarations (type 6); a jump maps them back to
// member indexes. Every list on the path runs from the recorded member
// onward, this one included: after landing, the list goes on with the
// members that follow the landing, not with those after the GOTO.
#pragma once

#include "vm/values/instrvar.h"
#include "vm/values/vmdiag.h"

class tStackLinker;
class tStackSymbolTree;

class tStatList : public tInstrVar {
 public:
  VM_CLASS_ALLOC("statlist")
  tStatList() = default;
  explicit tStatList(unsigned line_) : tInstrVar(line_) {}
  // n fresh undefined values.
  explicit tStatList(int n);
  // One member when it is not null.
  explicit tStatList(tInstrVar* node);
  // Deletes the members from the first to the last, then the label linker.
  ~tStatList() override;

  int eType() override { return typeCode; }
  void save(tInstrVarStream* stream) override;
  void load(tInstrVarStream* stream) override;

  // ---- Building ------------------------------------------------------------
  // Ignores null. A list whose line is positive takes a lower member line
  // (0 included, after which no member changes it).
  void Add(tInstrVar* node);
  // n fresh undefined values through Add.
  void addInstr(int n);
  // 0 <= pos < Count() (else the list assertion); a plain list (type 2) is
  // spliced member by member and deleted. The line is left alone.
  void Insert(int pos, tInstrVar* node);
  // Appends src's members through Add and empties src without deleting them.
  void moveInstr(tStatList* src);
  // Deletes every member and empties the list.
  void deleteInstr();
  int Count() const { return stats.Count(); }
  tInstrVar* operator[](int i) const { return stats[i]; }

  // ---- Running ---------------------------------------------------------------
  // From the first member; an empty list is NIL and answers 0.
  int run(tLocalEnv* frame, tDebugger* debugger) override;
  // From member `index` (0 <= index < Count()); on return index is where the
  // list stopped (see the table above).
  virtual int run(tLocalEnv* frame, tDebugger* debugger, int& index);
  // Lands on the position the tree pops next (index: that member) and runs
  // the member along the rest of the path; the caller runs on from there.
  virtual int runGoto(tLocalEnv* frame, tDebugger* debugger, tStackSymbolTree* tree, int& index);
  // A list on the path of a jump: descends into the member the tree pops.
  int runLinked(tLocalEnv* frame, tDebugger* debugger, tStackSymbolTree* tree) override;
  using tInstrVar::runLinked;
  // Numbers the members (LOCAL declarations skipped) on the linker's stack.
  void stackLink(tStackLinker* linker) override;
  // Makes the list's label linker; none is kept when no label was recorded.
  virtual void doStackLink();

  // ---- Values and links ------------------------------------------------------
  // These apply to the list's own value first, then to every member.
  void link(tProgramAbs* program, tInterFunctionAbs* function) override;
  void reset() override;
  void newValue() override;
  void deleteValue() override;
  // The first member's line when it has one, else the list's.
  int RealSourceLine() override;
  void ForceSourceLine(unsigned l) override;
  // The value sizes of the members (not their members) plus 128 for the list.
  void getSizeInfo(unsigned& total);
  // A plain list of clones of the members, without label linker.
  tInstrVar* clone() override;
  tInstrVar* walkNode(eWalkOp op, void* data) override;

  // ---- Printing ----------------------------------------------------------------
  // Members sharing a source line print on it, joined by "; " (", " when the
  // frame's expression-list flag was set; the flag is cleared).
  bool transNorel(tLocalEnv* frame, tSrcFile& target) override;
  // Each member's text; always true.
  bool transCpp(tLocalEnv* frame, tSrcFile& target) override;
  // Language 10 wraps the members in braces, indented two more blanks;
  // other languages separate the members by the prefix.
  bool translate(tLocalEnv* frame, eLanguage language, const char* prefix, tString& out) override;

  tAutoArray<tInstrVar> stats;
  int typeCode = 2;
  unsigned char sizeGuard = 0;
  tStackLinker* linker = nullptr;  // owned; none when the body has no labels
  // Set while a function prints its body: a RETURN that is not last ends it.
  unsigned char bodyPrint = 0;
  unsigned char lineGuard = 0;
  // The number of arguments written in the call, recorded by the argument
  // check before it pads the list (-1 until then).
  int passedCount = -1;

 private:
  // The member index of a stored position (LOCAL declarations are not counted).
  int MemberOf(int position);
  // How a jump ended: the list leaves with the code, runs on from the member
  // it landed on, or runs on after the member that jumped (a loop that
  // resumed once the jump had landed).
  enum eJumpEnd { eJumpLeaves, eJumpLanded, eJumpResumed };
  // Resolves a GOTO raised by member s; result is the code to go on with,
  // landed the member the jump landed on.
  eJumpEnd ResolveJump(tLocalEnv* frame, tDebugger* debugger, tInstrVar* s, int& result, int& landed);
};

// The value at `i` of a call's argument list; none when the list is missing
// or shorter.
inline tInstrVar* ArgAt(const tStatList* args, int i) {
  return args && i >= 0 && i < args->Count() ? (*args)[i] : nullptr;
}

// A statement list that stands in for a missing one (same record).
class tStatListDummy : public tStatList {
 public:
  using tStatList::tStatList;
  int eType() override { return 92; }
};
