#include "vm/env/httpenv.h"
#include "vm/env/publicenv.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "lib_base/assertexp.h"
#include "lib_base/datetime.h"
#include "lib_base/decimal.h"
#include "lib_base/platform.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/nodes/alias.h"
#include "vm/nodes/blocks.h"
#include "vm/nodes/throw.h"
#include "vm/objects/classinst.h"
#include "vm/objects/errorclass.h"
#include "vm/objects/nativeclasses.h"
#include "vm/nodes/interfunct.h"
#include "vm/server/initglbs.h"
#include "vm/env/protocol.h"
#include "vm/nodes/statlist.h"
#include "vm/builtins/arrfuncs.h"
#include "vm/builtins/corefuncs.h"
#include "vm/env/datefrmt.h"
#include "vm/env/dbenvabs.h"
#include "vm/nodes/funcall.h"
#include "vm/values/instrvar.h"
#include "vm/values/instrvarcache.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/program.h"
#include "vm/values/variablelist.h"

tYaccClassAbs* tPublicEnv::getYaccClass() {
  if (!yaccClass && glbYaccClassFactory) yaccClass = glbYaccClassFactory();
  return yaccClass;
}

tRtException::tRtException(int kind_, double code_, const char* message_)
    : kind(kind_), code(code_), message(message_) {}

// Placeholder: each family's subsystem replaces this routine with its per-environment registration (most register
// nothing, their built-ins being process-wide).
static void RegisterNothing(tPublicEnv*, int) {}

tEnvFuncFamily glbEnvNorelFamilies[19] = {
    {"addDateFunctions", RegisterNothing, 0x0000},       {"addStrFunctions", RegisterNothing, 0x1000},
    {"addArrFunctions", AddEnvArrayBuiltins, 0x2000},    {"addNumFunctions", RegisterNothing, 0x3000},
    {"addMiscFunctions", RegisterNothing, 0x0500},       {"addDbFunctions", RegisterNothing, 0x0600},
    {"addSrvFunctions", RegisterNothing, 0x0700},        {"addSrvPrinterFunctions", RegisterNothing, 0x1500},
    {"addPirskConnFunctions", RegisterNothing, 0x0800},  {"addArqDirFunctions", RegisterNothing, 0x0900},
    {"addNanforFunctions", RegisterNothing, 0x1000},     {"addBtvFunctions", RegisterNothing, 0x1100},
    {"addMQFunctions", RegisterNothing, 0x1200},         {"addAXFunctions", RegisterNothing, 0x1300},
    {"addCtreeFunctions", RegisterNothing, 0x1600},      {"addIPCFunctions", RegisterNothing, 0x1700},
    {"addPelmFunctions", RegisterNothing, 0x1800},       {"addObjectFunctions", RegisterNothing, 0x1900},
    {"addWebFunctions", RegisterNothing, 0x2000},
};
tEnvFuncFamily glbEnv4GLFamily = {"addRudexFunctions", RegisterNothing, 0x3200};

const char* const glbErrorClassName = "ERRORCLASS";

const tNativeClass glbNorelNativeClasses[28] = {
    {"tRPCInt", "tRPC"},
    {"tQueueInt", "tQueue"},
    {"tStackInt", "tStack"},
    {"tGlbQueueInt", "tGlbQueue"},
    {"tGlbStackInt", "tGlbStack"},
    {"tFileQueueInt", "tFileQueue"},
    {"tGlbFileQueueInt", "tGlbFileQueue"},
    {"tGlbManagerInt", "tGlbManager"},
    {"tMailManagerInt", "tMailManager"},
    {"tMailMngInt", "tMailMng"},
    {"tMailMessageInt", "tMailMessage"},
    {"tFtpClientClassInt", "tFtpClient"},
    {"tRPOInterface", "RPO"},
    {"tSocketSrvClassInt", "tSocketSrv"},
    {"tSocketConnClassInt", "tSocketConn"},
    {"tSocketSslSrvClassInt", "tSktSslSrv"},
    {"tSocketSslConnClassInt", "tSktSslConn"},
    {"tHttpParserClassInt", "tHttpParser"},
    {"tJsonParserClassInt", "tJsonParser"},
    {"tRegExInt", "tRegEx"},
    {"tHashMapClassInt", "THASHMAP"},
    {"tMemPtrInt", "MEMPTR"},
    {"tClassInt", "Class"},
    {"tMethodInterface", "Method"},
    {"tAttributeInterface", "Attribute"},
    {"tTQLSClassInt", "TQueueListSvc"},
    {"tTQueueSvcClassInt", "TQueueSvc"},
    {"tTListSvcClassInt", "TListSvc"},
};

tPrepareEnv::tPrepareEnv() { InitEnv(); }

tPrepareEnv::~tPrepareEnv() { FreeEnv(); }

tPublicEnv::tPublicEnv(unsigned short lastId, eRunningLanguage language)
    : tAppWithPrinter(lastId), baseFrame(nullptr, this, nullptr, 1), runningLanguage(language) {
  consoleDebugLevel = -1;
  valueList4GL = new tStatList();
  Init();
}

void tPublicEnv::Init() {
  instructions = 0;
  varNameLen = glbVarNameLen;
  killed = appKilled = 0;
  dbSearchDisabled = 0;
  mainProgram = nullptr;
  currentEnv = nullptr;
  building = 0;
  deleting = quitting = wheneverErrorContinue = noError = 0;
  mustDone = 1;
  if (!owningEnv) owningEnv = this;

  // The outermost frame's lists: user functions compare on the process-wide
  // method length.
  if (!baseFrame.functions) baseFrame.functions = new tFunctionList(glbMethodVarLen);
  if (!baseFrame.classes) baseFrame.classes = new tClassInterfaceList();
  // The database environment, which the outermost frame hands to the frames
  // made below it.
  if (!ownDBEnv && glbDBEnvFactory) ownDBEnv = glbDBEnvFactory(this);
  if (ownDBEnv) baseFrame.dbEnv = ownDBEnv;
  // The error class first, in every language; then the native classes of
  // a Norel environment.
  DeclareNativeClass(new tErrorInterface());
  if (runningLanguage == eNorel)
    for (const tNativeClass& native : glbNorelNativeClasses)
      DeclareNativeClass(MakeNativeClass(native.interfaceName, native.languageName));

  // The date picture's tokens are made from "mm/dd/yy" on first use.
  SetText(dateFormat, "mm/dd/yy");
  // The SET defaults.
  century = 0;
  softSeek = unique = exclusive = deleted = globalExact = fixed = 0;
  cancel = console = 1;
  alternate = printer = bell = confirm = 0;
  escape = 1;
  insert = exit = 0;
  intensity = scoreBoard = 1;
  delimiters = wrap = mCenter = debug = 0;
  autopen = 1;
  acentoOn = 0;
  epoch = 1900;
  decimals = 2;
  cursor = 1;
  margin = message = numericFormat = 0;
  path = defaultDir = altFile = printFile = tString();
  SetText(color, "W/N,N/W,N/N,N/N,N/W");
  SetText(device, "SCREEN");
  SetText(delimChars, "::");
  outputSqlReplay4GL = clientDecimalSymbol4GL = 0;
  fglSqlReplay = 3;
  lastDuplicatedClosed4GL = -1;
  buildType = 0;

  SetLocalFiles(0);
  translateLikeOracle = 0;
  monitorControlUserMsgs = 0;
  maxNumberProfiles4GL = 0;
  serverType = 13;

  if (runningLanguage == eNorel)
    for (tEnvFuncFamily& family : glbEnvNorelFamilies) family.routine(this, family.base);
  else if (runningLanguage == e4GL)
    glbEnv4GLFamily.routine(this, glbEnv4GLFamily.base);

  startTime = static_cast<long>(time(nullptr));
}

void tPublicEnv::DeclareNativeClass(tClassInterface* cls) {
  std::unique_ptr<tClassInterface> held(cls);
  cls->native = 1;
  baseFrame.cls(cls);
  // A second class of the name is not taken.
  if (baseFrame.intClasses && vmlist::IndexOf(*baseFrame.intClasses, cls) >= 0) held.release();
}

tPublicEnv::~tPublicEnv() {
  if (mustDone) Done();
  if (replayFile) fclose(replayFile);
  replayFile = nullptr;
  DropReplaySets();
  deleting = 1;
  RemAuxPbEnv();
  errorBlockSlot.cbUnlink();
  sysBlockSlot.cbUnlink();
  keyBlock.ValueType('U');
  resultValue.ValueType('U');
  errorVar.freeVar();
  for (int i = 0; i < codeBlocksToDelete.Count(); ++i) delete codeBlocksToDelete.Items()[i];
  codeBlocksToDelete.Destroy();
  // The objects go before the classes of the programs and before the JSON
  // objects.
  if (objectList) {
    objectList->Clear(this);
    delete objectList;
    objectList = nullptr;
  }
  // Compiled macros may be bound to the programs' functions.
  DropMacros();
  DeleteLoadedPrograms();
  baseFrame.freeVars();
  if (hashMapManager) {
    hashMapManager->Clear(this);
    delete hashMapManager;
  }
  delete stream;
  delete callFunctions;
  delete constList;
  if (baseFrame.dbEnv == ownDBEnv) baseFrame.dbEnv = nullptr;
  delete ownDBEnv;
  ownDBEnv = nullptr;
  if (rpoManager) rpoManager->releaseMap();
  delete rpoManager;
  delete valueCache;
  delete yaccClass;
  delete xchgConst;
  delete datePicture;
  delete valueList4GL;
  delete httpEnv;
  delete selectAliasIdx;  // last: programs deleted above unlisted their nodes
  if (ownsCallStack) delete callStack;
  callStack = nullptr;
}

tLocalEnvManager* tPublicEnv::LocalEnvManager() {
  if (!frameManager) frameManager = std::make_unique<tLocalEnvManager>();
  return frameManager.get();
}

tProtocolHandler* tPublicEnv::getProtocolHandler() {
  DoAssert("publicenv", __LINE__, "method getProtocolHandler is abstract!", 0);
  return nullptr;
}

bool tPublicEnv::GetFontPixSizes(const char* key, int* sizes) {
  if (!fontSizes) fontSizes = std::make_unique<tAutoArray<CacheFontSize_st>>();
  const char* wanted = key ? key : "";
  for (int i = 0; i < fontSizes->Count(); ++i) {
    CacheFontSize_st* entry = (*fontSizes)[i];
    if (strcmp(entry->key.Str(), wanted) != 0) continue;
    memcpy(sizes, entry->sizes, sizeof entry->sizes);
    return true;
  }
  return false;
}

void tPublicEnv::SetFontPixSizes(const char* key, const int* sizes) {
  if (!fontSizes) fontSizes = std::make_unique<tAutoArray<CacheFontSize_st>>();
  auto* entry = new CacheFontSize_st;
  SetText(entry->key, key);
  memcpy(entry->sizes, sizes, sizeof entry->sizes);
  fontSizes->Add(entry);
}

int tPublicEnv::GetAliasCount() {
  if (aliasCount >= 999999999) aliasCount = 0;
  return ++aliasCount;
}

tString& tPublicEnv::GetRemark(tString& text) {
  text = tString();
  if (killed) text += "[KILL] ";
  if (appKilled) text += "[APPKILL] ";
  if (IsQuitting()) text += "[QUIT] ";
  if (Terminated()) text += "[TERM] ";
  if (remark.Len() > 0)
    text += remark;
  else if (relatedEnv && relatedEnv->remark.Len() > 0)
    text += relatedEnv->remark;
  return text;
}

bool tPublicEnv::KeepSeverity(int kind) {
  if (lastSeverity != 5.0 && lastSeverity != 6.0) lastSeverity = kind;
  return !deleting;
}

tInstrVar* tPublicEnv::bRecoverableException(int kind, double code, const char* message, double line,
                                             const char* subsystem, const char* operation, const char* text,
                                             double subCode, double extra) {
  if (!KeepSeverity(kind)) return nullptr;
  return RecoverableException(kind, code, message, line, subsystem, operation, text, subCode, extra);
}

tInstrVar* tPublicEnv::bUnRecoverableException(int kind, double code, const char* message, double line,
                                               const char* subsystem, const char* operation, const char* text,
                                               double subCode, double extra) {
  if (!KeepSeverity(kind)) return nullptr;
  return UnRecoverableException(kind, code, message, line, subsystem, operation, text, subCode, extra);
}

void tPublicEnv::ParserContent4GLOracleLike(tString& pattern, unsigned char keepWildcards, unsigned char noAnchors) {
  if (!keepWildcards) {
    // A text that escapes its first underscore keeps every underscore.
    const char* text = pattern.Str();
    const char* backslash = strchr(text, '\\');
    const char* underscore = strchr(text, '_');
    const bool keepUnderscores = backslash && underscore == backslash + 1;
    tString out;
    for (const char* c = text; *c; ++c) {
      if (*c == '*' || *c == '%') {
        out += "(.*)";
      } else if (*c == '_' && !keepUnderscores) {
        out += '.';
      } else if (*c == '\\' && c[1]) {
        // An escape stays one: the character after it is literal already.
        out += *c;
        out += *++c;
      } else {
        // Literal text must match itself, not what a regular expression
        // would read into it (a backslash that escapes nothing included).
        if (strchr(".^$|?+()[]{}\\", *c)) out += '\\';
        out += *c;
      }
    }
    pattern = out;
  }
  if (noAnchors || translating4GL) return;
  if (pattern.Len() > 0 && pattern[0] == '\'') {
    pattern.Insert(1, "^");
    pattern.Insert(pattern.Len() - 1, " *$");
  } else {
    pattern.Insert(0, "^");
    pattern += " *$";
  }
}

// ---- Settings ---------------------------------------------------------------------------------

void tPublicGlobals::SetText(tString& member, const char* value) {
  tString copy;
  if (value && *value) copy.createCopy(tString(value));
  member = copy;
}

void tPublicGlobals::copyPublicGlobals(tPublicGlobals* other) {
  if (!other || other == this) return;
  const unsigned char recorder = replayRecorder;
  tString version = clientVersion;
  // Lists copy their nodes; texts are shared until the loop below makes
  // them private.
  tString* texts[] = {&moneySignFront4GL, &moneySignBack4GL, &dateFormat,   &path,     &defaultDir,
                      &color,             &altFile,          &device,       &printFile, &delimChars,
                      &extraFile,         &extendedRDD,      &extendedDir,  &mvMask,   &mdiSessionKey};
  const tString* from[] = {&other->moneySignFront4GL, &other->moneySignBack4GL, &other->dateFormat,
                           &other->path,              &other->defaultDir,       &other->color,
                           &other->altFile,           &other->device,           &other->printFile,
                           &other->delimChars,        &other->extraFile,        &other->extendedRDD,
                           &other->extendedDir,       &other->mvMask,           &other->mdiSessionKey};
  for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) SetText(*texts[i], from[i]->Str());
  static_cast<tPublicGlobalValues&>(*this) = *other;
  replayRecorder = recorder;
  clientVersion = version;
  mdiSessions = other->mdiSessions;
  fontAliases = other->fontAliases;
  cssRules = other->cssRules;
  windowsClosed = other->windowsClosed;
  windowsOpen = other->windowsOpen;
}

bool tPublicGlobals::getGlobalClientVersion(int& major, int& minor, int& build, int& revision) const {
  std::string text(clientVersion.Str());
  size_t cut = text.find('_');
  if (cut == std::string::npos || cut == 0) cut = text.find(' ');
  if (cut != std::string::npos && cut > 0) text.resize(cut);
  if (text.empty()) return false;
  cut = text.find('-');
  if (cut != std::string::npos && cut > 0) text.resize(cut);
  if (text.empty()) return false;
  int numbers[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      const size_t point = text.find('.', start);
      if (point == std::string::npos || point + 1 >= text.size()) return false;
      start = point + 1;
    }
    numbers[i] = atoi(text.c_str() + start);
    if (numbers[i] < 0) return false;
  }
  major = numbers[0];
  minor = numbers[1];
  build = numbers[2];
  revision = numbers[3];
  return true;
}

int tPublicGlobals::getGlobalClientSvnRev() const {
  const char* text = clientVersion.Str();
  const char* at = strstr(text, " - ");
  return at && at > text ? atoi(at + 3) : 0;
}
tInstrVarStream& tPublicEnv::getInstrVarStream() {
  if (!stream) stream = new tInstrVarStream(this, 256);
  return *stream;
}

tInstrVarCache& tPublicEnv::ValueCache() {
  if (!valueCache) valueCache = new tInstrVarCache();
  return *valueCache;
}

tCallFunctionList& tPublicEnv::CallFunctionList() {
  if (!callFunctions) callFunctions = new tCallFunctionList();
  return *callFunctions;
}


tInstrVar& tPublicEnv::getXCghConstArray() {
  if (!xchgConst) xchgConst = new tInstrVar();
  return *xchgConst;
}

void tPublicEnv::setXCghConstArray(tInstrVar& value) { getXCghConstArray().assign(value); }

tHashMapManager* tPublicEnv::HashMapManager() {
  if (!hashMapManager) hashMapManager = new tHashMapManager();
  return hashMapManager;
}

tInstrVar* RaiseRecoverable(tLocalEnv* frame, int severity, double genCode, const char* description, double line,
                            const char* operation) {
  if (!frame) throw new tRtException(severity, genCode, description);
  return frame->RecoverableException(severity, genCode, description, line, nullptr, operation);
}

void RaiseRunError(tLocalEnv* frame, const char* message) {
  if (frame && frame->app) frame->app->RecoverableException(3, 33, message);
  throw new tRtException(3, 33, message);
}

tSymTab& GlobalSymTab() {
  static tSymTab* table = new tSymTab();
  return *table;
}
