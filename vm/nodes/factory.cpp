#include "vm/nodes/factory.h"

#include "lib_base/locks.h"
#include "vm/env/appbase.h"
#include "vm/values/codeblock.h"
#include "vm/env/localenv.h"
#include "vm/nodes/macroiv.h"
#include "vm/values/namedvar.h"
#include "vm/env/program.h"
#include "vm/nodes/statlist.h"

namespace {
tCriticalSection& FactoryLock() {
  static tCriticalSection* lock = new tCriticalSection();
  return *lock;
}

// Made on first request and never released: constants borrow them for the
// process's whole life.
tInstrVar* Shared(tInstrVar*& slot, unsigned char on) {
  FactoryLock().Enter();
  if (!slot) {
    auto* value = new tInstrVar();
    *value = on;
    slot = value;
  }
  tInstrVar* answer = slot;
  FactoryLock().Exit();
  return answer;
}

tInstrVar* trueValue = nullptr;
tInstrVar* falseValue = nullptr;
}  // namespace

tInstrVar* tNorelFactory::getInstrVarTrue() { return Shared(trueValue, 1); }

tInstrVar* tNorelFactory::getInstrVarFalse() { return Shared(falseValue, 0); }

tInstrVar* tNorelFactory::getInstrVar(tInstrVar& source, unsigned char) {
  auto* copy = new tInstrVar(static_cast<unsigned>(source.line > 0 ? source.line : 0));
  copy->assign(source);
  return copy;
}

tStatList* tNorelFactory::getStatList() { return new tStatList(); }

tStatList* tNorelFactory::getStatList(int count) { return new tStatList(count); }

tStatList* tNorelFactory::getStatList(unsigned line) { return new tStatList(line); }

tMacroAbs* tNorelFactory::getMacroAbs() { return new tMacroAbs(); }

tNamedVar* tNorelFactory::getNamedVar(int hash, const char* name, tLocalEnv* frame, unsigned char flag) {
  return new tNamedVar(hash, name, frame, flag);
}

tProgramAbs* tNorelFactory::getProgramAbs() { return new tProgramAbs(); }

tSetKeyItem::tSetKeyItem(short key_, tCodeBlock* block_, const tString& cargo_) : key(key_) {
  block.ValueType('B');
  if (block_ && block_->crEnv) block_->crEnv->IncRefs();
  block.setCB(block_);
  cargo = cargo_;
}

tSetKeyItem* tNorelFactory::getSetKeyItem(short key, tCodeBlock* block, tString cargo) {
  return new tSetKeyItem(key, block, cargo);
}

t4GLInterFunctionCall* tNorelFactory::get4GLInterFunctionCall(unsigned line, tFunctionCallArr* calls) {
  return new t4GLInterFunctionCall(line, calls);
}
