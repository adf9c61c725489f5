// The code-coverage collector and the application's side of it.
#include "vm/env/codecoverage.h"

#include "lib_base/platform.h"
#include "lib_base/veklog.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/stack.h"

// ---- Records -------------------------------------------------------------------------------

void tPrgCoverageInfo::Add(int line) {
  if (line < 0) return;
  if (hits.size() <= static_cast<size_t>(line)) hits.resize(static_cast<size_t>(line) + 1, 0);
  // Nodes of one line reached one after another are one visit.
  if (line != lastLine) ++hits[static_cast<size_t>(line)];
  lastLine = line;
}

bool tPrgCoverageInfoArr::Search(const char* name, int& index) const {
  int low = 0;
  int high = count - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int order = _stricmp(items[middle]->name.Str(), name ? name : "");
    if (order == 0) {
      index = middle;
      return true;
    }
    if (order < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  index = low;
  return false;
}

tPrgCoverageInfo* tPrgCoverageInfoArr::Element(const char* name) {
  int index = 0;
  if (Search(name, index)) return items[index];
  return Add(new tPrgCoverageInfo(name));
}

tPrgCoverageInfo* tPrgCoverageInfoArr::Add(tPrgCoverageInfo* info) {
  if (!info) return nullptr;
  int index = 0;
  if (Search(info->name.Str(), index)) return items[index];
  if (index >= count)
    tArray<tPrgCoverageInfo>::Add(info);
  else
    Insert(info, index);
  return info;
}

// ---- The collector -------------------------------------------------------------------------

int tCodeCoverage::getAction() {
  if (!enabled || !currentNode || !publicEnv) return 0;
  const int line = currentNode->line;
  if (line <= 0) return 0;
  currentLine = line;
  tStackNode* innermost = publicEnv->callStack->Innermost();
  tFunction* function = innermost ? innermost->function : nullptr;
  const int kind = function ? function->eType() : 0;
  // User functions, methods and code blocks belong to a program.
  if (kind != 67 && kind != 68 && kind != 69) return 0;
  auto* program = dynamic_cast<tProgram*>(static_cast<tInterFunctionAbs*>(function)->program);
  if (!program || program->srcName.Len() == 0) return 0;
  tCSLocker hold(coverageLock);
  programs.Element(program->SrcName(nullptr))->Add(line);
  return 0;
}

// ---- The application's side ------------------------------------------------------------------

tCodeCoverage* tPublicEnv::getCoverage() const {
  return debugger && debugger->dbgType() == 1 ? dynamic_cast<tCodeCoverage*>(debugger) : nullptr;
}

void tPublicEnv::setCoverage(tCodeCoverage* coverage) {
  if (coverage && debugger && debugger != coverage) {
    vekLog(vlWarn, "Unable to set Coverage on Thread %ld -- Already being DEBUGGED.", static_cast<long>(ThreadID()));
    return;
  }
  debugger = coverage;
}
