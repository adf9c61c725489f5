// Label paths: how a jump to a label finds its way back into nested
// statement lists and branches.
//
// While a routine body is walked for linking, each level pushes its position
// (a statement list the ordinal of the statement it descends into, counted
// from 0 over the statements that take part in the walk; a conditional 1 for
// its first branch and 2 for its second) and a label records a copy of the
// stack as its path. At run time a jump looks the path up by name, re-arms it
// with prepare() and each level pops its position.
//
// Path order: a path built while compiling holds its positions bottom first
// (outermost at index 0), as the stack held them. The linker record writes
// them from the last pushed down to the first, so a path read back from a
// stream pops its outermost position first.
//
// Linker record (inside the statement-list record):
//   i32            number of paths N
//   N times:       label name (text)
//                  i32 depth D
//                  D x i32 positions, last pushed first
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"

class tInstrVarStream;

// A bounded stack of positions.
class tStackTree {
 public:
  // Room for `capacity` positions (0 gives a stack that refuses every push).
  explicit tStackTree(int capacity);
  ~tStackTree();
  tStackTree(const tStackTree&) = delete;
  tStackTree& operator=(const tStackTree&) = delete;

  // A full stack refuses with "Invalid stack position. Deep overflow.".
  void push(int position);
  // An empty stack refuses with "Invalid stack position.".
  int pop();
  // Re-arms a read path for another descent: count := capacity.
  unsigned prepare();

  int Capacity() const { return highIndex + 1; }
  int Position(int i) const { return positions[i]; }

  unsigned count = 0;
  int highIndex;
  int* positions;
};

// One label's path: its name and its positions (owned).
class tStackSymbolTree {
 public:
  // A copy of the current stack (same capacity, same count, bottom first).
  tStackSymbolTree(const tString& name, tStackTree* current);
  // A path read from a stream (one record entry after the count).
  explicit tStackSymbolTree(tInstrVarStream* stream);
  virtual ~tStackSymbolTree();
  tStackSymbolTree(const tStackSymbolTree&) = delete;
  tStackSymbolTree& operator=(const tStackSymbolTree&) = delete;

  tString name;
  tStackTree* path = nullptr;
};

// The label paths of one routine body and the stack filled while it is walked.
class tStackLinker {
 public:
  // An empty linker whose current stack holds 256 positions.
  tStackLinker();
  // A linker read from a stream; it has no current stack.
  explicit tStackLinker(tInstrVarStream* stream);
  ~tStackLinker();
  tStackLinker(const tStackLinker&) = delete;
  tStackLinker& operator=(const tStackLinker&) = delete;

  // Records the current stack as the label's path; returns the number of paths.
  int saveSymbolTree(const tString& name);
  // The first path recorded under that name (ASCII case ignored), or none.
  tStackSymbolTree* getSymbolTree(const tString& name);
  void save(tInstrVarStream* stream);

  tStackTree* current = nullptr;
  tAutoArray<tStackSymbolTree> paths;
};
