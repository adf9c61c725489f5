#include "vm/statlist.h"

#include <cstring>
#include <utility>

#include "lib_base/assertexp.h"
#include "vm/env.h"
#include "vm/runproto.h"
#include "vm/factory.h"
#include "vm/srcfile.h"
#include "vm/stacklinker.h"

tStatList::tStatList(int n) {
  for (int i = 0; i < n; ++i) stats.Add(tNorelFactory::getInstrVar(0));
}

tStatList::~tStatList() { delete linker; }

void tStatList::Add(tInstrVar* node) {
  if (!node) return;
  stats.Add(node);
  if (line > 0 && node->line > 0 && node->line < line) line = node->line;
}

int tStatList::run(tLocalEnv* frame, tDebugger* debugger) {
  if (Count() == 0) {
    setNil();
    return rcNone;
  }
  int index = 0;
  return run(frame, debugger, index);
}

namespace {
// A path recorded in memory holds its outermost position at the bottom;
// one read back from a stream pops it first. While a jump follows a path
// recorded in memory, the path is turned into the read shape (and back).
class tPathOrder {
 public:
  tPathOrder(tStackSymbolTree* tree_, bool inMemory) : tree(inMemory ? tree_ : nullptr) {
    if (!tree) return;
    savedHigh = tree->path->highIndex;
    savedCount = tree->path->count;
    Reverse();
    tree->path->highIndex = static_cast<int>(savedCount) - 1;
  }
  ~tPathOrder() {
    if (!tree) return;
    Reverse();
    tree->path->highIndex = savedHigh;
    tree->path->count = savedCount;
  }
  tPathOrder(const tPathOrder&) = delete;
  tPathOrder& operator=(const tPathOrder&) = delete;

 private:
  void Reverse() {
    int* positions = tree->path->positions;
    for (unsigned i = 0, j = savedCount; i + 1 < j; ++i, --j) std::swap(positions[i], positions[j - 1]);
  }
  tStackSymbolTree* tree;
  int savedHigh = 0;
  unsigned savedCount = 0;
};
}  // namespace

int tStatList::run(tLocalEnv* frame, tDebugger* debugger, int& index) { return runFrom(frame, debugger, index, nullptr); }

int tStatList::runFrom(tLocalEnv* frame, tDebugger* debugger, int& index, tStackSymbolTree* entry) {
  tPublicEnv* app = frame ? frame->app : nullptr;
  while (index < Count()) {
    tInstrVar* node = stats[index];
    int code;
    try {
      code = entry && entry->path->count > 0 ? node->runLinked(frame, debugger, entry) : node->run(frame, debugger);
    } catch (tAssertException* e) {
      ReportAssertion(frame, node->line, e);
      code = rcNone;
    }
    entry = nullptr;
    if (app) ++app->statementCount;
    // A jump: the label is searched among the list's own; the element on
    // its path runs while the path is in read shape.
    while (code == rcGoto && linker) {
      tString name = node->currentLetter() == 'C' ? node->get_tString() : tString();
      if (name.Len() == 0 && app) name = app->pendingGoto;
      if (app) app->pendingGoto = tString();
      tStackSymbolTree* tree = linker->getSymbolTree(name);
      if (!tree) break;
      tPathOrder order(tree, linker->current != nullptr);
      tree->path->prepare();
      const int target = IndexOfOrdinal(tree->path->pop());
      if (target < 0) break;
      index = target;
      node = stats[index];
      try {
        code = tree->path->count > 0 ? node->runLinked(frame, debugger, tree) : node->run(frame, debugger);
      } catch (tAssertException* e) {
        ReportAssertion(frame, node->line, e);
        code = rcNone;
      }
    }
    if (code == rcNone) {
      ++index;
      if (index >= Count()) {
        assignRef(*node);
        return rcNone;
      }
      continue;
    }
    if (code == rcLoop || code == rcExit || code == 256 || code == 2048) ++index;
    assignRef(*node);
    return code;
  }
  return rcNone;
}

int tStatList::runLinked(tLocalEnv* frame, tDebugger* debugger, tStackSymbolTree* path) {
  if (!path || path->path->count == 0) return run(frame, debugger);
  int index = IndexOfOrdinal(path->path->pop());
  if (index < 0) return rcNone;
  return runFrom(frame, debugger, index, path);
}

int tStatList::IndexOfOrdinal(int ordinal) const {
  for (int i = 0, n = 0; i < Count(); ++i) {
    if (stats[i]->eType() == 6) continue;
    if (n++ == ordinal) return i;
  }
  return -1;
}

void tStatList::doStackLink() {
  delete linker;
  linker = new tStackLinker();
  stackLink(linker);
  if (linker->paths.Count() == 0) {
    delete linker;
    linker = nullptr;
  }
}

void tStatList::stackLink(tStackLinker* target) {
  if (!target->current) return;
  for (int i = 0, n = 0; i < Count(); ++i) {
    if (stats[i]->eType() == 6) continue;
    target->current->push(n++);
    stats[i]->stackLink(target);
    target->current->pop();
  }
}

void tStatList::link(tProgramAbs* program, tInterFunctionAbs* function) {
  for (int i = 0; i < Count(); ++i) stats[i]->link(program, function);
}

void tStatList::reset() {
  tInstrVar::reset();
  for (int i = 0; i < Count(); ++i) stats[i]->reset();
}

void tStatList::newValue() {
  for (int i = 0; i < Count(); ++i) stats[i]->newValue();
}

void tStatList::deleteValue() {
  for (int i = 0; i < Count(); ++i) stats[i]->deleteValue();
}

void tStatList::ForceSourceLine(unsigned l) {
  tInstrVar::ForceSourceLine(l);
  for (int i = 0; i < Count(); ++i) stats[i]->ForceSourceLine(l);
}

bool tStatList::transNorel(tLocalEnv* frame, tSrcFile& target) {
  const bool asList = frame && frame->exprListFlag;
  if (frame) frame->exprListFlag = 0;
  for (int i = 0; i < Count(); ++i) {
    tInstrVar* node = stats[i];
    if (i > 0) {
      const int at = node->line > 0 ? node->line : target.lastLine();
      if (at > 0 && at == target.lastLine()) *target.line(at) += asList ? ", " : "; ";
    }
    if (!node->transNorel(frame, target)) return false;
  }
  return true;
}

bool tStatList::transCpp(tLocalEnv* frame, tSrcFile& target) {
  for (int i = 0; i < Count(); ++i) {
    if (!stats[i]->transCpp(frame, target)) return false;
    if (strcmp(target.expr.Str(), "__rpnCalc.Use()") != 0) {
      tString* text = target.line(-1);
      *text += "__rpnCalc.Enter(";
      *text += target.expr;
      *text += ");";
    }
    target.expr = tString();
  }
  return true;
}

bool tStatList::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  bool result = true;
  const int separatorLength = separator ? static_cast<int>(strlen(separator)) : 0;
  for (int i = 0; i < Count(); ++i) {
    result = stats[i]->translate(frame, language, separator, out);
    if (!result) return false;
    if (separator) out += separator;
  }
  if (separatorLength > 0 && Count() > 0 && out.Len() >= separatorLength &&
      strcmp(out.Str() + out.Len() - separatorLength, separator) == 0)
    out.Remove(out.Len() - separatorLength, separatorLength);
  return result;
}
