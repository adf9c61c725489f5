#include "vm/staticenv.h"

#include "vm/classinst.h"
#include "vm/initglbs.h"
#include "vm/program.h"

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
