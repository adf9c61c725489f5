#include "vm/env/codeblockenv.h"

#include "vm/env/dbenvabs.h"
#include "vm/values/namedvar.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/staticenv.h"

namespace {

int NameLength(tPublicEnv* app) { return app ? app->getVarNameLen() : 10; }

bool ReachableFrom(tLocalEnv* frame, tLocalEnv* target) {
  for (; frame; frame = frame->owner())
    if (frame == target) return true;
  return false;
}

}  // namespace

tNamedVar* tCodeBlockEnv::vars(int bucket, const char* name, unsigned char searchFields, name_as_number* key) {
  if (!owner() || (creation && ReachableFrom(owner(), creation)))
    if (tNamedVar* var = FirstPass(bucket, name, searchFields, key)) return var;
  return SecondPass(bucket, name);
}

tNamedVar* tCodeBlockEnv::Field(int bucket, const char* name) {
  if (kind == 5 || !dbEnv) return nullptr;
  if (app && app->getDisableDBSearchCount() != 0) return nullptr;
  return dbEnv->vars(bucket, name, 1, nullptr);
}

tNamedVar* tCodeBlockEnv::Outer(int bucket, const char* name, int length) {
  if (program)
    if (tNamedVar* var = program->staticEnv()->Find(bucket, name, length, nullptr)) return var;
  tLocalEnv* current = app && app->getCurrentEnv() ? app->getCurrentEnv() : this;
  if (tNamedVar* var = current->searchVar(bucket, name, 2, nullptr)) return var;
  return app ? app->baseFrame.Find(bucket, name, length, nullptr) : nullptr;
}

tNamedVar* tCodeBlockEnv::FirstPass(int bucket, const char* name, unsigned char searchFields, name_as_number* key) {
  // The creation frame stands in as owner for the pass, so that privates
  // are looked for above it, and lends its application and work areas.
  tLocalEnv* evaluating = owner();
  owner(creation);
  if (creation) {
    app = creation->app;
    dbEnv = creation->dbEnv;
  }
  const int length = NameLength(app);
  tNamedVar* var = Find(bucket, name, length, key);
  if (!var && creation && creation->kind == 4) var = creation->Find(bucket, name, length, key);
  if (!var && searchFields) var = Field(bucket, name);
  if (!var) var = Outer(bucket, name, length);
  owner(evaluating);
  if (evaluating) {
    app = evaluating->app;
    dbEnv = evaluating->dbEnv;
  }
  return var;
}

tNamedVar* tCodeBlockEnv::SecondPass(int bucket, const char* name) {
  const int length = NameLength(creation ? creation->app : nullptr);
  tNamedVar* var = Find(bucket, name, length, nullptr);
  if (!var && creation) var = creation->Find(bucket, name, length, nullptr);
  if (!var && owner() && owner()->kind == 4) var = owner()->Find(bucket, name, length, nullptr);
  if (!var) var = Field(bucket, name);
  if (!var) var = Outer(bucket, name, length);
  return var;
}

tFunction* tCodeBlockEnv::func(const char* name, int length, unsigned char, unsigned char) {
  if (program)
    if (tFunction* found = program->staticEnv()->selfFunc(name, length)) return found;
  return tLocalEnv::func(name, length, 0, 1);
}
