// The environment's settings from the server INI file: the keys in reading
// order, their checks and the log lines that report them.
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/memacct.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/server/initglbs.h"
#include "vm/env/publicenv.h"
#include "vm/server/serverlog.h"

namespace {

constexpr char kSettingsFile[] = "envsettings";
constexpr unsigned long long kMegabyte = 1048576ULL;

// Reads keys of the environment's own section or of a named one.
class tIniReader {
 public:
  tIniReader(tIniFile& ini_, const char* env_) : ini(ini_), env(env_) {}
  int Int(const char* section, const char* key, int def) { return ini.ReadInteger(Section(section), key, def); }
  unsigned char Bool(const char* section, const char* key, bool def) {
    return ini.ReadInteger(Section(section), key, def ? 1 : 0) != 0 ? 1 : 0;
  }
  tString Text(const char* section, const char* key, const char* def) {
    tString out;
    ini.ReadString(Section(section), key, def, out);
    return out;
  }
  // A key of [GENERAL] that is the default of the same key in the
  // environment's section.
  int GeneralInt(const char* key, int def) { return Int(nullptr, key, Int("GENERAL", key, def)); }
  unsigned char GeneralBool(const char* key, bool def) {
    return Bool(nullptr, key, Bool("GENERAL", key, def) != 0);
  }

 private:
  // Null names the environment's section.
  const char* Section(const char* section) const { return section ? section : env; }

  tIniFile& ini;
  const char* env;
};

// "\n[INFO ][SERVER] [Thread <id>] Env [<name>] <message>\n" with the
// words translated.
void LogEnvInfo(tPublicEnv& env, const char* message) {
  vekLog(vlInfo, "\n[INFO ][SERVER] [%s %u] %s [%s] %s\n", vekTr("Thread").Str(), vekThreadId(), vekTr("Env").Str(),
         env.EnvServer(), vekTr(message).Str());
}

// "\n[INFO ][SERVER] " + the message formatted with the environment name.
void LogLockTrace(tPublicEnv& env, const char* message) {
  tString text;
  text.sprintf(vekTr(message).Str(), env.EnvServer());
  vekLog(vlInfo, "\n[INFO ][SERVER] %s\n", text.Str());
}

bool Is(const tString& text, const char* word) { return strcmp(text.Str(), word) == 0; }

tString Upper(tString text) {
  text.Trim();
  text.Upper();
  return text;
}

// Splits an upper-cased comma list into the patterns.
void SplitPatterns(const tString& text, tStringList& out) {
  out.ClearList();
  const char* start = text.Str();
  while (true) {
    const char* comma = strchr(start, ',');
    tString part(start, static_cast<int>(comma ? comma - start + 1 : strlen(start) + 1));
    part.Trim();
    if (part.Len() > 0) out.AddString(part.Str());
    if (!comma) break;
    start = comma + 1;
  }
}

}  // namespace

void tPublicEnv::OpenIni(const char* fileName, const char* section) {
  if (ini)
    ini->Init(fileName ? fileName : "", section);
  else
    ini = std::make_unique<tIniFile>(fileName, section);
}

void tPublicEnv::InitThreadVariables() {
  if (!ini) OpenIni(IniName(), nullptr);
  // The code page belongs to the calling thread: other sessions keep theirs.
  int page = ini->ReadInteger(EnvServer(), "StringCodePage", glbUsedEncodingVar);
  if (static_cast<unsigned>(page) > 2) {
    vekLog(vlInfo, "\n[INFO ][SERVER] [Thread %lu] %s (%u). %s\n", static_cast<unsigned long>(vekThreadId()),
           vekTr("Invalid CodePage").Str(), static_cast<unsigned>(page), vekTr("Using default set to CP1252.").Str());
    page = 0;
  }
  if (page != glbUsedEncodingVar) {
    glbUsedEncodingVar = page;
    vekLog(vlInfo, "\n[INFO ][SERVER] %s%lu%s%u\n", vekTr("[Thread ").Str(), static_cast<unsigned long>(vekThreadId()),
           vekTr("] USING ALTERNATIVE CODEPAGE ").Str(), static_cast<unsigned>(page));
  }
}

void tPublicEnv::SetCtreeMode() {
  if (!ini) OpenIni(IniName(), nullptr);
  tIniReader read(*ini, EnvServer());
  settings.ctreeTrace = read.Int("GENERAL", "CTREETRACE", 0);
  const tString mode = Upper(read.Text("GENERAL", "CTREEMODE", ""));
  if (Is(mode, "BOUNDCLIENT"))
    settings.ctreeMode = 4;
  else if (Is(mode, "BOUNDSERVER"))
    settings.ctreeMode = read.Text("CTREESERVERMASTER", "CTSERVERNAME", "").Len() > 0 ? 3 : 2;
  else if (strstr(mode.Str(), "SERVER"))
    settings.ctreeMode = 1;
  else
    settings.ctreeMode = 0;
}

void tPublicEnv::InitIniVariables() {
  if (settings.iniRead) return;
  settings.iniRead = 1;
  if (!ini) OpenIni(IniName(), nullptr);
  tIniReader read(*ini, EnvServer());
  const unsigned thread = vekThreadId();
  const char* name = EnvServer();

  const tString serverKind = Upper(read.Text("GENERAL", "SERVERTYPE", ""));
  if (Is(serverKind, "4GL"))
    serverType = 14;
  else if (Is(serverKind, "NOREL") || serverKind.Len() == 0)
    serverType = 13;
  settings.logCtreeUsage = read.Bool(nullptr, "LogCtreeUsage", false);
  cursorMode = read.Bool(nullptr, "CURSORMODE", false);
  settings.inspXE = read.Bool("GENERAL", "InspXE", false);
  settings.canLogNorelFunctions = read.Bool(nullptr, "CanLogNorelFunctions", false);
  InitThreadVariables();
  settings.printerOff = read.Bool(nullptr, "IsPrinterOff", false);
  settings.maxPrintBuffer = read.Int(nullptr, "MaxPrintBuffer", 0);
  settings.logOperations = read.Bool(nullptr, "LOGOPERATIONS", false);
  // Placeholder: the operations log is opened here once it exists.
  if (settings.logOperations) LogEnvInfo(*this, "Log operations file enabled");
  logProfile = read.Bool(nullptr, "LOGPROFILER", false);
  if (logProfile) LogEnvInfo(*this, "Log profiler enabled");
  settings.lineProfiler = read.Bool(nullptr, "LINEPROFILER", false);
  if (settings.lineProfiler)
    vekLog(vlInfo, "\n[INFO ][SERVER] [Thread %u] Env [%s] %s\n", thread, name, vekTr("Line profiler enabled").Str());
  if (logProfile && settings.lineProfiler) {
    vekLog(vlInfo, "\n[INFO ][SERVER] [Thread %u] Env [%s] %s.\n", thread, name,
           vekTr("Line profiler and Log Profiler enabled. Line profiler ignored").Str());
    settings.lineProfiler = 0;
  }
  settings.logLevel = read.Bool(nullptr, "LOGLEVEL", false);
  settings.instrCallRate = read.Int(nullptr, "CheckInstrCall", 4000);
  if (settings.instrCallRate != 4000)
    vekLog(vlInfo, "\n[INFO ][SERVER] %s%u%s%s%s%i%s", vekTr("[Thread ").Str(), thread, vekTr("] Env [").Str(), name,
           vekTr("] Instruction call refresh rate set to [").Str(), settings.instrCallRate, "]\n");
  settings.dbPulse = read.Int(nullptr, "DBPULSE", read.Int("STRANDEL", "PULSE", 0));
  if (settings.dbPulse > 0)
    vekLog(vlInfo, "\n[INFO ][SERVER] [%s %u] %s [%s] %s %s [%i] %s.\n", vekTr("Thread").Str(), thread,
           vekTr("Env").Str(), name, vekTr("Strandel").Str(), vekTr("Connection Pulse Interval set to").Str(),
           settings.dbPulse, vekTr("seconds").Str());

  // Thread memory: megabytes in the file, bytes once accepted, and only
  // with memory accounting on.
  const bool accounting = vekGetMemUsedActived();
  settings.threadMemWarning = static_cast<unsigned long long>(read.Int(nullptr, "ThreadMemWarning", 0));
  if (settings.threadMemWarning != 0) {
    if (accounting) {
      settings.threadMemStep = static_cast<unsigned long long>(read.Int(nullptr, "ThreadMemStep", 0));
      vekLog(vlInfo, "\n[INFO ][SERVER] %s%u%s%s%s%llu%s%llu%s", vekTr("[Thread ").Str(), thread,
             vekTr("] Env [").Str(), name, vekTr("] Thread memory WARNING set to [").Str(), settings.threadMemWarning,
             vekTr("] MB - Step [").Str(), settings.threadMemStep, vekTr("] MB\n").Str());
      settings.threadMemWarning *= kMegabyte;
      settings.threadMemStep *= kMegabyte;
    } else {
      LogEnvInfo(*this, "Thread memory WARNING IGNORED. DebugThreadUsedMemory must be active.");
      settings.threadMemWarning = 0;
    }
  }
  settings.threadMemLimit = static_cast<unsigned long long>(read.Int(nullptr, "ThreadMemLimit", 0));
  if (settings.threadMemLimit != 0) {
    if (accounting) {
      vekLog(vlInfo, "\n[INFO ][SERVER] %s%u%s%s%s%llu%s", vekTr("[Thread ").Str(), thread, vekTr("] Env [").Str(),
             name, vekTr("] Thread memory LIMIT set to [").Str(), settings.threadMemLimit, vekTr("] MB\n").Str());
      settings.threadMemLimit *= kMegabyte;
    } else {
      LogEnvInfo(*this, "Thread memory LIMIT IGNORED. DebugThreadUsedMemory must be active.");
      settings.threadMemLimit = 0;
    }
  }

  if (read.Bool(nullptr, "CisaSync", false)) {
    tString message;
    message.sprintf("CisaSync %s %s", vekTr("not available in").Str(), "Application Server");
    DoAssert(kSettingsFile, __LINE__, message.Str(), 0);
  }
  // Placeholder: handed to the database environment once the environment has one.
  settings.maxWorkAreas = read.Int(nullptr, "MaxWorkAreas", 1024);
  maxLocks = read.Int(nullptr, "MAXLOCKS", 10000);
  errorMaxSize = read.GeneralInt("ERRORMAXSIZE", 3000000);
  maxQuerySize = read.GeneralInt("MAXQUERYSIZE", 32768);
  if (maxQuerySize > 65536 || maxQuerySize <= 1023) {
    const bool high = maxQuerySize > 65536;
    vekLog(vlWarn, "\n[WARN ][SERVER] [%s %u] %s (%i) %s\n", vekTr("Thread").Str(), thread, "MAXQUERYSIZE",
           maxQuerySize,
           vekTr(high ? "TOO HIGH - Considering 65536 byte(s)." : "TOO LOW - Considering 1024 byte(s).").Str());
    maxQuerySize = high ? 65536 : 1024;
  }
  changeEncodingBehavior = read.GeneralBool("ChangeEncodingBehavior", false);
  if (changeEncodingBehavior) LogEnvInfo(*this, "using alternative Encoding/Decoding behavior.");
  showSyncErrorStack = read.GeneralBool("ShowSyncErrorStack", false);

  tString localFilesText = Upper(read.Text(nullptr, "LocalFiles", ""));
  if (serverType == 14 && !Is(localFilesText, "SQLITE")) {
    tString first;
    if (localFilesText.Len() > 0) {
      first = vekTr("Server configured to use localfiles");
      first += " ";
      first += localFilesText;
    } else {
      first = vekTr("Localfiles not defined");
    }
    vekLog(vlWarn, "\n[WARN ][SERVER] %s. %s.\n", first.Str(),
           vekTr("Changing to the default configuration localfiles set to SQLITE").Str());
    localFilesText = "SQLITE";
  }
  int kind = 2;
  if (Is(localFilesText, "ADS") || Is(localFilesText, "ADSSERVER")) {
    DoAssert(kSettingsFile, __LINE__, vekTr("Driver ACE/DBF not supported on Build x64").Str(), 0);
  } else if (Is(localFilesText, "CTREESERVER")) {
    kind = 3;
  } else if (Is(localFilesText, "SQLITE")) {
    kind = 4;
  } else if (Is(localFilesText, "SQLITECLI")) {
    kind = 5;
  } else if (localFilesText.Len() > 0 && !Is(localFilesText, "CTREE")) {
    tString block;
    block.sprintf("WARNING: Invalid LOCALFILES configuration on Environment [%s]. Using default value "
                  "(LOCALFILES=CTREE)\n",
                  name);
    LogTrace(block.Str(), this, true);
  }
  SetLocalFiles(kind);
  settings.globalSysLog = read.Text("logclient", "GlobalSysLog", "");
  settings.globalSysLog.Trim();
  SetCtreeMode();

  // Before the server initialisation the process knows no lock server.
  settings.lockServerAddress =
      read.Text("LOCKSERVER", "Server", glbLockServerIP.Len() > 0 ? glbLockServerIP.Str() : "NOCONFIG");
  if (!Is(settings.lockServerAddress, "NOCONFIG")) {
    settings.lockServerPort = read.Int("LOCKSERVER", "port", glbLockServerPort);
    settings.lockServerSecure = read.Bool("LOCKSERVER", "SecureConnection", GetRemoteServerPortSSL());
    settings.lockServerSingle = read.Bool("LOCKSERVER", "SingleConnection", true);
    settings.enableClientMonitor = read.Bool("LOCKSERVER", "ENABLECLIENTMONITOR", false);
    const tString& address = settings.lockServerAddress;
    if (Is(address, "127.0.0.1") || Is(address, "localhost") || settings.lockServerPort == 0) {
      vekprintf("%s", "\n *** WARNING!!!! Invalid configuration on LockServer Session");
      vekprintf("%s", "\n *** Invalid Server IP Configuration for Lock Server\n");
      DoAssert(kSettingsFile, __LINE__, "Invalid configuration on LockServer Session", 0);
    }
    if (!lockServer.client) {
      if (settings.lockServerSingle) {
        lockServer.client = tFileServerClientShared::Get(address.Str(), settings.lockServerPort,
                                                         settings.lockServerSecure != 0, this);
        lockServer.owned = false;
      } else {
        auto* own = new tFileServerClient(address.Str(), settings.lockServerPort, settings.lockServerSecure != 0, this);
        if (own->isConnected()) {
          lockServer.client = own;
          lockServer.owned = true;
        } else {
          delete own;
        }
      }
      if (!lockServer.client) {
        vekLog(vlError, "\n[ERROR][SERVER] %s: %s:%d\n", "*** Cant connect on Lock Server", address.Str(),
               settings.lockServerPort);
        DoAssert(kSettingsFile, __LINE__, "Cant connect on Lock Server", 0);
      }
    }
    if (settings.enableClientMonitor && !glbActiveLockServer) {
      // Placeholder: the environment's own thin-client port replaces the server listener's port.
      const int port = GetRemoteServerPort();
      if (port <= 0)
        vekLog(vlWarn, "%s",
               "\n[WARN ][SERVER] [tFileServerClient] Failed to DETERMINE current Application Server TCP Port to "
               "LockServer.\n");
      else if (!lockServer.client->SetLockClientPort(port))
        vekLog(vlWarn, "%s",
               "\n[WARN ][SERVER] [tFileServerClient] Failed to SET current Application Server TCP Port to "
               "LockServer.\n");
    }
  }

  settings.proxyEnabled = read.Bool("PROXY", "Enable", false);
  if (settings.proxyEnabled) {
    settings.proxyPort = read.Int("PROXY", "Port", 0);
    settings.proxyServer = read.Text("PROXY", "SERVER", "");
    settings.proxyUser = read.Text("PROXY", "USER", "");
    settings.proxyPassword = read.Text("PROXY", "PASSWORD", "");
    settings.noProxyFor = read.Text("PROXY", "NOPROXYFOR", "");
  }
  traceStack = read.Bool(nullptr, "TRACESTACK", false);
  settings.traceLocks = read.Bool(nullptr, "TRACELOCKS", false);
  if (settings.traceLocks) LogLockTrace(*this, "[TRACELOCKS] Environment [%s] TRACE ALL LOCK OPERATIONS ENABLED.");
  settings.traceStackLocks = read.Bool(nullptr, "TRACESTACKLOCKS", false);
  if (settings.traceStackLocks) LogLockTrace(*this, "Environment [%s] TRACK STACK OF LOCK OPERATIONS ENABLED.");
  settings.traceStackUnlocks = read.Bool(nullptr, "TRACESTACKUNLOCKS", false);
  if (settings.traceStackUnlocks) LogLockTrace(*this, "Environment [%s] TRACK STACK OF unLOCK OPERATIONS ENABLED.");
  settings.traceStackDepth = read.Int(nullptr, "TRACESTACKDEPTH", 10);
  const struct {
    const char* key;
    const char* message;
    tStringList* list;
  } patternKeys[] = {
      {"TRACELOCKALIAS", "Environment [%s] Trace Lock operations set for ALIAS(es) [%s]", &traceLockAliases},
      {"TRACELOCKTABLE", "Environment [%s] Trace Lock operations set for TABLE(s) [%s]", &traceLockTables},
  };
  for (const auto& patterns : patternKeys) {
    const tString text = Upper(read.Text(nullptr, patterns.key, ""));
    if (text.Len() == 0) continue;
    tString line;
    line.sprintf(vekTr(patterns.message).Str(), name, text.Str());
    vekLog(vlInfo, "\n[INFO ][SERVER] %s\n", line.Str());
    SplitPatterns(text, *patterns.list);
  }
  settings.trackUnreleasedLocks = read.Bool(nullptr, "TRACKUNRELEASEDLOCKS", false);
  if (settings.trackUnreleasedLocks)
    vekLog(vlWarn,
           "\n[WARN ][SERVER] Environment [%s] TRACK UNRELEASED LOCKS ENABLED.\n*** THIS MAY LEAD TO LOW PERFORMANCE ON "
           "ALL RDD LOCK OPERATIONS ***\n*** USE THIS CONFIGURATION ONLY FOR TROUBLESHOOTING ***\n\n",
           name);
  settings.maxLocksInfo = read.Bool(nullptr, "MAXLOCKSINFO", false);
  noUpperFilial = read.Bool(nullptr, "GetMv_NOUpper_Filial", false);
  monitorControlUserMsgs = read.Int("GENERAL", "MONITORCONTROLUSERMSGS", 0);
  maxNumberProfiles4GL = read.Int("GENERAL", "MAXNUMBERPROFILES", 10);
  translateLikeOracle = read.Bool(nullptr, "TranslateLikeOracle", false);
  settings.cleanInstrVar = read.Bool("GENERAL", "CLEANINSTRVAR", true);
}

void tPublicEnv::InitRpcVars() {
  killed = appKilled = 0;
  callStack->processingError = 0;
  dbSearchDisabled = 0;
  mainProgram = nullptr;
  CurrentForm(nullptr);
  UnlockStack();
  debugger = nullptr;
  currentEnv = nullptr;
  building = 0;
  countBldMap = 0;
  // Placeholder: the remote-call counters and the two timers are reset here once the environment keeps them.
}
