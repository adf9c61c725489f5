#include "vm/localenv.h"

#include "lib_base/platform.h"
#include "lib_base/veklog.h"
#include "vm/env.h"
#include "vm/function.h"
#include "vm/ilist.h"
#include "vm/variablelist.h"

tLocalEnv::tLocalEnv(tPublicEnv* app_, unsigned char kind_) : app(app_), kind(kind_) {}

tLocalEnv::~tLocalEnv() { delete vars; }

tVariableList& tLocalEnv::Vars() {
  if (!vars) vars = new tVariableList();
  return *vars;
}

void tLocalEnv::freeVars() {
  if (!vars) return;
  for (int i = 0; i < vars->Count(); ++i) (*vars)[i]->freeVar();
}

tFunction* tLocalEnv::func(tFunction* function, int) {
  if (!function) return nullptr;
  for (int i = 0; i < functions.Count(); ++i) {
    tFunction* listed = functions.Items()[i];
    if (listed->eType() == function->eType() && _stricmp(listed->name(), function->name()) == 0) {
      vekLog(vlWarn, "\nFunction %s duplicated.\n", function->name());
      return nullptr;
    }
  }
  functions.Add(function);
  return function;
}

tFunction* tLocalEnv::func(const char* name, int, unsigned char, unsigned char) {
  if (!name) return nullptr;
  for (int i = 0; i < functions.Count(); ++i)
    if (_stricmp(functions.Items()[i]->name(), name) == 0) return functions.Items()[i];
  return nullptr;
}

void tLocalEnv::unregister(tFunction* function) {
  while (vmlist::RemoveFirst(functions, function)) {
  }
}

tInstrVar* tLocalEnv::RecoverableException(int severity, double genCode, const char* description, double line,
                                           const char* subsystem, const char* operation, const char* text,
                                           double subCode, double extra) {
  if (!app) throw new tRtException(severity, genCode, description);
  return app->RecoverableException(severity, genCode, description, line, subsystem, operation, text, subCode,
                                   extra);
}
