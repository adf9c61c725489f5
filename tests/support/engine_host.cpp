#include "tests/support/engine_host.h"

#include <memory>

#include "compiler/norelparse/ayaccclass.h"
#include "vm/env.h"
#include "vm/funcs.h"
#include "vm/identifier.h"
#include "vm/ifuncall.h"
#include "vm/interfunct.h"
#include "vm/program.h"
#include "vm/varlist.h"

struct EngineHost::State {
  tPublicEnv env;
  std::unique_ptr<tProgram> program;
};

EngineHost::EngineHost() {
  norelparse::RegisterNorelParser();
  state = new State();
}

EngineHost::~EngineHost() { delete state; }

namespace {
std::string Shown(tLocalEnv* frame, tInstrVar& value) {
  if (value.currentLetter() == 'A') {
    tVarList* list = value.get_tVarList();
    std::string out = "{";
    for (int i = 0; list && i < list->Count(); ++i) {
      if (i > 0) out += ", ";
      out += Shown(frame, *(*list)[i]);
    }
    return out + "}";
  }
  return convStr(frame, &value).Str();
}
}  // namespace

std::string EngineHost::Run(const std::string& source, const std::string& sourceName, const std::string& function,
                            const std::vector<double>& args) {
  tPublicEnv& env = state->env;
  state->program = std::make_unique<tProgram>(&env);
  tProgram& program = *state->program;
  program.SrcName(sourceName.c_str());
  auto* parser = static_cast<norelparse::AYaccClass*>(env.getYaccClass());
  parser->setMessagesSuppressed(false);
  int line = 0, column = 0;
  tString error;
  const bool ok = program.compile(source.c_str(), &env, line, column, error, 0, 0, 0);
  parser->setMessagesSuppressed(true);
  std::string out;
  for (int i = 0; i < parser->warningCount(); ++i) out += std::string(parser->warning(i)) + "\n";
  if (!ok) return out + "compile error " + std::to_string(line) + ":" + std::to_string(column) + " " + error.Str();
  auto* list = new tStatList(1u);
  for (double a : args) {
    auto* arg = new tConst(1u, eConstNumber, std::to_string(a).c_str());
    list->Add(arg);
  }
  tInterFunctionCall call(1u, nullptr, list, nullptr);
  call.SetFuncName(function.c_str());
  try {
    call.run(&env.baseFrame, nullptr);
  } catch (tRtException* e) {
    out += "error " + std::to_string(static_cast<int>(e->code)) + ": " + e->message.Str();
    delete e;
    return out;
  }
  return out + Shown(&env.baseFrame, call);
}
