// The debugger base: breakpoint records and their order, the evaluation of a
// text in the paused frame, and the forwarding of run-time errors.
#include "vm/env/debugger.h"

#include <cctype>
#include <cstring>

#include "lib_base/platform.h"
#include "vm/nodes/begseq.h"
#include "vm/values/codeblock.h"
#include "vm/nodes/factory.h"
#include "vm/nodes/ifuncall.h"
#include "vm/env/localenv.h"
#include "vm/nodes/macro.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"

tDebugger* VEKMainDebugger = nullptr;

namespace {

int CompareNames(const tString& a, const char* b) { return _stricmp(a.Str(), b ? b : ""); }

int CompareLines(unsigned a, unsigned b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Clears the evaluating flag (under the lock) however the evaluation ends.
class tEvaluatingScope {
 public:
  explicit tEvaluatingScope(tDebugger& debugger_) : debugger(debugger_) { debugger.evaluating = true; }
  ~tEvaluatingScope() {
    tCSLocker hold(debugger.lock);
    debugger.evaluating = false;
  }
  tEvaluatingScope(const tEvaluatingScope&) = delete;
  tEvaluatingScope& operator=(const tEvaluatingScope&) = delete;

 private:
  tDebugger& debugger;
};

// A client's "call F()" in a 4GL program: the word and its separator go.
bool StripCallWord(tString& text) {
  if (text.Len() < 4) return false;
  const char* s = text.Str();
  for (int i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != "call"[i]) return false;
  text = tString(text.Len() > 5 ? s + 5 : "");
  return true;
}

// Each user-function call among the statements becomes a 4GL function call
// of the name the call resolves to in the outermost frame; the arguments
// move over.
void ReplaceCallsFor4GL(tBeginSequence& result, tPublicEnv* app) {
  for (int i = 0; i < result.Count(); ++i) {
    tInstrVar* node = result[i];
    if (node->eType() != 50) continue;
    auto* call = static_cast<tInterFunctionCall*>(node);
    auto* copy = new t4GLInterFunctionCall(static_cast<unsigned>(call->line), nullptr);
    const char* name = call->FuncName(&app->baseFrame, nullptr);
    copy->SetFuncName(name ? name : "");
    copy->args = call->args;
    call->args = nullptr;
    delete call;
    result.stats.Items()[i] = copy;
  }
}

}  // namespace

// ---- Breakpoints ---------------------------------------------------------------------------

tBreakPoint::tBreakPoint(const char* source_, unsigned line_, const char* condition_, tLocalEnv* frame)
    : line(line_), source(source_ ? source_ : ""), condition(condition_ ? condition_ : ""), conditionCode(0u) {
  if (condition.Len() > 0) Compile(frame);
}

void tBreakPoint::Compile(tLocalEnv* frame) {
  if (!frame || !frame->app) return;
  compiled = true;
  tRtErrorSuppression quiet(frame->app);
  try {
    tMacroAbs macro;
    macro.doIt(condition.Str(), frame, nullptr, 1, &conditionCode);
  } catch (tRtException* error) {
    // The condition compiled but its first run failed: it is kept empty.
    delete error;
    conditionCode.deleteInstr();
  }
}

tInstrVar* tBreakPoint::run(tLocalEnv* frame) {
  if (!compiled && condition.Len() > 0) Compile(frame);
  conditionCode.reset();
  conditionCode.run(frame, nullptr);
  return &conditionCode;
}

int tBrkPointList::Compare(void* a, void* b, void*) {
  auto* left = static_cast<tBreakPoint*>(a);
  auto* right = static_cast<tBreakPoint*>(b);
  const int order = CompareNames(left->source, right->source.Str());
  return order != 0 ? order : CompareLines(left->line, right->line);
}

int tBrkPointList::CompareBrk(const tBreakPoint* record) const {
  const int order = CompareNames(record->source, keySource.Str());
  return order != 0 ? order : CompareLines(record->line, keyLine);
}

void tBrkPointList::Append(tBreakPoint* record) {
  Add(record);
  QuickSort(items, 0, count - 1, this, Compare);
}

bool tBrkPointList::Find(const char* source, unsigned line, int& index) {
  keySource = source ? source : "";
  keyLine = line;
  int low = 0;
  int high = count - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int order = CompareBrk(items[middle]);
    if (order == 0) {
      index = middle;
      return true;
    }
    if (order < 0)
      low = middle + 1;
    else
      high = middle - 1;
    index = low;
  }
  return false;
}

void tBrkPointList::TakeOut(int index) {
  tBreakPoint* record = items[index];
  memmove(items + index, items + index + 1, sizeof(tBreakPoint*) * static_cast<size_t>(count - index - 1));
  --count;
  delete record;
}

bool tBrkPointList::Remove(const char* source, unsigned line) {
  int index = 0;
  if (!Find(source, line, index)) return false;
  TakeOut(index);
  return true;
}

bool tBrkPointList::Remove(const char* condition) {
  for (int i = 0; i < count; ++i) {
    if (_stricmp(items[i]->condition.Str(), condition ? condition : "") != 0) continue;
    TakeOut(i);
    return true;
  }
  return false;
}

// ---- The debugger --------------------------------------------------------------------------

tDebugger::~tDebugger() {
  if (VEKMainDebugger == this) VEKMainDebugger = nullptr;
}

int tDebugger::setAction(eDebugAction next) {
  tCSLocker hold(lock);
  action = next;
  return action;
}

void tDebugger::addBreakPoint(const char* source, unsigned line, const char* condition) {
  tCSLocker hold(lock);
  tLocalEnv* frame = publicEnv ? publicEnv->getCurrentEnv() : nullptr;
  if (source && *source)
    lineBreakPoints.Append(new tBreakPoint(source, line, condition, frame));
  else if (condition)
    exprBreakPoints.Append(new tBreakPoint("", line, condition, frame));
}

void tDebugger::removeBreakPoint(const char* source, unsigned line, const char* condition) {
  tCSLocker hold(lock);
  if (source && *source)
    lineBreakPoints.Remove(source, line);
  else if (condition)
    exprBreakPoints.Remove(condition);
}

void tDebugger::RecoverableException(tPublicEnv* app, int severity, double genCode, const char* description,
                                     double line) {
  tCSLocker hold(lock);
  publicEnv = app;
  RecoverableException(severity, genCode, description, line);
}

void tDebugger::eval(const char* text, tBeginSequence& result, tLocalEnv* frame) {
  tCSLocker hold(lock);
  tEvaluatingScope evaluatingNow(*this);
  result.deleteInstr();
  result.setNil();
  tPublicEnv* app = publicEnv;
  if (!app) return;
  tString working(text ? text : "");
  tProgram* innermost = app->callStack->__lastProgram();
  const bool for4GL = innermost && innermost->eOriginalType() == 2026 && StripCallWord(working);

  tProgramAbs* program = app->getMacroProgram();
  program->deleteInstr();
  int errorLine = 0;
  int errorColumn = 0;
  tString message;
  if (!program->compile(working.Str(), app, errorLine, errorColumn, message, 0, 0, 0)) {
    program->deleteInstr();
    return;
  }
  result.moveInstr(program);
  if (for4GL) ReplaceCallsFor4GL(result, app);

  // An error while the text runs is the user's to see in the value, not the
  // application's to handle.
  tRtErrorSuppression quiet(app);
  if (!frame) frame = app->getCurrentEnv();
  try {
    if (frame) result.run(frame, nullptr);
    // A block value is what the user asked to run: it runs once.
    if (result.currentLetter() == 'B') {
      if (tCodeBlock* block = result.get_tCodeBlock()) block->eval(app->getCurrentEnv(), nullptr, nullptr);
    }
  } catch (tRtException* error) {
    delete error;
  }
}
