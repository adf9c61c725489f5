#include "vm/values/codeblock.h"

#include "lib_base/assertexp.h"
#include "lib_base/logtime.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vekmem.h"
#include "lib_base/vektr.h"
#include "vm/nodes/codeblockref.h"
#include "vm/env/env.h"
#include "vm/values/namedvar.h"
#include "vm/print/srcfile.h"
#include "vm/values/variablelist.h"
#include "vm/values/vmdiag.h"

namespace {
constexpr char kCodeBlockTag[] = "codeblock";
}

void* tCodeBlock::operator new(size_t size) { return vmClassAlloc(size, kCodeBlockTag, 161); }

void tCodeBlock::operator delete(void* block) { vmClassFree(block, kCodeBlockTag, 161); }

tCodeBlock::tCodeBlock(tLocalEnv* creating_) : creating(creating_), weak(creating_ && creating_->kind == 4) {}

tCodeBlock::~tCodeBlock() {
  cbUnlink();
  if (boundNode.object)
    vekLog(vlFatal, "\n[FATAL][SERVER] [Thread %ld] tCodeBlock %p DELETED while referenced at noderefuser list.\n",
           static_cast<long>(vekThreadId()), static_cast<void*>(this));
  if (holderNode.object)
    vekLog(vlFatal, "\n[FATAL][SERVER] [Thread %ld] tCodeBlock %p DELETED while referenced at nodeuser list.\n",
           static_cast<long>(vekThreadId()), static_cast<void*>(this));
}

void tCodeBlock::ForceSourceLine(unsigned l) {
  line = static_cast<int>(l);
  if (compiled) compiled->line = static_cast<int>(l);
}

bool tCodeBlock::transNorel(tLocalEnv*, tSrcFile& target) {
  if (!compiled) return true;
  *target.line(compiled->line > 0 ? compiled->line : -1) += compiled->source ? compiled->source : "";
  return true;
}

// ---- Binding ----

void tCodeBlock::ReleaseFrame() {
  tLocalEnv* old = crEnv;
  crEnv = nullptr;
  if (!old) return;
  // Only a counted binding holds a count of the frame: a block made weak
  // after binding gave its count back already.
  const bool counted = old->holders.Remove(this, &holderNode);
  old->bound.Remove(this, &boundNode);
  if (!counted) return;
  old->DecRefs();
  // A frame whose destructor unbinds its blocks is going already.
  if (old->dying) return;
  if (old->Refs() > 0) {
    if (old->app) old->app->LocalEnvManager()->Add(old);
  } else {
    delete old;
  }
}

void tCodeBlock::setCrEnv(tLocalEnv* frame) {
  if (frame && frame == crEnv && holderNode.object) return;  // bound already
  if (weak && (frame ? frame == creating : (crEnv == creating || !creating))) {
    // Weak there: no count is taken. A counted binding the block took on
    // another frame since it became weak is given back all the same, or
    // that frame would keep the count and list a block that may be gone.
    ReleaseFrame();
    if (frame) {
      crEnv = frame;
      frame->bound.Add(this, &boundNode);
    }
    return;
  }
  ReleaseFrame();
  // A block without a compiled block binds still, so that a value emptied
  // later does not change how its frame is held.
  if (!frame || (compiled && !compiled->general)) return;
  if (frame->kind != 4) DoAssert(kCodeBlockTag, __LINE__, "tCodeBlock::setCrEnv failed", 0);
  frame->IncRefs();
  crEnv = frame;
  frame->holders.Add(this, &holderNode);
  frame->bound.Add(this, &boundNode);
}

void tCodeBlock::derrefCrEnv() {
  if (weak || !crEnv || !crEnv->holders.Remove(this, &holderNode)) return;
  crEnv->DecRefs();
  weak = 1;
  app = crEnv->app;
}

// ---- Sharing ----

tCodeBlock& tCodeBlock::operator=(tCodeBlock* other) {
  if (other == this) return *this;
  // Held across the release: this block may hold the other's only count.
  tCodeBlockRef* shared = other ? other->compiled : nullptr;
  if (shared) ++shared->refs;
  cbUnlink();
  compiled = shared;
  setCrEnv(other ? other->crEnv : nullptr);
  app = other ? other->app : nullptr;
  return *this;
}

void tCodeBlock::setBody(tCodeBlockRef* fresh) {
  cbUnlink();
  compiled = fresh;
}

void tCodeBlock::BreakSelfReferences() {
  // A frame that never had a variable has none that could hold the block
  // (asserting here would end the process from a destructor).
  tVariableList* vars = crEnv->getVarListPointer();
  if (!vars) return;
  tArray<tCodeBlock> selfHeld;
  for (int i = 0; i < vars->Count(); ++i) {
    tNamedVar* var = vars->Items()[i];
    if (!var) DoAssert(kCodeBlockTag, __LINE__, "Invalid NamedVar on tCodeBlock::cbUnlink()", 0);
    tCodeBlock* held = var->currentLetter() == 'B' ? var->get_tCodeBlock() : nullptr;
    if (held && held->compiled == compiled && held->crEnv == crEnv) selfHeld.Add(held);
  }
  if (selfHeld.Count() == 0 || compiled->refs - selfHeld.Count() != 1) return;
  for (int i = 0; i < selfHeld.Count() && compiled; ++i) {
    tCodeBlock* held = selfHeld.Items()[i];
    if (!held->weak) continue;
    if (--compiled->refs > 0) {
      held->compiled = nullptr;
      continue;
    }
    vekLog(vlInfo, "\n[INFO ][SERVER] %s%u%s%p\n", vekTr("[Thread ").Str(), vekThreadId(),
           vekTr("] DELETED SELF REFERENCED CODEBLOCKREF - AT ").Str(), static_cast<void*>(compiled));
    tCodeBlockRef* gone = compiled;
    held->compiled = nullptr;
    compiled = nullptr;
    delete gone;
  }
}

void tCodeBlock::cbUnlink() {
  if (crEnv && compiled) BreakSelfReferences();
  setCrEnv(nullptr);
  if (!compiled) return;
  tCodeBlockRef* old = compiled;
  compiled = nullptr;
  const int before = old->refs--;
  if (before < 1) {
    tString when;
    GetCurrentDateTime(when);
    vekLog(vlFatal, "\n[FATAL][SERVER] [%s]%s%u%s\n", when.Str(), vekTr("[Thread ").Str(), vekThreadId(),
           vekTr("] Code-Block Reference UNDERFLOW on tCodeBlock::cbUnlink()").Str());
  } else if (before == 1) {
    delete old;
  }
}

// ---- Evaluation ----

tCodeBlock* tCodeBlock::eval(tLocalEnv* caller, tArray<tInstrVar>* args, tDebugger* debugger) {
  if (!compiled) return this;
  if (compiled->emptyBody) {
    setNil();
  } else if (compiled->general) {
    tLocalEnv* creation = crEnv;
    if (!caller && !creation && app) caller = app->getCurrentEnv();
    compiled->eval(caller, creation, args, this, debugger);
  } else if (tInstrVar* constant = compiled->resultNode) {
    constant->run(caller ? caller : crEnv, debugger);
    assignRef(*constant);
  }
  return this;
}
