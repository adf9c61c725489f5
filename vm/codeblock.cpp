#include "vm/codeblock.h"

#include "lib_base/assertexp.h"
#include "lib_base/vekmem.h"
#include "vm/env.h"
#include "vm/vmdiag.h"

namespace {
constexpr char kCodeBlockTag[] = "codeblock";
}

void* tCodeBlock::operator new(size_t size) { return vmClassAlloc(size, kCodeBlockTag, 161); }

void tCodeBlock::operator delete(void* block) { vmClassFree(block, kCodeBlockTag, 161); }

tCodeBlock::tCodeBlock(tLocalEnv* frame) : crEnv(frame), app(frame ? frame->app : nullptr) {}

tCodeBlock::~tCodeBlock() { cbUnlink(); }

tCodeBlock& tCodeBlock::operator=(tCodeBlock* other) {
  if (other == this) return *this;
  tCodeBlockBody* shared = other ? other->body : nullptr;
  if (shared) ++shared->useCount;  // before the release: the body may be this block's only one
  cbUnlink();
  body = shared;
  crEnv = other ? other->crEnv : nullptr;
  app = other ? other->app : nullptr;
  return *this;
}

void tCodeBlock::setBody(tCodeBlockBody* newBody) {
  if (newBody) ++newBody->useCount;
  cbUnlink();
  body = newBody;
}

tInstrVar* tCodeBlock::eval(tLocalEnv* frame, tArray<tInstrVar>* args, tDebugger*) {
  if (!body) {
    result.setNil();
    return &result;
  }
  body->run(frame ? frame : crEnv, args, result);
  return &result;
}

void tCodeBlock::derrefCrEnv() {
  if (crEnv) app = crEnv->app;
  crEnv = nullptr;
}

void tCodeBlock::setCrEnv(tLocalEnv* frame) {
  crEnv = frame;
  if (frame) app = frame->app;
}

void tCodeBlock::cbUnlink() {
  tCodeBlockBody* old = body;
  body = nullptr;
  if (old && --old->useCount < 1) delete old;
}
