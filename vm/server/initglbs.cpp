#include "vm/server/initglbs.h"

#include <exception>
#include <string>

#include "lib_base/assertexp.h"
#include "lib_base/ipclist.h"
#include "lib_base/logtime.h"
#include "lib_base/memacct.h"
#include "lib_base/symtab.h"
#include "lib_base/threadid.h"
#include "lib_base/threads.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "net/ssloptions.h"
#include "vm/server/builtinreg.h"
#include "vm/values/instrvar.h"
#include "vm/env/rpomanager.h"

InitGlbs* glbs = nullptr;
void (*InitGlbs::_stopWebApp)() = nullptr;

tSymTab* symTab = nullptr;
int glbVarNameLen = 10;
int glbFuncNameLen = 10;
int glbMethodVarLen = 10;
tInstrVar* instrVarNull = nullptr;
tGlobalList* imapVList = nullptr;
tGlobalList* glbVList = nullptr;
tGlobalList* sessionVList = nullptr;
tGlobalList* tcpVList = nullptr;
tGlobalList* sslVList = nullptr;
tCSGlobalTable* LS_csID = nullptr;
LS_tCStringHashMap* LS_hashID = nullptr;
tCSGlobalTable* LS_csSemGT = nullptr;
tCStringHashMap<tCSGlobalTable*, PartowHash>* LS_hashSemGT = nullptr;
tCriticalSection* glbSessionID = nullptr;
tCriticalSection* initEnvCrSec = nullptr;
tCriticalSection* csProfiler = nullptr;
tCriticalSection* csGlbLockNorel = nullptr;
aRemoteSrvList* fRemoteSrvList = nullptr;
bool glbActiveLockServer = false;
int glbLockServerPort = 0;
tString glbLockServerIP;
bool lGlbFreeObjJson = true;
int usrCnt = 0;
tCriticalSection csRunCommand;
tCriticalSection csGlbLockReg;
tString cGLB_AppMonitorURI;
tString currentDateTime;

namespace {

template <class T>
void DeleteAndClear(T*& p) {
  delete p;
  p = nullptr;
}

void ExceptionBanner(tAssertException* e) {
  tString text;
  text.sprintf("%s %s %s %s %u\n", e && e->message ? e->message : vekTr("assert failed").Str(),
               vekTr("in file").Str(), e && e->file ? e->file : "", vekTr("at line").Str(), e ? e->line : 0);
  vekprintf("%s", text.Str());
}

void UnexpectedBanner() {
  const std::string stars(60, '*');
  vekprintf("\n%s\n*** %s ***\n%s\n%s %s %s.\n", stars.c_str(),
            vekTr("Unexpected exception found initializing global funcs").Str(), stars.c_str(),
            vekTr("Please, contact").Str(), vekTr("Orvane").Str(), vekTr("Technology Department").Str());
}

}  // namespace

InitGlbs::InitGlbs() {
  lGlbHaltStack = false;
  lGlbFreeObjJson = true;
  glbActiveLockServer = false;
  glbLockServerPort = 0;
  glbLockServerIP = "NOCONFIG";

  glbThreadList = new tThreadList();
  if (!symTab) symTab = new tSymTab();
  glbVarNameLen = glbFuncNameLen = glbMethodVarLen = 255;

  if (!glbIntClassLst) {
    glbIntClassLst = new tClassInterfaceList();
    glbIntClassLst->SetCapacity(128);
  }
  if (!glbIntFuncLst) glbIntFuncLst = new tIntFunctionList(1024, glbMethodVarLen);
  if (!glbIntFuncLstOneParm) glbIntFuncLstOneParm = new tIntFunctionListOneParm(glbMethodVarLen);
  if (!glbInt4GLFuncLst) glbInt4GLFuncLst = new tIntFunctionList(128, 255);
  if (!instrVarNull) instrVarNull = new tInstrVar();

  glbIPCList = new tIPCList();
  imapVList = new tGlobalList();
  glbVList = new tGlobalList();
  sessionVList = new tGlobalList();
  tcpVList = new tGlobalList();
  sslVList = new tGlobalList();
  pGlbQManager = StaticQueueManager();
  pGlbSManager = StaticStackManager();
  pGlbQFManager = StaticFileQueueManager();

  LS_csID = new tCSGlobalTable("GLOBAL");
  LS_hashID = new LS_tCStringHashMap();
  LS_csSemGT = new tCSGlobalTable("GT_NAME");
  LS_hashSemGT = new tCStringHashMap<tCSGlobalTable*, PartowHash>();
  glbSessionID = new tCriticalSection();
  initEnvCrSec = new tCriticalSection();
  csProfiler = new tCriticalSection();
  csGlbLockNorel = new tCriticalSection();
  fRemoteSrvList = new aRemoteSrvList();

  pProfileParserMutex = tRudexProfileParserMutex::getInstance();
  pPowerSchemes = new PowerSchemesManager();
  hWebAppLib = nullptr;
  nCloudEnv = 0;
}

bool InitGlbs::Ok(const char*) {
  try {
    symTab->names.SetCapacity(20480 > symTab->names.Count() ? 20480 : symTab->names.Count());
    for (const tFuncFamily& family : glbFuncFamilies) family.routine(family.base);
    for (const tClassFamily& family : glbClassFamilies) family.routine();
    return true;
  } catch (tAssertException* e) {
    ExceptionBanner(e);
    delete e;
  } catch (...) {
    UnexpectedBanner();
  }
  return false;
}

bool InitGlbs::keepReplayLogFile() { return ReadBool("DEZMOREPLAY", "keepLogFile", false); }

void InitGlbs::setJobDebugProfiler(bool on) {
  tCSLocker hold(csInitGlbs);
  lJobDebugProfiler = on;
}

void InitEnv() {
  tCSLocker hold(initEnvCrSec);
  ++usrCnt;
}

void FreeEnv() {
  if (!glbThreadList || glbThreadList->Clearing()) return;
  tCSLocker hold(initEnvCrSec);
  const int before = usrCnt--;
  if (before > 1) return;
  const struct {
    tGlobalList* list;
    const char* what;
  } shared[] = {{imapVList, " IMAP Global Element(s)."},
                {glbVList, " Global Variable Value(s)."},
                {tcpVList, " TCP Global Element(s)."}};
  for (const auto& s : shared) {
    if (!s.list) continue;
    const int count = s.list->Count();
    if (count && vekGetMemUsedActived())
      vekLog(vlInfo, "\n[INFO ][SERVER] %s%u%s\n", vekTr("Cleaning ").Str(), static_cast<unsigned>(count),
             vekTr(s.what).Str());
    s.list->Clear();
  }
  if (tManagerRpo::allmaps.Count())
    vekLog(vlWarn, "\n[WARN ][SERVER] *** %u %s ***\n", static_cast<unsigned>(tManagerRpo::allmaps.Count()),
           vekTr("RPO MAP(s) STILL REMAIN IN MEMORY").Str());
  else
    tManagerRpo::allmaps.Destroy();
  if (glbs && glbs->pMemoryMonitor) glbs->pMemoryMonitor->noEnvironmentLeft = true;
}

InitGlbs::~InitGlbs() {
  EndOk = true;
  tString now;
  GetCurrentDateTime(now);
  vekLog(vlInfo, "\n[INFO ][SERVER] [%s %u][%s] %s\n", vekTr("Thread").Str(), vekThreadId(), now.Str(),
         vekTr("Application SHUTDOWN in progress...").Str());
  if (!lGLB_AppCLRun) {
    tString report;
    GetAVGService(report);
    vekprintf("%s", report.Str());
  }
  if (glbThreadList) glbThreadList->clear();

  const struct {
    tCtThrdTerm term;
    const char* warning;
  } engines[] = {
      {ctThrdTermStd, "\nCtreeStd Warning - Could not terminate threading support: Error "},
      {ctThrdTermClient, "\nClientCtree Warning - Could not terminate threading support: Error "},
      {ctThrdTermBound, "\nBoundCtree Warning - Could not terminate threading support: Error "},
  };
  for (const auto& engine : engines) {
    if (!engine.term) continue;
    if (const int rc = engine.term()) vekprintf("%s%d\n", vekTr(engine.warning).Str(), rc);
  }

  pRmtListener = nullptr;
  if (nServerKind != 3) cleanSSLOptions();

  DeleteAndClear(fRemoteSrvList);
  DeleteAndClear(glbIPCList);
  DeleteAndClear(glbVList);
  DeleteAndClear(sessionVList);
  DeleteAndClear(glbSessionID);
  DeleteAndClear(LS_hashID);
  DeleteAndClear(LS_csID);
  DeleteAndClear(LS_hashSemGT);
  DeleteAndClear(LS_csSemGT);
  DeleteAndClear(csProfiler);
  DeleteAndClear(csGlbLockNorel);
  DeleteAndClear(initEnvCrSec);
  DeleteAndClear(symTab);
  DeleteAndClear(glbIntFuncLst);
  DeleteAndClear(glbIntFuncLstOneParm);
  DeleteAndClear(glbInt4GLFuncLst);
  DeleteAndClear(glbIntClassLst);
  DeleteAndClear(imapVList);
  DeleteAndClear(tcpVList);
  DeleteAndClear(sslVList);

  if (hWebAppLib && _stopWebApp) _stopWebApp();
  hWebAppLib = nullptr;

  DeleteAndClear(glb4GLProfileManager);
  DeleteAndClear(glbThreadList);
  tRudexProfileParserMutex::release();
  pProfileParserMutex = nullptr;

  tString end;
  GetCurrentDateTime(end);
  vekPrintLatencyLog("[%s] %s.\n", end.Str(), vekTr("APPLICATION END").Str());

  DeleteAndClear(pPowerSchemes);
  jobManager = nullptr;
  usrCnt = 0;
  DeleteAndClear(instrVarNull);
  if (glbs == this) glbs = nullptr;
}
