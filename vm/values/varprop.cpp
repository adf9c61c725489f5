#include "vm/values/varprop.h"

#include "lib_base/vektr.h"
#include "vm/values/codeblock.h"
#include "vm/env/env.h"
#include "vm/values/flagscope.h"

namespace {

// The recursion error of an accessor that re-enters its own variable.
void RaiseRecursion(tPublicEnv* app, const char* prefix, const char* name) {
  tString message = vekTr(prefix);
  message += name ? name : "";
  if (app) app->RecoverableException(3, 56, message.Str());
  throw new tRtException(3, 56, message.Str());
}

}  // namespace

tVarProp::tVarProp(tPublicEnv* app_, tCodeBlock* block, const char* name)
    : app(app_), propName(GlobalSymTab().getSymTabRef(name, 0)) {
  accessor.setCB(block);
}

tVarProp::~tVarProp() = default;

void tVarProp::RunGetter() {
  tCodeBlock* block = accessor.get_tCodeBlock();
  if (!block) return;
  tFlagScope running(getGuard);  // cleared even when the accessor fails
  if (tInstrVar* result = block->_eval()) assign(*result);
}

void tVarProp::GetProperty() {
  if (getGuard) {
    RaiseRecursion(app, "Recursivity on VarSetGet GET of ", propName);
    return;
  }
  if (cacheFlag && Type() != 'U') return;
  RunGetter();
}

void tVarPropWorking::GetProperty() {
  if (cacheFlag) return;
  if (getGuard) {
    RaiseRecursion(app, "Recursivity on VarSetGet GET of ", propName);
    return;
  }
  RunGetter();
}

void tVarProp::SetProperty() {
  if (setGuard) {
    RaiseRecursion(app, "Recursivity on VarSetGet SET of ", propName);
    return;
  }
  tCodeBlock* block = accessor.get_tCodeBlock();
  if (!block) return;
  tFlagScope running(setGuard);
  if (tInstrVar* result = block->_eval(this)) assign(*result);
}
