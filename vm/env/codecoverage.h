// The code-coverage collector: a debugger that never stops a program. Every
// consultation counts a visit of the node's source line in the record of
// the running program.
#pragma once

#include <cstdint>
#include <vector>

#include "lib_base/list.h"
#include "lib_base/locks.h"
#include "lib_base/stringz.h"
#include "vm/env/debugger.h"

// The visits of one program: entry n counts line n (entry 0 is never
// counted).
class tPrgCoverageInfo {
 public:
  explicit tPrgCoverageInfo(const char* name_) : name(name_ ? name_ : "") {}
  // Grows the counters to reach `line`; counts one visit unless the line
  // was also the last one recorded for this program.
  void Add(int line);
  // Counters in use (the highest line seen plus one).
  int Count() const { return static_cast<int>(hits.size()); }

  tString name;
  std::vector<int32_t> hits;
  int32_t lastLine = -1;
};

// One record per program, sorted by name ignoring case.
class tPrgCoverageInfoArr : public tAutoArray<tPrgCoverageInfo> {
 public:
  // The record of that name, created when missing.
  tPrgCoverageInfo* Element(const char* name);
  // Inserts in order; when a record of that name exists it is returned and
  // `info` is left to the caller.
  tPrgCoverageInfo* Add(tPrgCoverageInfo* info);

 private:
  // True with `index` at the match, else false with `index` where the name
  // belongs.
  bool Search(const char* name, int& index) const;
};

class tCodeCoverage : public tDebugger {
 public:
  tCodeCoverage() = default;

  int dbgType() override { return 1; }
  void MoveProfileInfo(tFCSList&) override {}
  void viewLocals() override {}
  void viewPrivates() override {}
  void viewPublic() override {}
  void viewStatck() override {}
  void viewVar(const char*) override {}
  void stepInto() override {}
  void stepOver() override {}
  void run() override {}
  void tron() override {}
  void troff() override {}
  void runTo(const char*, int) override {}
  // Records the visit of the node consulted; never stops anything.
  int getAction() override;
  void CompileError(const char*, const char*, int) override {}
  void RecoverableException(int, double, const char*, double) override {}
  void UnRecoverableException(int, double, const char*, double) override {}
  using tDebugger::RecoverableException;

  tPrgCoverageInfoArr programs;
  tCriticalSection coverageLock;  // guards `programs`; taken after `lock`
  tString label;                  // kept for the starting command
  bool enabled = true;
};
