#include "tests/support/engine_host.h"

#include <memory>

#include "compiler/norelparse/ayaccclass.h"
#include "lib_base/assertexp.h"
#include "vm/env.h"
#include "vm/funcs.h"
#include "vm/identifier.h"
#include "vm/ifuncall.h"
#include "tests/support/memory_repository.h"
#include "vm/interfunct.h"
#include "vm/ivstream.h"
#include "vm/program.h"
#include "vm/throw.h"
#include "vm/varlist.h"

struct EngineHost::State {
  bool reloaded = false;
  tPublicEnv env;
  // The application a reloaded program runs in; its program is declared
  // after it so that it goes first.
  std::unique_ptr<tPublicEnv> loadedEnv;
  std::unique_ptr<tProgram> program;
};

EngineHost::EngineHost(bool reloaded) {
  norelparse::RegisterNorelParser();
  state = new State();
  state->reloaded = reloaded;
  if (reloaded) MemoryRepository::Install();
}

EngineHost::~EngineHost() {
  const bool reloaded = state->reloaded;
  delete state;
  if (reloaded) MemoryRepository::Remove();
}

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
  tPublicEnv* runEnv = &env;
  if (state->reloaded) {
    tInstrVarStream stream;
    program.save(&stream);
    MemoryRepository::Objects()[sourceName] = Bytes(stream.Data(), stream.Data() + stream.DataLength());
    state->program.reset();
    state->loadedEnv = std::make_unique<tPublicEnv>();
    runEnv = state->loadedEnv.get();
    state->program.reset(runEnv->loadProgram(sourceName.c_str()));
    if (!state->program) return out + "reload failed";
  }
  auto* list = new tStatList(1u);
  for (double a : args) {
    auto* arg = new tConst(1u, eConstNumber, std::to_string(a).c_str());
    list->Add(arg);
  }
  tInterFunctionCall call(1u, nullptr, list, nullptr);
  call.SetFuncName(function.c_str());
  try {
    call.run(&runEnv->baseFrame, nullptr);
  } catch (tRtException* e) {
    out += "error " + std::to_string(static_cast<int>(e->code)) + ": " + e->message.Str();
    delete e;
    return out;
  } catch (tBreak& broken) {
    // A BREAK (or THROW) that no sequence or TRY took.
    out += (broken.eType() == 103 ? "unhandled THROW " : "unhandled BREAK ") + Shown(&runEnv->baseFrame, broken);
    return out;
  } catch (tNorelThrow* thrown) {
    out += "unhandled THROW " + Shown(&runEnv->baseFrame, *thrown);
    delete thrown;
    return out;
  } catch (tAssertException* e) {
    // One that no statement turned into an error (reading a body, say): a
    // line of its own rather than the end of the whole test program.
    out += std::string("assertion ") + (e->file ? e->file : "") + ":" + std::to_string(e->line) + " " +
           (e->message ? e->message : "");
    delete e;
    return out;
  }
  return out + Shown(&runEnv->baseFrame, call);
}
