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

tCodeBlock::~tCodeBlock() {
  if (Bound()) setCrEnv(nullptr);
  cbUnlink();
}

tCodeBlock& tCodeBlock::operator=(tCodeBlock* other) {
  if (other == this) return *this;
  tCodeBlockBody* shared = other ? other->body : nullptr;
  if (shared) ++shared->useCount;  // before the release: the body may be this block's only one
  if (Bound()) setCrEnv(nullptr);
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
  if (Bound()) Unbind();
  crEnv = nullptr;
}

void tCodeBlock::Unbind() {
  crEnv->holders.Remove(this, &holderNode);
  crEnv->bound.Remove(this, &boundNode);
  crEnv->DecRefs();
}

void tCodeBlock::setCrEnv(tLocalEnv* frame) {
  if (frame && frame->kind != 4) DoAssert(kCodeBlockTag, __LINE__, "tCodeBlock::setCrEnv failed", 0);
  if (frame && frame == crEnv && Bound()) return;
  if (Bound()) {
    tLocalEnv* old = crEnv;
    Unbind();
    crEnv = nullptr;
    // A frame whose destructor unbinds its blocks is going already.
    if (!old->dying) {
      if (old->Refs() > 0) {
        if (old->app) old->app->LocalEnvManager()->Add(old);
      } else {
        delete old;
      }
    }
  }
  crEnv = frame;
  if (!frame) return;
  app = frame->app;
  frame->IncRefs();
  frame->holders.Add(this, &holderNode);
  frame->bound.Add(this, &boundNode);
}

void tCodeBlock::cbUnlink() {
  tCodeBlockBody* old = body;
  body = nullptr;
  if (old && --old->useCount < 1) delete old;
}
