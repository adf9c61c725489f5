// Code-block evaluation from native code: a block run with up to five
// argument values, and a value's block run from a private copy so that the
// block may replace the value it was called through.
#include "vm/values/codeblock.h"
#include "vm/nodes/statlist.h"

tInstrVar* tCodeBlock::evalWith(tInstrVar* const* args, int n) {
  tStatList list(n + 1);
  list[0]->setCB(this);
  for (int i = 0; i < n; ++i) list[i + 1]->assign(*args[i]);
  return eval(nullptr, &list.stats, nullptr);
}

tInstrVar* tCodeBlock::_eval() { return evalWith(nullptr, 0); }

tInstrVar* tCodeBlock::_eval(tInstrVar* a1) {
  tInstrVar* args[] = {a1};
  return evalWith(args, 1);
}

tInstrVar* tCodeBlock::_eval(tInstrVar* a1, tInstrVar* a2) {
  tInstrVar* args[] = {a1, a2};
  return evalWith(args, 2);
}

tInstrVar* tCodeBlock::_eval(tInstrVar* a1, tInstrVar* a2, tInstrVar* a3) {
  tInstrVar* args[] = {a1, a2, a3};
  return evalWith(args, 3);
}

tInstrVar* tCodeBlock::_eval(tInstrVar* a1, tInstrVar* a2, tInstrVar* a3, tInstrVar* a4) {
  tInstrVar* args[] = {a1, a2, a3, a4};
  return evalWith(args, 4);
}

tInstrVar* tCodeBlock::_eval(tInstrVar* a1, tInstrVar* a2, tInstrVar* a3, tInstrVar* a4, tInstrVar* a5) {
  tInstrVar* args[] = {a1, a2, a3, a4, a5};
  return evalWith(args, 5);
}

tInstrVarCodeBlock::~tInstrVarCodeBlock() = default;

namespace {

// Runs the value's block from a local copy holding its own block on the same
// compiled body; the copy goes when the evaluation ends, normally or not.
template <class Run>
void EvalFromCopy(tInstrVarCodeBlock& self, tInstrVar* result, Run run) {
  tInstrVarCodeBlock local;
  local.ValueType('B');
  local.assign(self);
  tCodeBlock* block = local.get_tCodeBlock();
  if (!block) return;
  tInstrVar* value = run(block);
  if (result && value) result->assign(*value);
}

}  // namespace

void tInstrVarCodeBlock::Eval() {
  EvalFromCopy(*this, nullptr, [](tCodeBlock* b) { return b->_eval(); });
}

void tInstrVarCodeBlock::Eval(tInstrVar* result) {
  EvalFromCopy(*this, result, [](tCodeBlock* b) { return b->_eval(); });
}

void tInstrVarCodeBlock::Eval(tInstrVar* result, tInstrVar* a1) {
  EvalFromCopy(*this, result, [&](tCodeBlock* b) { return b->_eval(a1); });
}

void tInstrVarCodeBlock::Eval(tInstrVar* result, tInstrVar* a1, tInstrVar* a2) {
  EvalFromCopy(*this, result, [&](tCodeBlock* b) { return b->_eval(a1, a2); });
}

void tInstrVarCodeBlock::Eval(tInstrVar* result, tInstrVar* a1, tInstrVar* a2, tInstrVar* a3) {
  EvalFromCopy(*this, result, [&](tCodeBlock* b) { return b->_eval(a1, a2, a3); });
}

void tInstrVarCodeBlock::Eval(tInstrVar* result, tInstrVar* a1, tInstrVar* a2, tInstrVar* a3, tInstrVar* a4) {
  EvalFromCopy(*this, result, [&](tCodeBlock* b) { return b->_eval(a1, a2, a3, a4); });
}

void tInstrVarCodeBlock::Eval(tInstrVar* result, tInstrVar* a1, tInstrVar* a2, tInstrVar* a3, tInstrVar* a4,
                              tInstrVar* a5) {
  EvalFromCopy(*this, result, [&](tCodeBlock* b) { return b->_eval(a1, a2, a3, a4, a5); });
}

tInstrVarCodeBlock::operator tCodeBlock*() { return get_tCodeBlock(); }
