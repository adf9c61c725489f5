// Expression texts translated into the query and filter languages that the
// table drivers request.
#include "vm/env/localenv.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"

tLocalEnv* tPublicEnv::RunningFrame() {
  for (int i = callStack->Depth(); i >= 0; --i)
    if (tLocalEnv* local = (*callStack)[i].local) return local;
  return &baseFrame;
}

int tPublicEnv::translate(eLanguage language, const char* expression, const char* separator, tString& out) {
  tProgramAbs* program = getMacroProgram();
  program->deleteInstr();
  int line = 0;
  int column = 0;
  tString message;
  if (!expression || !program->compile(expression, this, line, column, message, 0, 0, 0)) {
    program->deleteInstr();
    return 0;
  }
  return program->translate(RunningFrame(), language, separator, out) ? 1 : 0;
}
