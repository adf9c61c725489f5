#include "compiler/repository/rponorel.h"

#include "vm/program.h"
#include "vm/publicenv.h"

std::unique_ptr<tProgram> tRPONorel::Compile(tPublicEnv* app, const char* source, const char* text, int& line,
                                             int& column, tString& message) {
  auto program = std::make_unique<tProgram>(source, app);
  // The list does not own its programs.
  app->getProgramList().Destroy();
  if (!program->compile(text, app, line, column, message, 0, 0, 0)) return nullptr;
  return program;
}
