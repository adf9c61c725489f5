#include "vm/nodes/statlist.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "lib_base/assertexp.h"
#include "lib_base/vektr.h"
#include "vm/env/debugger.h"
#include "vm/env/env.h"
#include "vm/nodes/instrname.h"
#include "vm/env/replay.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/stacklinker.h"

namespace {

constexpr char kFile[] = "statlist";
constexpr int kGoto = 64;

// Codes that leave the run index on the member that answered them.
bool IndexStays(int code) { return code == 1 || code == 512 || code == 1024 || code == 4096 || (code & 0x80); }

// "<message> in file <file> at line <line>\n" of an assertion raised by a member.
tString AssertionText(const tAssertException& e) {
  tString text = e.message && *e.message ? tString(e.message) : vekTr("assert failed");
  char number[16];
  snprintf(number, sizeof number, "%u", e.line);
  text += " ";
  text += vekTr("in file");
  text += " ";
  text += e.file ? e.file : "";
  text += " ";
  text += vekTr("at line");
  text += " ";
  text += number;
  text += "\n";
  return text;
}

// Reports a member's assertion as recoverable run-time error 56 of the frame
// (kind 2 when it was raised quietly); the exception object is deleted first.
void ReportAssertion(tLocalEnv* frame, tInstrVar* member, tAssertException* raised) {
  const tString text = AssertionText(*raised);
  const int kind = raised->quiet ? 2 : 3;
  delete raised;
  frame->RecoverableException(kind, 56, text.Str(), member->line);
}

// A path recorded while linking in memory holds its outermost position at
// the bottom and only as many positions as were pushed; one read back from a
// stream pops its outermost position first. While a jump follows a path
// recorded in memory, the path is put into the read shape (and back after).
// Which shape a path has is told by its linker (only a linker made by
// linking has a stack of its own), never by the path's count: a jump pops
// a read path empty, and taking it for a memory path then would re-arm it
// with no positions at all.
class tPathOrder {
 public:
  tPathOrder(tStackSymbolTree* tree_, const tStackLinker& owner) : tree(owner.current ? tree_ : nullptr) {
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

tStatList::tStatList(int n) {
  if (n) stats.SetCapacity(n);
  addInstr(n);
}

tStatList::tStatList(tInstrVar* node) {
  if (!node) return;
  stats.SetCapacity(2);
  stats.Add(node);
}

tStatList::~tStatList() {
  for (int i = 0; i < stats.Count(); ++i) {
    tInstrVar* node = stats.Items()[i];
    stats.Items()[i] = nullptr;
    delete node;
  }
  stats.tArray<tInstrVar>::Destroy();
  delete linker;
}

// ---- Building ----------------------------------------------------------------------------------

void tStatList::Add(tInstrVar* node) {
  if (!node) return;
  stats.Add(node);
  if (line > 0 && node->line < line) line = node->line;
}

void tStatList::addInstr(int n) {
  for (int i = 0; i < n; ++i) Add(new tInstrVar());
}

void tStatList::Insert(int pos, tInstrVar* node) {
  auto* plain = node && node->eType() == eStatList ? dynamic_cast<tStatList*>(node) : nullptr;
  if (!plain) {
    stats.Insert(node, pos);
    return;
  }
  for (int i = 0; i < plain->Count(); ++i) stats.Insert(plain->stats.Items()[i], pos + i);
  plain->stats.tArray<tInstrVar>::Destroy();
  delete plain;
}

void tStatList::moveInstr(tStatList* src) {
  if (!src || src == this) return;
  for (int i = 0; i < src->Count(); ++i) Add(src->stats.Items()[i]);
  src->stats.tArray<tInstrVar>::Destroy();
}

void tStatList::deleteInstr() {
  for (int i = 0; i < stats.Count(); ++i) {
    tInstrVar* node = stats.Items()[i];
    stats.Items()[i] = nullptr;
    delete node;
  }
  stats.tArray<tInstrVar>::Destroy();
}

tInstrVar* tStatList::clone() {
  std::unique_ptr<tStatList> copy(new tStatList());
  copy->line = line;
  copy->stats.SetCapacity(stats.Count());
  for (int i = 0; i < stats.Count(); ++i)
    if (tInstrVar* node = stats.Items()[i]) copy->Add(node->clone());
  return copy.release();
}

tInstrVar* tStatList::walkNode(eWalkOp op, void* data) {
  switch (static_cast<int>(op)) {
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
      for (int i = 0; i < stats.Count(); ++i)
        if (tInstrVar* node = stats.Items()[i]) stats.Items()[i] = node->walkNode(op, data);
      return this;
    case 4: {
      std::unique_ptr<tStatList> walked(new tStatList());
      walked->line = line;
      for (int i = 0; i < stats.Count(); ++i)
        if (tInstrVar* node = stats.Items()[i]) walked->Add(node->walkNode(op, data));
      return walked.release();
    }
    default:
      return tInstrVar::walkNode(op, data);
  }
}

// ---- Values and links -----------------------------------------------------------------------

void tStatList::link(tProgramAbs* program, tInterFunctionAbs* function) {
  for (int i = 0; i < Count(); ++i) stats[i]->link(program, function);
}

void tStatList::reset() {
  tInstrVar::reset();
  for (int i = 0; i < Count(); ++i) stats[i]->reset();
}

void tStatList::newValue() {
  tInstrVar::newValue();
  for (int i = 0; i < Count(); ++i) stats[i]->newValue();
}

void tStatList::deleteValue() {
  tInstrVar::deleteValue();
  for (int i = 0; i < Count(); ++i) stats[i]->deleteValue();
}

int tStatList::RealSourceLine() {
  if (Count() > 0)
    if (const int first = stats[0]->RealSourceLine()) return first;
  return line;
}

void tStatList::ForceSourceLine(unsigned l) {
  if (lineGuard) return;
  lineGuard = 1;
  line = static_cast<int>(l);
  for (int i = 0; i < Count(); ++i) stats[i]->ForceSourceLine(l);
  lineGuard = 0;
}

void tStatList::getSizeInfo(unsigned& total) {
  if (Count() == 0 || sizeGuard) return;
  sizeGuard = 1;
  for (int i = 0; i < Count(); ++i)
    if (tInstrVar* node = stats.Items()[i]) node->tInstrVar::getSizeInfo(total);
  sizeGuard = 0;
  total += 128;
}

// ---- Running ----------------------------------------------------------------------------------

int tStatList::run(tLocalEnv* frame, tDebugger* debugger) {
  if (Count() == 0) {
    setNil();
    return 0;
  }
  int index = 0;
  return run(frame, debugger, index);
}

int tStatList::run(tLocalEnv* frame, tDebugger* debugger, int& index) {
  setNil();
  const int n = Count();
  if (n == 0) return 0;
  if (!frame) DoAssert(kFile, __LINE__, "ENV == NULL", 1);
  // The compiler's scratch frame runs lists without an application.
  tPublicEnv* e = frame->app;
  for (int p = index;;) {
    tInstrVar* s = stats[p];
    if (e) {
      ++e->statementCount;
      if (e->getDEZMOReplayProfiler()) ReplayStatement(frame, s->line);
    }
    int result;
    try {
      s->linkedRun = linkedRun;
      result = s->run(frame, e ? e->Debugger() : nullptr);
    } catch (tAssertException* raised) {
      ReportAssertion(frame, s, raised);
      result = 0;
    }
    bool jumping = result == kGoto || (e && e->pendingGoto.Len() > 0);
    while (jumping) {
      int landed = p;
      const eJumpEnd end = ResolveJump(frame, debugger, s, result, landed);
      if (end == eJumpLeaves) {
        index = p;
        return result;
      }
      // The list runs on from the member the jump landed on (the label, or
      // the member whose own list took the rest of the path); a loop that
      // resumed after the landing is the member to go on after, and one
      // that jumped again is resolved in turn.
      if (end == eJumpLanded) {
        p = landed;
        s = stats[p];
      }
      jumping = end == eJumpResumed && (result == kGoto || (e && e->pendingGoto.Len() > 0));
    }
    index = p;
    if (IndexStays(result)) {
      assignRef(*s);
      return result;
    }
    index = p + 1;
    if (result != 0 || p + 1 >= n) {
      assignRef(*s);
      return result;
    }
    ++p;
  }
}

tStatList::eJumpEnd tStatList::ResolveJump(tLocalEnv* frame, tDebugger* debugger, tInstrVar* s, int& result,
                                          int& landed) {
  if (!linker) {
    assignRef(*s);
    result = kGoto;
    return eJumpLeaves;
  }
  tPublicEnv* e = frame->app;
  // The label comes from the member that jumped; once a jump has landed and
  // answered GOTO again, from the member it landed on, whose value then
  // refers to the GOTO that was not resolved below it.
  tInstrVar* raiser = s;
  do {
    tString label;
    if (raiser->currentLetter() == 'C') label = raiser->get_tString();
    if (label.Len() == 0 && e) label = e->pendingGoto;
    tStackSymbolTree* tree = linker->getSymbolTree(label);
    if (e) e->pendingGoto = tString();
    if (!tree) {
      assignRef(*raiser);
      result = kGoto;
      return eJumpLeaves;
    }
    tPathOrder order(tree, *linker);
    tree->path->prepare();
    result = runGoto(frame, debugger, tree, landed);
    raiser = stats[landed];
  } while (result == kGoto);
  if (result == 0 && s->resumeAfterJump) {
    s->linkedRun = linkedRun;
    result = s->run(frame, debugger);
    return eJumpResumed;
  }
  return eJumpLanded;
}

int tStatList::MemberOf(int position) {
  int counted = -1;
  for (int i = 0; i < Count(); ++i) {
    tInstrVar* node = stats.Items()[i];
    if (node && node->eType() == eLocalDefs) continue;
    if (++counted == position) return i;
  }
  // Not a member: the list's own assertion reports it.
  return Count();
}

int tStatList::runGoto(tLocalEnv* frame, tDebugger* debugger, tStackSymbolTree* tree, int& index) {
  DebuggerStep(debugger, frame, this);
  index = MemberOf(tree->path->pop());
  tInstrVar* s = stats[index];
  const int result = s->runLinked(frame, debugger, linkedRun, tree);
  if (result == 1 || result == kGoto) assignRef(*s);
  return result;
}

int tStatList::runLinked(tLocalEnv* frame, tDebugger* debugger, tStackSymbolTree* tree) {
  // A jump re-resolved by this list follows a path of its own linker.
  std::optional<tPathOrder> order;
  for (;;) {
    DebuggerStep(debugger, frame, this);
    const int member = MemberOf(tree->path->pop());
    tInstrVar* s = stats[member];
    const int result = s->runLinked(frame, debugger, linkedRun, tree);
    if (result == kGoto) {
      tStackSymbolTree* next =
          linker && s->currentLetter() == 'C' ? linker->getSymbolTree(s->get_tString()) : nullptr;
      if (next) {
        order.reset();
        order.emplace(next, *linker);
        next->path->prepare();
        tree = next;
        continue;
      }
      assignRef(*s);
      return kGoto;
    }
    if (result == 1) {
      assignRef(*s);
      return 1;
    }
    if (member + 1 >= Count()) return result;
    int index = member + 1;
    return run(frame, debugger, index);
  }
}

void tStatList::stackLink(tStackLinker* target) {
  int position = 0;
  for (int i = 0; i < Count(); ++i) {
    tInstrVar* node = stats.Items()[i];
    if (node && node->eType() == eLocalDefs) continue;
    target->current->push(position);
    if (node) node->stackLink(target);
    target->current->pop();
    ++position;
  }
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

// ---- Printing -----------------------------------------------------------------------------------

bool tStatList::transNorel(tLocalEnv* frame, tSrcFile& target) {
  const bool asList = frame && frame->exprListFlag;
  if (frame) frame->exprListFlag = 0;
  if (Count() == 0) return true;
  const char* separator = asList ? ", " : "; ";
  bool result = true;
  for (int k = 0; k < Count(); ++k) {
    tInstrVar* node = stats[k];
    if (k == 0) {
      if (node->line == 0) node->line = line;
    } else {
      tInstrVar* prev = stats[k - 1];
      if (prev->line == 0) prev->line = node->line;
      if (node->line == 0) node->line = target.lastLine();
      if (node->line > 0 && (node->line == prev->line || node->line == target.lastLine()))
        *target.line(node->line) += separator;
    }
    result = node->transNorel(frame, target);
    if (!result) break;
    if (k + 1 < Count() && bodyPrint && node->eType() == eReturn) break;
  }
  return result;
}

bool tStatList::transCpp(tLocalEnv* frame, tSrcFile& target) {
  for (int i = 0; i < Count(); ++i)
    if (!stats[i]->transCpp(frame, target)) break;
  return true;
}

bool tStatList::translate(tLocalEnv* frame, eLanguage language, const char* prefix, tString& out) {
  bool result = true;
  if (static_cast<int>(language) == 10) {
    if (Count() == 0) return true;
    if (prefix) out += prefix;
    out += "{\n";
    tString inner(prefix ? prefix : "");
    inner += "  ";
    for (int i = 0; i < Count(); ++i) {
      result = stats[i]->translate(frame, language, inner.Str(), out);
      if (!result) break;
    }
    if (prefix) out += prefix;
    out += "}\n";
    return result;
  }
  const int prefixLength = prefix ? static_cast<int>(strlen(prefix)) : 0;
  for (int i = 0; i < Count(); ++i) {
    result = stats[i]->translate(frame, language, prefix, out);
    if (!result) break;
    if (prefix) out += prefix;
  }
  if (prefixLength > 0 && out.Len() >= prefixLength && strcmp(out.Str() + out.Len() - prefixLength, prefix) == 0)
    out.Remove(out.Len() - prefixLength, prefixLength);
  return result;
}
