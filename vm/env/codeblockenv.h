// The frame a code block runs in (kind 7). Its owner is the frame that
// evaluates the block; the creation frame is the one the block value
// captured, which may belong to a function that has returned already. Names
// resolve through the block's parameters, the creation frame, the
// evaluating frame, work-area fields, the block program's statics,
// privates and publics.
#pragma once

#include "vm/env/localenv.h"

class tProgramAbs;

class tCodeBlockEnv : public tLocalEnv {
 public:
  VM_CLASS_ALLOC("codeblockenv")
  tCodeBlockEnv(tLocalEnv* owner, tPublicEnv* app, tDBEnv* db) : tLocalEnv(owner, app, db, 7) {}

  // While the creating function still runs below the evaluation (or there
  // is no evaluating frame) a first pass looks with the creation frame as
  // owner and the packed key; otherwise, or when that finds nothing, a
  // second pass by text that also sees the evaluating local frame and
  // searches fields regardless of `searchFields`.
  tNamedVar* vars(int bucket, const char* name, unsigned char searchFields, name_as_number* key) override;
  // The block program's own static functions first, then the general
  // lookup with built-ins searched.
  tFunction* func(const char* name, int length, unsigned char checkOnly, unsigned char searchBuiltIns) override;
  using tLocalEnv::func;
  tFunction* func(tFunction* function) { return tLocalEnv::func(function, -1); }

  tLocalEnv* creation = nullptr;  // not owned
  tProgramAbs* program = nullptr;

 private:
  tNamedVar* FirstPass(int bucket, const char* name, unsigned char searchFields, name_as_number* key);
  tNamedVar* SecondPass(int bucket, const char* name);
  // Statics, privates and publics: the tail both passes share.
  tNamedVar* Outer(int bucket, const char* name, int length);
  tNamedVar* Field(int bucket, const char* name);
};
