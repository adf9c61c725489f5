#include "vm/env/application.h"

#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/logtime.h"
#include "lib_base/memacct.h"
#include "lib_base/platform.h"
#include "lib_base/quitexception.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/nodes/begseq.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/ivstream.h"
#include "vm/objects/classinst.h"
#include "vm/env/program.h"
#include "vm/env/staticenv.h"
#include "vm/env/protocol.h"
#include "vm/env/rpomanager.h"
#include "vm/server/serverlog.h"

std::vector<const char*> tApplication::acceptedMainNames;

namespace {

constexpr int kJobThread = 4;
constexpr int kRpcThread = 17;

bool Contains(const tString& text, const char* part) { return strstr(text.Str(), part) != nullptr; }

// "U_" or "B_" at the start of the name or of its part after the last ".".
bool UserEntryName(const char* name) {
  auto userPrefix = [](const char* text) {
    return (text[0] == 'U' || text[0] == 'u' || text[0] == 'B' || text[0] == 'b') && text[1] == '_';
  };
  if (userPrefix(name)) return true;
  const char* dot = strrchr(name, '.');
  return dot && userPrefix(dot + 1);
}

// A call by name of the function, with the given arguments (an empty list
// when none).
tInterFunctionCall* CallByName(const char* name, tStatList* args) {
  auto* call = new tInterFunctionCall(0u, nullptr, args ? args : new tStatList(0u), nullptr);
  call->SetFuncName(name);
  return call;
}

// A new argument list holding the given arguments, which leave their list.
tStatList* MovedArguments(tStatList* arguments) {
  auto* list = new tStatList(0u);
  if (arguments) list->moveInstr(arguments);
  return list;
}

}  // namespace

tApplication::tApplication(unsigned short firstId, eRunningLanguage language) : tPublicEnv(firstId, language) {
  OpenIni(IniName(), nullptr);
}

tApplication::~tApplication() {
  if (appMustDone) Done();
  // A root program asked for after Done is freed here.
  delete rootProgram;
  delete finishArgs;
}

tProgram* tApplication::getProgram() {
  if (!rootProgram) rootProgram = new tProgram("Application", this);
  return rootProgram;
}


void tApplication::FailedCall(const char* name) {
  startError = "\n";
  startError += vekTr("Invalid function call");
  startError += " : ";
  startError += name;
}

unsigned char tApplication::Init(const char* environment, const char* mainNameArg, tStatList* arguments,
                                 unsigned char, unsigned char, unsigned char checkUpdate) {
  const char* envName = environment && *environment ? environment : "";
  OpenIni(IniName(), envName);
  serverName = envName;
  ini->ReadString(envName, "STARTPATH", "NIL", startPath);
  ini->ReadString(envName, "ROOTPATH", "NIL", rootPath);
  InitIniVariables();
  initialised = 1;
  startError = tString();
  mainName = mainNameArg ? mainNameArg : "";
  mainName.Upper();

  if (checkUpdate && ini->ReadInteger("UPDATE", "ENABLE", 0) != 0) {
    tProtocolHandler* protocol = getProtocolHandler();
    int a = 0, b = 0, c = 0, d = 0;
    if (ini->ReadInteger("UPDATE", "FORCEUPDATE", 0) != 0 && getGlobalClientVersion(a, b, c, d) &&
        ((a == 20 && b == 3 && c == 0 && d >= 0) || (a == 20 && b == 3 && c > 0) || (a == 20 && b > 3) || a > 20))
      protocol->SVEK_RMTUPDFORCEUPDATE(0);
    unsigned char mustEnd = 0;
    protocol->SVEK_CHECKFORUPDATE(mustEnd, 0);
    if (mustEnd) throw new tQuitException();
  }
  if (checkUpdate) {
    // Written into the client's own INI file (no file name).
    tString site, general;
    ini->ReadString("GENERAL", "CLIENTUPDATESITE", "-1", general);
    ini->ReadString(envName, "CLIENTUPDATESITE", general.Str(), site);
    if (strcmp(site.Str(), "-1") != 0) WriteRemoteProfStr("Config", "UpdateSite", site.Str(), "", false);
    tString file;
    ini->ReadString("GENERAL", "CLIENTUPDATEFILE", "", general);
    ini->ReadString(envName, "CLIENTUPDATEFILE", general.Str(), file);
    if (file.Len() > 0) WriteRemoteProfStr("Config", "JSONUPDATEFILE", file.Str(), "", false);
  }
  if (!mainNameArg) return 1;

  // Without a repository set nothing can be loaded, from no repository in particular.
  int loaded = -4;
  tString loadError;
  {
    // The maps belong to the process: their memory is not the thread's.
    tCSLocker hold(tManagerRpo::allmaps.lock);
    const long before = vekgetusedmem();
    if (!rpoManager && glbManagerRpoFactory) rpoManager = glbManagerRpoFactory(EnvServer());
    if (rpoManager) loaded = rpoManager->loadrpos(this, loadError, 1, 0, 0, eRpoNone);
    VEKFreeMemSize(vekgetusedmem() - before);
  }
  if (loaded != 0) {
    startError = "\n";
    startError += vekTr("Failed to load APPMAP - Environment ");
    startError += loadError;
    startError += " ";
    startError += EnvServer();
    startError += " ";
    if (loaded == -1) startError += " RPO DEFAULT";
    if (loaded == -2) startError += " RPO YELK";
    if (loaded == -3) startError += " RPO CUSTOM";
    return 0;
  }

  tFunction* builtin = baseFrame.func(mainName.Str(), -1, 0, 1);
  if (builtin && builtin->eType() == 65) return static_cast<unsigned char>(InitNorel(arguments, -1));

  const bool fglName = Contains(mainName, ".4GL");
  const char* source = rpoManager->FindFunctionSource(mainName.Str(), -1, nullptr);
  if (!source && !fglName) source = rpoManager->FindFunctionSource(mainName.Str(), 10, nullptr);
  if (!source) {
    if (fglName) {
      tString shorter(mainName.Str(), mainName.Len() - 3);
      shorter += "@";
      mainName = shorter;
    }
    FailedCall(mainNameArg);
    return 0;
  }
  tString sourceName(source);
  tProgram* program = loadProgram(sourceName.Str());
  if (!program) {
    tString text("\n");
    text += vekTr("### FATAL EXCEPTION ###");
    text += "\r\n";
    text += vekTr("FUNCTION ");
    text += mainName;
    text += vekTr(" NOT FOUND.");
    text += "\r\n";
    text += vekTr("### END OF EXCEPTION ###");
    text += "\r\n";
    DoAssert("application", 456, text.Str(), 0);
  }
  if (program->eOriginalType() == 1) {
    tString upperSource(sourceName);
    upperSource.Upper();
    const int length = Contains(upperSource, ".YELK") || program->longNames ? 255 : 10;
    return static_cast<unsigned char>(InitNorel(arguments, length));
  }
  if (program->eOriginalType() == 2026) return static_cast<unsigned char>(Init4GL(arguments));
  return 1;
}

bool tApplication::AcceptedMain(tFunction* function) {
  const int kind = ThreadType();
  if (kind == kJobThread || kind == kRpcThread) return true;
  auto* user = dynamic_cast<tInterFunction*>(function);
  if (user && user->kind == eFuncM) return true;
  if (UserEntryName(mainName.Str())) return true;
  for (const char* accepted : acceptedMainNames)
    if (accepted && _stricmp(accepted, mainName.Str()) == 0) return true;
  return false;
}

void tApplication::AppendMapCalls(const char* object, bool exitCalls) {
  long double date = 0;
  eBuildType build = BUILD_NONE;
  eBinaryType binary = eBinNone;
  int first = 0, second = 0, size = 0;
  eRpoType kind = eRpoNone;
  if (!rpoManager || !rpoManager->GetApoInfo(object, &date, &build, &binary, &first, &second, &size, &kind) ||
      size < 4)
    return;
  std::vector<unsigned char> bytes(static_cast<size_t>(size) + 1024);
  if (!rpoManager->ReadApo(object, size, bytes.data(), kind)) return;
  tInstrVarStream stream(this, static_cast<unsigned>(size) + 1024);
  stream.Write(bytes.data(), static_cast<unsigned>(size));
  stream.Position(0);
  const int count = stream.ReadVEKInt(-1, true);
  for (int i = 0; i < count && stream.Position() < static_cast<unsigned>(size); ++i) {
    const tString name = stream.ReadVEKString();
    tProgram* program = loadProgram(name.Str());
    tInterFunctionCall* call = program ? (exitCalls ? program->exitCall : program->initCall) : nullptr;
    if (!call || !call->funcName) continue;
    rootProgram->Add(CallByName(call->funcName, nullptr));
  }
}

int tApplication::InitNorel(tStatList* arguments, int length) {
  getProgram();
  appType = 1;
  rootProgram->deleteInstr();
  rootProgram->setNil();

  const char* errorSys = "ErrorSys";
  if (rpoManager && !baseFrame.func(errorSys, -1, 0, 1))
    if (const char* source = rpoManager->FindFunctionSource(errorSys, -1, nullptr)) loadProgram(tString(source).Str());
  if (baseFrame.func(errorSys, -1, 0, 1)) rootProgram->Add(CallByName(errorSys, nullptr));

  AppendMapCalls("pelminit.map", false);

  tFunction* main = baseFrame.func(mainName.Str(), length, 0, 1);
  if (!main) {
    FailedCall(mainName.Str());
    return 0;
  }
  if (main->eType() == 65) {
    const int kind = ThreadType();
    if (kind != kJobThread && kind != kRpcThread && _stricmp(mainName.Str(), "time") != 0 &&
        _stricmp(mainName.Str(), "date") != 0) {
      FailedCall(mainName.Str());
      return 0;
    }
    rootProgram->Add(new tDirectFunctionCall(0u, main, MovedArguments(arguments)));
  } else {
    if (!AcceptedMain(main)) {
      startError = "\n";
      startError += vekTr("function ");
      startError += mainName;
      startError += vekTr(" must be declared as main or user");
      return 0;
    }
    rootProgram->Add(CallByName(mainName.Str(), MovedArguments(arguments)));
  }

  AppendMapCalls("pelmexit.map", true);
  return 1;
}

int tApplication::Init4GL(tStatList* arguments) {
  // Placeholder: the 4GL runtime's t4GLProgram replaces this plain program as the 4GL root.
  getProgram();
  appType = 2;
  rootProgram->deleteInstr();
  tFunction* main = baseFrame.func(mainName.Str(), -1, 0, 1);
  if (!main) return 0;
  if (main->eType() == 65)
    rootProgram->Add(new tDirectFunctionCall(0u, main, MovedArguments(arguments)));
  else
    rootProgram->Add(CallByName(mainName.Str(), MovedArguments(arguments)));
  return 1;
}

int tApplication::run(tLocalEnv* frame, tDebugger* debugger) {
  return rootProgram ? rootProgram->run(frame, debugger) : 0;
}

int tApplication::setFinishAppHandler(const char* name, tStatList* arguments) {
  finishName = name ? name : "";
  if (finishArgs != arguments) delete finishArgs;
  finishArgs = arguments;
  return 1;
}

int tApplication::runFinishAppHandler() {
  if (finishName.Len() == 0) return 0;
  if (rpoManager && !baseFrame.func(finishName.Str(), -1, 0, 1))
    if (const char* source = rpoManager->FindFunctionSource(finishName.Str(), -1, nullptr))
      loadProgram(tString(source).Str());
  if (!finishArgs) finishArgs = new tStatList(0u);
  // Placeholder: the 4GL call and the language switch of "_NOREL_" and "_4GL_" handlers wrap this call once the 4GL
  // runtime exists; every handler runs as a Norel call here.
  tBeginSequence sequence(0u);
  tInterFunctionCall* call = CallByName(finishName.Str(), finishArgs);
  // A call gives an empty list up for its own placeholder: nothing is
  // stored then.
  if (call->args != finishArgs) finishArgs = nullptr;
  sequence.Add(call);
  // The stored arguments outlive the call node.
  struct tKeepArguments {
    tInterFunctionCall* call;
    tStatList* stored;
    ~tKeepArguments() {
      if (stored && call->args == stored) call->args = nullptr;
    }
  } keep{call, finishArgs};
  const unsigned thread = vekThreadId();
  try {
    sequence.run(&baseFrame, Debugger());
    return 1;
  } catch (tQuitException* quit) {
    delete quit;
    return 1;
  } catch (tAssertException* failure) {
    tString text, stamp;
    text.sprintf("%s %s %s %s %u\n", failure->message ? failure->message : vekTr("assert failed").Str(),
                 vekTr("in file").Str(), failure->file ? failure->file : "", vekTr("at line").Str(), failure->line);
    GetCurrentDateTime(stamp);
    vekLog(vlFatal, "\n[FATAL][SERVER] [%s][Thread %u] %s %s [%s] Env [%s]\n", stamp.Str(), thread, text.Str(),
           vekTr("on finish APP handler").Str(), finishName.Str(), EnvServer());
    delete failure;
    return 0;
  } catch (tRtException* error) {
    vekLog(vlError, "\n[ERROR][SERVER] [Thread %u] %s [%s] Env [%s]\n", thread,
           vekTr("Failed on finish APP handler").Str(), finishName.Str(), EnvServer());
    delete error;
    return 0;
  } catch (...) {
    tString stamp;
    GetCurrentDateTime(stamp);
    vekLog(vlFatal, "\n[FATAL][SERVER] [%s][Thread %u] %s [%s] Env [%s]\n", stamp.Str(), thread,
           vekTr("Critical Error on finish APP handler").Str(), finishName.Str(), EnvServer());
    throw;
  }
}

bool tApplication::Done() {
  if (!appMustDone) return true;
  appMustDone = 0;
  if (rootProgram) {
    // Dynamic classes go first, with their live objects, while the program
    // those objects' frames and methods belong to still exists.
    tClassInterfaceList& classes = rootProgram->staticEnv()->ClassList();
    for (int i = classes.Count() - 1; i >= 0; --i)
      if (classes[i] && classes[i]->dynamic) delete classes.Remove(i);
  }
  delete rootProgram;
  rootProgram = nullptr;
  return EnvironmentDone() != 0;
}

int tApplication::EnvironmentDone() { return tPublicEnv::Done() ? 1 : 0; }
