#include "vm/env/staticenv.h"

#include "vm/objects/classinst.h"
#include "vm/server/initglbs.h"
#include "vm/env/program.h"

tStaticEnv::tStaticEnv(tProgramAbs* program_) : tLocalEnv(nullptr, nullptr, nullptr, 3), program(program_) {}

tStaticEnv::tStaticEnv(tLocalEnv* owner_, tLocalEnv* referenced_, tProgramAbs* program_)
    : tLocalEnv(owner_, referenced_, 3), program(program_) {}

void tStaticEnv::loadRefVars(tProgramAbs* program_) {
  program = program_;
  tLocalEnv::loadRefVars(program_ ? program_->staticEnv() : nullptr);
}

tClassInterfaceList& tStaticEnv::ClassList() {
  if (!classes) classes = new tClassInterfaceList();
  return *classes;
}

tFunctionList& tStaticEnv::FunctionList() {
  if (!functions) functions = new tFunctionList(glbMethodVarLen);
  return *functions;
}
