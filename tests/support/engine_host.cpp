#include "tests/support/engine_host.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <cctype>
#include <memory>
#include <optional>

#include "compiler/norelparse/ayaccclass.h"
#include "compiler/repository/managerrpo.h"
#include "db/dbenv/dbenv.h"
#include "lib_base/assertexp.h"
#include "lib_base/datetime.h"
#include "vm/env/env.h"
#include "vm/builtins/funcs.h"
#include "vm/nodes/identifier.h"
#include "vm/server/builtinreg.h"
#include "vm/server/initglbs.h"
#include "vm/env/connerror.h"
#include "vm/env/protocol.h"
#include "vm/nodes/ifuncall.h"
#include "tests/support/memory_repository.h"
#include "tests/support/temp_dir.h"
#include "lib_base/quitexception.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/program.h"
#include "vm/server/serverlog.h"
#include "vm/nodes/throw.h"
#include "vm/values/varlist.h"

using RepositorySet = Halvor::RPO::tManagerRpo;

namespace {
// An application of the host: a plain one, with a thin client when the
// test gives one.
class HostApp : public tPublicEnv {
 public:
  tProtocolHandler* getProtocolHandler() override {
    return handler.getProtocolImpl() ? &handler : tPublicEnv::getProtocolHandler();
  }
  tProtocolHandler handler;
};
}  // namespace

struct EngineHost::State {
  bool reloaded = false;
  std::optional<Repository> repository;
  // What the host replaced while it lives, given back at its end.
  std::string savedIni;
  tManagerRpoFactory savedFactory = nullptr;
  // The server INI file the host wrote ("" when none).
  std::string iniPath;
  tProtocolAbs* client = nullptr;
  HostApp env;
  // The application a reloaded program runs in; its program is declared
  // after it so that it goes first.
  std::unique_ptr<HostApp> loadedEnv;
  std::unique_ptr<tProgram> program;
  // The folder of the applications' error log.
  testsupport::TempDir logDir;
};

void (*EngineHost::prepareApp)(tPublicEnv*) = nullptr;

EngineHost::EngineHost(bool reloaded) { Start(reloaded, nullptr); }

EngineHost::EngineHost(bool reloaded, const std::string& ini) { Start(reloaded, &ini); }

void EngineHost::Start(bool reloaded, const std::string* ini) {
  norelparse::RegisterNorelParser();
  Halvor::DB::RegisterDBEnvFactory();
  state = new State();
  state->reloaded = reloaded;
  if (ini) {
    state->savedIni = IniName();
    state->iniPath = state->logDir.path() + "/server.ini";
    std::ofstream(state->iniPath) << "[HOST]\nROOTPATH=" << state->logDir.path() << "\n" << *ini;
    strncpy(IniName(), state->iniPath.c_str(), 1023);
    IniName()[1023] = '\0';
    state->env.serverName = "HOST";
    state->env.OpenIni(state->iniPath.c_str(), "HOST");
  }
  if (prepareApp) prepareApp(&state->env);
  if (reloaded) MemoryRepository::Install();
}

void EngineHost::SetClient(tProtocolAbs* client) {
  state->client = client;
  state->env.handler.setProtocolImpl(client, 0);
}

EngineHost::EngineHost(const Repository& repository) {
  norelparse::RegisterNorelParser();
  Halvor::DB::RegisterDBEnvFactory();
  state = new State();
  state->repository = repository;
  state->savedIni = IniName();
  state->savedFactory = glbManagerRpoFactory;
  strncpy(IniName(), repository.ini.c_str(), 1023);
  IniName()[1023] = '\0';
  Halvor::RPO::RegisterManagerRpoFactory();
  // The repository files intern their object names in the process's name
  // table, which the process start makes.
  if (!symTab) symTab = new tSymTab();
  state->env.serverName = repository.env.c_str();
}

EngineHost::~EngineHost() {
  const bool reloaded = state->reloaded;
  const bool withRepository = state->repository.has_value();
  const bool ownIni = state->repository.has_value() || !state->iniPath.empty();
  const std::string savedIni = state->savedIni;
  const tManagerRpoFactory savedFactory = state->savedFactory;
  delete state;
  if (reloaded) MemoryRepository::Remove();
  if (ownIni) strcpy(IniName(), savedIni.c_str());
  if (withRepository) glbManagerRpoFactory = savedFactory;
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

std::string AssertText(tAssertException* e) {
  std::string text = e->message ? e->message : "assertion";
  delete e;
  return text;
}

// Stores the compiled `program` of `app` by a build of the application's
// repositories: exclusive open, index, load and start on each, the object
// and its map entries, the map streams, and the end of every build started.
// False with the reason in `failure`.
bool Build(tPublicEnv& app, tProgram& program, const std::string& sourceName, std::string& failure) {
  auto* set = dynamic_cast<RepositorySet*>(app.rpoManager);
  bool stored = false;
  try {
    if (!set) {
      delete app.rpoManager;
      app.rpoManager = set = new RepositorySet(app.EnvServer());
    }
    tString err;
    if (const int opened = set->loadrpos(&app, err, 1, 1, 0, eRpoNone); opened != 0) {
      failure = "repositories not opened (" + std::to_string(opened) + ") " + err.Str();
    } else {
      tInstrVarStream stream(&app, 256);
      program.save(&stream);
      app.getProgramList().Add(&program);
      tString errors;
      Halvor::RPO::tAppMap* map = set->getMap();
      if (!map->StoreProgram(sourceName.c_str(), GetCurrentDateTime(), static_cast<int>(stream.DataLength()),
                             stream.Data(), Halvor::RPO::tAppMap::CompilationOf(&app), errors))
        failure = errors.Str();
      else if (!map->save(&app, err))
        failure = err.Str();
      else
        stored = true;
      app.getProgramList().RemoveLast();
      for (Halvor::RPO::tAppMap* held : {set->defaultMap, set->yelkMap, set->customMap}) {
        if (held && held->openMode == 1 && !held->EndBuild() && stored) {
          failure = "the build did not end";
          stored = false;
        }
      }
    }
  } catch (tAssertException* e) {
    failure = AssertText(e);
    stored = false;
  }
  // The set lets the maps go, so that the application that reads the
  // programs back finds them in the file.
  if (app.rpoManager) app.rpoManager->releaseMap();
  delete app.rpoManager;
  app.rpoManager = nullptr;
  return stored;
}

// The stored program `sourceName`, loaded by `app` through a repository set
// opened as an application start opens it; null with the reason in `failure`.
std::unique_ptr<tProgram> LoadStored(tPublicEnv& app, const std::string& sourceName, std::string& failure) {
  try {
    auto* set = new RepositorySet(app.EnvServer());
    app.rpoManager = set;
    tString err;
    if (set->loadrpos(&app, err, 1, 0, 0, eRpoNone) != 0) {
      failure = err.Str();
      return nullptr;
    }
    std::unique_ptr<tProgram> program(app.loadProgram(sourceName.c_str()));
    if (!program) failure = "not stored";
    return program;
  } catch (tAssertException* e) {
    failure = AssertText(e);
    return nullptr;
  }
}
// An application without an INI file of its own writes its error log into
// the host's folder.
void GiveErrorLog(tPublicEnv& app, const std::string& dir) {
  if (app.Ini()) return;
  if (app.serverName.Len() == 0) app.serverName = "HOST";
  const std::string ini = dir + "/host.ini";
  std::ofstream(ini) << "[" << app.EnvServer() << "]\nROOTPATH=" << dir << "\n";
  app.OpenIni(ini.c_str(), app.EnvServer());
}

// Runs `function` of a program loaded in `app`; the value as text or the
// run-time error.
std::string Call(tPublicEnv& app, const std::string& function, const std::vector<double>& args,
                 const std::string& logDir) {
  GiveErrorLog(app, logDir);
  auto* list = new tStatList(1u);
  for (double a : args) {
    auto* arg = new tConst(1u, eConstNumber, std::to_string(a).c_str());
    list->Add(arg);
  }
  tInterFunctionCall call(1u, nullptr, list, nullptr);
  call.SetFuncName(function.c_str());
  const int errorsBefore = app.errorCount;
  try {
    call.run(&app.baseFrame, nullptr);
  } catch (tQuitException* e) {
    // The default report ended the application, or the program quit.
    delete e;
    app.quitting = 0;
    if (app.errorCount == errorsBefore) return "quit";
    return "error " + std::to_string(static_cast<int>(app.lastError.genCode)) + ": " +
           app.lastError.description.Str();
  } catch (tConnnErrorException* e) {
    std::string out = "connection error " + std::to_string(e->kind) + ": " + e->message.Str();
    delete e;
    return out;
  } catch (tRtException* e) {
    std::string out = "error " + std::to_string(static_cast<int>(e->code)) + ": " + e->message.Str();
    delete e;
    return out;
  } catch (tBreak& broken) {
    // A BREAK (or THROW) that no sequence or TRY took.
    return (broken.eType() == 103 ? "unhandled THROW " : "unhandled BREAK ") + Shown(&app.baseFrame, broken);
  } catch (tNorelThrow* thrown) {
    std::string out = "unhandled THROW " + Shown(&app.baseFrame, *thrown);
    delete thrown;
    return out;
  } catch (tAssertException* e) {
    // One that no statement turned into an error (reading a body, say): a
    // line of its own rather than the end of the whole test program.
    std::string out = std::string("assertion ") + (e->file ? e->file : "") + ":" + std::to_string(e->line) + " " +
                      (e->message ? e->message : "");
    delete e;
    return out;
  }
  return Shown(&app.baseFrame, call);
}
// Files the program's compiled object in the in-memory repository.
// Calls that fold run in the compiling application `app`.
void SaveToMemory(tPublicEnv& app, tProgram& program, const std::string& sourceName) {
  tInstrVarStream stream(&app);
  program.save(&stream);
  MemoryRepository::Objects()[sourceName] = Bytes(stream.Data(), stream.Data() + stream.DataLength());
}
}  // namespace

std::string EngineHost::Store(const std::string& source, const std::string& sourceName) {
  tProgram program(&state->env);
  program.SrcName(sourceName.c_str());
  int line = 0, column = 0;
  tString error;
  if (!program.compile(source.c_str(), &state->env, line, column, error, 0, 0, 0))
    return "compile error " + std::to_string(line) + ":" + std::to_string(column) + " " + error.Str();
  SaveToMemory(state->env, program, sourceName);
  tFunctionList& functions = program.staticEnv()->FunctionList();
  for (int i = 0; i < functions.Count(); ++i)
    if (const char* name = functions[i]->name()) {
      std::string key(name);
      for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
      MemoryRepository::FunctionSources()[key] = sourceName;
    }
  return "";
}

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
  if (state->repository) {
    // The application of the previous run gives its maps back first: a
    // build needs the repositories to itself.
    state->loadedEnv.reset();
    std::string failure;
    if (!Build(env, program, sourceName, failure)) return out + "build failed: " + failure;
    return out + RunStored(sourceName, function, args);
  }
  tPublicEnv* runEnv = &env;
  if (state->reloaded) {
    try {
      SaveToMemory(env, program, sourceName);
    } catch (tQuitException* e) {
      // A folded call raised an error the compiling application reported.
      delete e;
      env.quitting = 0;
      return out + "save error " + std::to_string(static_cast<int>(env.lastError.genCode)) + ": " +
             env.lastError.description.Str();
    }
    state->program.reset();
    state->loadedEnv = std::make_unique<HostApp>();
    runEnv = state->loadedEnv.get();
    state->loadedEnv->handler.setProtocolImpl(state->client, 0);
    if (!state->iniPath.empty()) {
      runEnv->serverName = "HOST";
      runEnv->OpenIni(state->iniPath.c_str(), "HOST");
    }
    if (prepareApp) prepareApp(runEnv);
    state->program.reset(runEnv->loadProgram(sourceName.c_str()));
    if (!state->program) return out + "reload failed";
  }
  return out + Call(*runEnv, function, args, state->logDir.path());
}

std::string EngineHost::RunStored(const std::string& sourceName, const std::string& function,
                                  const std::vector<double>& args) {
  state->program.reset();
  state->loadedEnv = std::make_unique<HostApp>();
  tPublicEnv& app = *state->loadedEnv;
  if (state->repository) app.serverName = state->repository->env.c_str();
  std::string failure;
  state->program = LoadStored(app, sourceName, failure);
  if (!state->program) return "load failed: " + failure;
  return Call(app, function, args, state->logDir.path());
}

std::string EngineHost::ErrorLog() const {
  std::ifstream in(state->logDir.path() + "/error.log", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

HostFamilies::HostFamilies(std::initializer_list<void (*)(int)> routines) : saved(glbIntFuncLst) {
  glbIntFuncLst = new tIntFunctionList(1024);
  for (void (*routine)(int) : routines)
    for (const tFuncFamily& family : glbFuncFamilies)
      if (family.routine == routine) routine(family.base);
}

HostFamilies::~HostFamilies() {
  delete glbIntFuncLst;
  glbIntFuncLst = saved;
}
