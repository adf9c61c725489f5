// The running application: one thread's environment to compile and run
// Norel or 4GL code, with its settings, programs, parser and run-time errors.
#pragma once

#include <sys/time.h>

#include <cstdio>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib_base/autochar.h"
#include "lib_base/list.h"
#include "lib_base/stringlist.h"
#include "lib_base/stringz.h"
#include "lib_base/symtab.h"
#include "vm/env/appbase.h"
#include "vm/env/printerabs.h"
#include "vm/objects/classinst.h"
#include "vm/values/codeblock.h"
#include "vm/env/envfiles.h"
#include "vm/env/envsettings.h"
#include "vm/env/fcslist.h"
#include "vm/env/localenv.h"
#include "vm/env/proglist.h"
#include "vm/env/publicenvabs.h"
#include "vm/env/stack.h"
#include "vm/nodes/yaccintf.h"

class tCallFunctionList;
class tClassInterface;
class tDateFrmtLst;
class tError;
class tCodeCoverage;
class tDebugger;
class tSockConn;
class tFunction;
class tFunctionList;
class tHashMap;
class tHashMapManager;
class tClassInstanceManager;
class tHttpEnv;
class tInstrVar;
class tInstrVarCache;
class tInstrVarStream;
class tAppMap;
class tManagerRpo;
enum eRpoType : int;
class tProgram;
class tPublicEnv;
class tVariableList;
class tInterFunctionAbs;
class tProgramAbs;
class tMacroArrayBuffer;
class tMacroAbs;
class tProtocolAbs;
class tStatList;
class TMemoryStream;
class tVarList;

// The SET-style settings and client information of one application.
// Getters answer a reference through which callers may also write; a text
// setter keeps a private copy (null or "" leaves the text empty).
#define NOREL_SETTING(Type, Name, member)         \
  void setGlobal##Name(Type value) { member = value; } \
  Type& getGlobal##Name() { return member; }
#define NOREL_TEXT_SETTING(Name, member)                                        \
  void setGlobal##Name(const char* value) { tPublicGlobals::SetText(member, value); } \
  tString& getGlobal##Name() { return member; }

// The settings held by value; a block copies them in one assignment.
struct tPublicGlobalValues {
  unsigned char fglSqlReplay = 0;  // 3 after Init: not read yet
  unsigned char fglSqlReplayClaimed = 0;
  int consoleDebugLevel = 0;  // -1 after construction: not read yet
  int monitorControlUserMsgs = 0;
  int maxNumberProfiles4GL = 0;
  unsigned char translateLikeOracle = 0;
  int serverType = 13;  // 13 the Norel server, 14 the 4GL server
  unsigned char noUpperFilial = 0;
  unsigned char softSeek = 0, unique = 0, exclusive = 0, deleted = 0, globalExact = 0, fixed = 0;
  unsigned char cancel = 0, console = 0, alternate = 0, printer = 0, debug = 0, bell = 0, confirm = 0;
  unsigned char escape = 0, insert = 0, exit = 0, intensity = 0, scoreBoard = 0, delimiters = 0, wrap = 0;
  unsigned char mCenter = 0, scrollBreak = 0, century = 0, autopen = 0, acentoOn = 0;
  unsigned char assignVariableName = 0;
  unsigned char replayRecorder = 0;
  char decimalSeparator4GL = 0;
  unsigned char outputSqlReplay4GL = 0, clientDecimalSymbol4GL = 0;
  int epoch = 0, decimals = 0, cursor = 0, margin = 0, message = 0, maxLocks = 0, errorMaxSize = 0;
  int numericFormat = 0, maxQuerySize = 0;
  unsigned char changeEncodingBehavior = 0, showSyncErrorStack = 0;
  int screenWidth = 0, screenHeight = 0;
};

class tPublicGlobals : public tPublicGlobalValues {
 public:
  tPublicGlobals() = default;
  tPublicGlobals(const tPublicGlobals&) = delete;
  tPublicGlobals& operator=(const tPublicGlobals&) = delete;

  // Copies every setting of `other` deeply (texts and lists become private
  // copies), except the replay-recorder flag and the client version text.
  void copyPublicGlobals(tPublicGlobals* other);

  NOREL_SETTING(unsigned char, SoftSeek, softSeek)
  NOREL_SETTING(unsigned char, Unique, unique)
  NOREL_SETTING(unsigned char, Exclusive, exclusive)
  unsigned char& getGlobalDeleted() { return deleted; }
  NOREL_SETTING(unsigned char, Exact, globalExact)
  NOREL_SETTING(unsigned char, Fixed, fixed)
  NOREL_SETTING(unsigned char, Cancel, cancel)
  NOREL_SETTING(unsigned char, Console, console)
  NOREL_SETTING(unsigned char, Alternate, alternate)
  NOREL_SETTING(unsigned char, Printer, printer)
  NOREL_SETTING(unsigned char, Debug, debug)
  NOREL_SETTING(unsigned char, Bell, bell)
  NOREL_SETTING(unsigned char, Confirm, confirm)
  NOREL_SETTING(unsigned char, Escape, escape)
  NOREL_SETTING(unsigned char, Insert, insert)
  NOREL_SETTING(unsigned char, Exit, exit)
  NOREL_SETTING(unsigned char, Intensity, intensity)
  NOREL_SETTING(unsigned char, ScoreBoard, scoreBoard)
  NOREL_SETTING(unsigned char, Delimiters, delimiters)
  NOREL_SETTING(unsigned char, Wrap, wrap)
  NOREL_SETTING(unsigned char, MCenter, mCenter)
  NOREL_SETTING(unsigned char, ScrollBreak, scrollBreak)
  unsigned char& getGlobalCentury() { return century; }
  NOREL_SETTING(unsigned char, Autopen, autopen)
  NOREL_SETTING(unsigned char, AcentoOn, acentoOn)
  NOREL_TEXT_SETTING(DateFormat, dateFormat)
  NOREL_TEXT_SETTING(Path, path)
  NOREL_TEXT_SETTING(Default, defaultDir)
  NOREL_TEXT_SETTING(Color, color)
  NOREL_TEXT_SETTING(AltFile, altFile)
  NOREL_TEXT_SETTING(Device, device)
  NOREL_TEXT_SETTING(PrintFile, printFile)
  NOREL_TEXT_SETTING(DelimChars, delimChars)
  NOREL_TEXT_SETTING(ExtraFile, extraFile)
  NOREL_TEXT_SETTING(ExtendedRDD, extendedRDD)
  NOREL_TEXT_SETTING(ExtendedDir, extendedDir)
  NOREL_TEXT_SETTING(MDISessionKey, mdiSessionKey)
  int& getGlobalEpoch() { return epoch; }
  NOREL_SETTING(int, Decimals, decimals)
  NOREL_SETTING(int, Cursor, cursor)
  NOREL_SETTING(int, Margin, margin)
  NOREL_SETTING(int, Message, message)
  NOREL_SETTING(int, MaxLocks, maxLocks)
  NOREL_SETTING(int, NumericFormat, numericFormat)
  unsigned char& getGlobalShowSyncErrorStack() { return showSyncErrorStack; }
  int& getGlobalScreenResolutionWidth() { return screenWidth; }
  int& getGlobalScreenResolutionHeight() { return screenHeight; }
  tStringList& getGlobalMDISessionsList() { return mdiSessions; }
  tStringList& getGlobalFontAliasList() { return fontAliases; }
  tStringList& getGlobalCssRuleList() { return cssRules; }
  tStringList& getGlobalWindowBugClosedList() { return windowsClosed; }
  tStringList& getGlobalActualWindowList() { return windowsOpen; }

  unsigned char& getNoUpperFilial() { return noUpperFilial; }
  int& get4GLMaxNumberProfiles() { return maxNumberProfiles4GL; }
  // Objects assigned through assignment nodes are named after their target.
  unsigned char isAssignVariableName() const { return assignVariableName; }
  void setAssignVariableName(unsigned char on) { assignVariableName = on; }
  void setDEZMOReplayProfiler(unsigned char on) { replayRecorder = on; }
  unsigned char getDEZMOReplayProfiler() const { return replayRecorder; }
  // The 4GL decimal separator (0 when unset).
  void set4GLDecimalSeparator(char separator) { decimalSeparator4GL = separator; }
  char& get4GLDecimalSeparator() { return decimalSeparator4GL; }
  tString& get4GLMoneySignFront() { return moneySignFront4GL; }
  tString& get4GLMoneySignBack() { return moneySignBack4GL; }
  void set4GLOutputSqlReplay(unsigned char on) { outputSqlReplay4GL = on; }
  unsigned char& get4GLOutputSqlReplay() { return outputSqlReplay4GL; }
  void set4GLClientDecimalSymbol(unsigned char on) { clientDecimalSymbol4GL = on; }
  unsigned char& get4GLClientDecimalSymbol() { return clientDecimalSymbol4GL; }

  // The thin client's version text: four numbers joined by points, perhaps
  // followed by a suffix ("_beta", " - 4521", "-rc").
  void setGlobalClientVersion(const char* version) { SetText(clientVersion, version); }
  tString& getGlobalClientVersion() { return clientVersion; }
  // Its four numbers; false, the outputs untouched, when it does not hold
  // four non-negative numbers.
  bool getGlobalClientVersion(int& major, int& minor, int& build, int& revision) const;
  // The number after " - " in the version text, else 0.
  int getGlobalClientSvnRev() const;

  // Stores a private copy of `value`; null or "" leaves the text empty.
  static void SetText(tString& member, const char* value);

  tString moneySignFront4GL, moneySignBack4GL;
  tString dateFormat, path, defaultDir, color, altFile, device, printFile, delimChars, extraFile, extendedRDD,
      extendedDir, mvMask;
  tString clientVersion;
  tString mdiSessionKey;
  tStringList mdiSessions, fontAliases, cssRules, windowsClosed, windowsOpen;
};

#undef NOREL_SETTING
#undef NOREL_TEXT_SETTING

// A recoverable run-time error of the language, thrown by pointer; the
// catcher deletes it.
class tRtException {
 public:
  tRtException(int kind, double code, const char* message);
  virtual ~tRtException() = default;
  tRtException(const tRtException&) = delete;
  tRtException& operator=(const tRtException&) = delete;

  int kind;
  double code;
  tString message;
};

// Per-application values some built-ins keep between calls.
class tPublicProperties {
 public:
  tSockConn* getVTConn() const { return vtConn; }
  void setVTConn(tSockConn* connection) { vtConn = connection; }
  void setTick(long long tick_) { tick = tick_; }
  long long getTick() const { return tick; }
  void setLastBmpName(const char* name) { tPublicGlobals::SetText(lastBmpName, name); }
  tString getLastBmpName() const { return lastBmpName; }
  void RandomSeed(int seed) { randomSeed = seed; }
  int RandomSeed() const { return randomSeed; }

  // SysTimeAdjust of the environment's section: the hours the date and time
  // built-ins move the clock by, read on the first call that needs it.
  bool timeAdjustRead = false;
  int timeAdjust = 0;
  // The terminal session's inactivity clock: the timeout in whole seconds
  // (0 or less: none), and in seconds since 1970 with microseconds the last
  // activity, the time of the last check and the idle time it found.
  int inactiveTimeout = 0;
  double lastActivity = 0, checkedAt = 0, idleTime = 0;

 private:
  tSockConn* vtConn = nullptr;  // a terminal session's connection; not owned
  long long tick = 0;
  tString lastBmpName;
  int randomSeed = 0;
};

// One font's pixel sizes, as the text-width built-in measured them.
struct CacheFontSize_st {
  tString key;
  int sizes[256];
};

// Placeholder: the environment settings' 4GL external list replaces this class; here the named texts the console
// and SQL replay read.
// Named texts of the 4GL built-ins, names compared without regard to case.
class t4GLExternalEnvList {
 public:
  const char* Find(const char* name) const;
  void Set(const char* name, const char* value);

 private:
  std::vector<std::pair<std::string, std::string>> entries;
};

// Counts the environment among the live ones from before any other part is
// built until after every other part is gone.
class tPrepareEnv {
 public:
  tPrepareEnv();
  ~tPrepareEnv();
  tPrepareEnv(const tPrepareEnv&) = delete;
  tPrepareEnv& operator=(const tPrepareEnv&) = delete;
};

// One running application, on the thread that built it.
// Forms and component ids, then the printing interface.
class tAppWithPrinter : public tAppAbs, public tPrinterAbs {
 public:
  explicit tAppWithPrinter(unsigned short lastId) : tAppAbs(lastId) {}
};

class tPublicEnv : public tPrepareEnv, public tPublicEnvAbs, public tPublicGlobals, public tAppWithPrinter {
 public:
  // The language the environment runs; it decides the native classes and
  // function families the environment registers.
  enum eRunningLanguage : int { eNorel = 0, e4GL = 1 };

  // `lastId` is the last component id already issued (the applications
  // pass 2). Runs Init.
  explicit tPublicEnv(unsigned short lastId = 2, eRunningLanguage language = eNorel);
  // Deletes the JSON objects still listed for this application.
  ~tPublicEnv() override;
  tPublicEnv(const tPublicEnv&) = delete;
  tPublicEnv& operator=(const tPublicEnv&) = delete;

  eRunningLanguage RunningLanguage() const { return runningLanguage; }
  // The native classes declared in the outermost frame.
  const tClassInterfaceList* NativeClasses() const { return baseFrame.getIntClassListPointer(); }

  // ---- State and identity -----------------------------------------------------
  // 1 to 999,999,999, then 1 again.
  virtual int GetAliasCount();
  virtual void SetDeleting(unsigned char on) { deleting = on; }
  bool IsDeleting() override { return deleting != 0; }
  virtual bool IsQuitting() { return quitting != 0; }
  virtual void SetWheneverErrorContinue(unsigned char on) { wheneverErrorContinue = on; }
  virtual unsigned char IsWheneverErrorContinue() { return wheneverErrorContinue; }
  virtual void SetNoError(unsigned char on) { noError = on; }
  virtual unsigned char GetNoError() { return noError; }
  // Whether the application's thread was told to end; each concrete
  // application supplies it.
  virtual bool Terminated() { return false; }
  virtual void DoAppKill() { appKilled = 1; }
  // "[KILL] ", "[APPKILL] ", "[QUIT] ", "[TERM] " as they apply, then the
  // remark (the related environment's when this one has none).
  virtual tString& GetRemark(tString& text);
  virtual bool ShowSyncErrorStack() { return showSyncErrorStack || appKilled; }
  virtual void SetLocalFiles(int kind) { localFiles = kind; }
  virtual int LocalFiles() { return localFiles; }
  const char* ComputerName() override { return ""; }
  const char* UserName() override { return ""; }
  bool isTraceStack() override { return traceStack != 0; }
  virtual const char* DateFormat() { return dateFormat.Str(); }
  const char* EnvServer() const { return serverName.Str(); }
  tProtocolHandler* getProtocolHandler() override;

  // c-tree engine kinds 0 to 2.
  virtual void SetCtreeInited(int kind, unsigned char on) { ctreeInited[kind] = on; }
  virtual unsigned char isCtreeInited(int kind) { return ctreeInited[kind]; }
  virtual void IncCtreeDriversCount(int kind) { ++ctreeDrivers[kind]; }
  // True only for the call that brings the kind's count from 1 to 0.
  virtual bool IsLastDriver(int kind) { return --ctreeDrivers[kind] == 0; }
  virtual void SetCtreeTaskId(int id) { ctreeTaskId = id; }
  virtual int GetCtreeTaskId() { return ctreeTaskId; }

  tPublicProperties& getPublicProperties() { return publicProperties; }
  // The 256 sizes cached for the font key (compared exactly); false when the
  // key is not cached. A key stored twice keeps answering its first sizes.
  bool GetFontPixSizes(const char* key, int* sizes);
  void SetFontPixSizes(const char* key, const int* sizes);
  // The WSDL stream type of the process, which nothing changes.
  int getWsdlStreamType() const { return -1; }

  // ---- Settings with a rule of their own --------------------------------------
  void setMVMask(const char* mask) { SetText(mvMask, mask); }
  const char* getMVMask() const { return mvMask.Str(); }
  // Rewrites a 4GL LIKE or MATCHES pattern in place into the regular
  // expression the Oracle dialect matches with: "*" and "%" become "(.*)",
  // "_" becomes "." (unless the text escapes its first underscore), the
  // literal text is escaped, and the pattern is anchored.
  void ParserContent4GLOracleLike(tString& pattern, unsigned char keepWildcards, unsigned char noAnchors);
  void disableDbSearch() { dbSearchDisabled = 1; }
  void enableDbSearch() { dbSearchDisabled = 0; }
  unsigned short& getDisableDBSearchCount() { return dbSearchDisabled; }
  int& getVarNameLen() { return varNameLen; }
  void setVarNameLen(int length) { varNameLen = length; }
  int& getBuildType() { return buildType; }
  void setBuildType(int type) { buildType = type; }
  unsigned char& getBuilding() { return building; }
  void setBuilding(unsigned char on) { building = on; }
  unsigned char& getMustDone() { return mustDone; }
  tProgramAbs* getMainProgram() const { return mainProgram; }
  void setMainProgram(tProgramAbs* program) { mainProgram = program; }
  tLocalEnv* getCurrentEnv() const { return currentEnv; }
  void setCurrentEnv(tLocalEnv* frame) { currentEnv = frame; }
  int& getSqlErrorCode() { return sqlErrorCode4GL; }
  long double& get4GLTimeZone() { return timeZone4GL; }
  void set4GLTimeZone(long double zone) { timeZone4GL = zone; }
  tStatList* get4GLValueList() { return valueList4GL; }
  int& get4GLLastDuplicatedClosed() { return lastDuplicatedClosed4GL; }
  // Raised by the 4GL SQL translation while it translates an expression with
  // an undefined operand: LIKE patterns are then left unanchored.
  unsigned char translating4GL = 0;
  // Marks what a dialect cannot express instead of refusing it; set nowhere.
  unsigned char strictTranslation = 0;
  // Set by the 4GL LIKE node while its Oracle regular-expression pattern translates.
  unsigned char likePattern4GL = 0;

  // ---- The end (envdone.cpp) ---------------------------------------------------
  // Gives back everything the environment acquired, in guarded blocks that
  // log a failure and go on; false (and a log line) when already done.
  virtual bool Done();
  // Called as each guarded block of Done begins ("1" to "11", and "5:program"
  // before each program goes), so that a concrete application can watch the
  // end; the base does nothing.
  virtual void DoneBlock(const char*) {}
  // ---- Console, SQL replay and operations log (envlog.cpp) ---------------------
  // The application's console line: "[Thread %u] text" on the console hook,
  // or into the console log file as the 4GL external settings ask.
  void Conout(const char* text);
  // "[Thread <id>] text" on the console hook, for the 4GL debug output.
  void ConsoleDebug(const char* text);
  // ConsoleDebugLevel of the environment's section ([GENERAL]'s the
  // default), read once.
  int GetConsoleDebugLevel();
  // A statement of the SQL replay (written once the buffer passes 524,000
  // characters or on a flush).
  void SQLReplay(const char* statement, unsigned char flush);
  bool GetFGLSQLReplay();
  void SetFGLSQLReplay(unsigned char mode) { fglSqlReplay = mode; }
  // "QBLOG<thread><computer>.txt", the computer name without "/", "\" and
  // "..".
  tString OperationsLogName();
  // Opens the operations log (recreated from 10,000,000 bytes on).
  void OpenLogOperationsFile();
  // Closes the operations log when it is open.
  void CloseLogOperationsFile();
  int& getLogOpHandle() { return logOpHandle; }
  unsigned char& getLogAvailable() { return logAvailable; }
  unsigned char& getLogInUse() { return logInUse; }
  void setLogInUse(unsigned char on) { logInUse = on; }
  // Appends the text to the end of the file (created when missing).
  void printineof(const tString& path, const tString& text);
  t4GLExternalEnvList& get4GLExternalEnvList() { return externalEnv; }
  int logOpHandle = -1;
  unsigned char logAvailable = 0, logInUse = 0;
  tString sqlReplayBuffer;
  t4GLExternalEnvList externalEnv;

  // ---- The call profile and instruction accounting (profiler.cpp) --------------
  // Writes the profile report to LOGPROFILERPATH (appended) or the console.
  void ShowLogProfile(const char* title, tProtocolAbs* protocol, const char* extra);
  // The login time as ctime writes it.
  tString& LoginTime(tString& out);
  // One accounting step: ends the application (tQuitException*) on a server
  // shutdown, an administrator's kill or the thread memory limit; `light`
  // (loop steps) skips the memory checks.
  void CheckInstrCall(unsigned char light);
  // Steps per second since the previous call.
  int GetInstrCountPerSec();
  void setLogProfile(unsigned char on) { logProfile = on; }
  unsigned long long& getThreadMemLimit() { return settings.threadMemLimit; }
  unsigned long long& getThreadMemWarning() { return settings.threadMemWarning; }
  unsigned stepsSinceSample = 0, totalSteps = 0;
  int instrRate = 0;
  timeval lastSample{};
  long long peakMemory = 0;
  // Stand-in until the database layer fills them: its thread, version, API
  // build, architecture and library texts the profile report names.
  tString dbThread, dbVersion, dbApiBuild, dbArch, dbSo;
  // Set by the thin-client callback when an administrator's message waits.
  std::atomic<unsigned char> userMsgPending{0};

  // ---- Run-time errors (rterrors.cpp) -----------------------------------------
  // The one entry of every run-time error. Tries in order the no-error mode,
  // WHENEVER ERROR CONTINUE, the suppression count (then a tRtException*),
  // the shutdown states, the nested error (the report, then a
  // tQuitException*), the debugger, TRY (a tNorelThrow* unless severity 7),
  // RTErrHandler, the ErrorBlock and SysBlock and last the default report.
  // Answers the result value for the failing expression.
  virtual tInstrVar* RecoverableException(int severity, double genCode, const char* description, double line = 0,
                                          const char* subsystem = nullptr, const char* operation = nullptr,
                                          const char* = nullptr, double subCode = 0, double = 0);
  // Releases the thread's global-table locks, then reports error 56 at
  // severity 3 (or hands it to an evaluating debugger).
  virtual tInstrVar* UnRecoverableException(int severity, double genCode, const char* description,
                                            double line = 0, const char* subsystem = nullptr,
                                            const char* operation = nullptr, const char* = nullptr, double = 0,
                                            double = 0);
  // Writes the error into the error object.
  void fillErrorClasss(int severity, double genCode, const char* description, double line, const char* subsystem,
                       const char* operation, const char* = nullptr, double subCode = 0, double = 0);
  // The error object, made on first use.
  tError* getErroClass();
  // The thread, user, computer and time line, the description and the stack.
  tString getExceptionStack(const char* description, double line);
  // The default error report: console, error.log and (severity above 0)
  // the message box, then a tQuitException*; with `output` only the text.
  void showException(const char* description, int severity, double line, unsigned char noDialog,
                     tString* output = nullptr);
  // The variable dump of the report: the outermost frame, each call's
  // frames and, with memory details, the programs' statics and the summary.
  tString getExceptionEnv(bool memoryDetails);
  // Appends the memory summary of the environment (and of the variables by
  // frame kind when given).
  void GetExtraInfo(tString& text, stackMemInfo* summary);
  // The calls from the innermost outwards, each with its line.
  tString getMemoryStack();
  // The memory-use rows of the thread's variables, macros and classes, and
  // the rows of one frame's variables, appended to an array value.
  void printMemoryUsePerThread(tInstrVar& result, unsigned threadId);
  void generateMemoryInfo(tLocalEnv* frame, tInstrVar& rows, tStackNode* element, const char* scope,
                          unsigned threadId, const char* programName);
  // One [thread, file, record] row per record locked in the open tables.
  void recLockPerThread(tInstrVar& result);
  // The path of error.log under ROOTPATH and STARTPATH.
  tString ErrorLogPath();
  // The outermost frame's result value: what a handled error answers.
  tInstrVar& ResultValue() { return resultValue; }
  // A typed-null result gets the shared null, any other becomes nil.
  void ResetResultValue();
  void setErrorBlock(tCodeBlock* block) { errorBlockSlot = block; }
  tCodeBlock& getErrorBlock() { return errorBlockSlot; }
  void setSysBlock(tCodeBlock* block) { sysBlockSlot = block; }
  tCodeBlock& getSysBlock() { return sysBlockSlot; }
  void setCBKeyBlock(tInstrVar& value);
  tInstrVar& getCBKeyBlock() { return keyBlock; }
  unsigned char* getProcessingError() { return &processingError; }
  // User messages from the administrator (any thread), shown by the
  // environment's own thread.
  void SendUserMsg(const char* text);
  void ClearUserMsgList();
  void ProcessUserMsg();
  // Shows a message box on the thin client under the stack lock; the answer
  // (-1 without a client).
  int MessageBox(const char* text, const char* caption, int style, bool restoreTimeout);
  // The thin-client kind (-1 none).
  virtual int remoteType() { return -1; }
  // A 4GL application never calls RTErrHandler.
  virtual bool getRudexApp() { return runningLanguage == e4GL; }

  // A record of the last error reported and the count of them, for the
  // environment's own bookkeeping; the error object holds the details.
  struct tErrorRecord {
    int severity = 0;
    double genCode = 0;
    tString description;
    double line = 0;
    tString operation;
  };
  // A node that raised an error inside TRY answers 4096.
  bool InsideTry() const { return tryDepth > 0 && protectionMode == 1; }
  // The suppression count of speculative evaluations.
  int& getCountRtError() { return countRtError; }
  // The run-time compiler's cache and its compile target (vm/nodes/macro.cpp).
  tMacroArrayBuffer& getMacroArray();
  tProgramAbs* getMacroProgram();
  void DropMacros();
  // Repository-map lookups that failed while building; a counter of its own,
  // so that building never raises the error-suppression count.
  int& getCountBldMap() { return countBldMap; }
  // Runs the error through RecoverableException (UnRecoverableException);
  // the severity becomes the last severity unless that is 5.0 or 6.0. While
  // the environment is being deleted the error is dropped (null).
  tInstrVar* bRecoverableException(int kind, double code, const char* message, double line = 0,
                                   const char* subsystem = nullptr, const char* operation = nullptr,
                                   const char* text = nullptr, double subCode = 0, double extra = 0);
  tInstrVar* bUnRecoverableException(int kind, double code, const char* message, double line = 0,
                                     const char* subsystem = nullptr, const char* operation = nullptr,
                                     const char* text = nullptr, double subCode = 0, double extra = 0);
  double GetLastSeverity() const { return lastSeverity; }
  void SetLastSeverity(double severity) { lastSeverity = severity; }

  // ---- Running calls --------------------------------------------------------
  bool getLogProfile() const { return logProfile != 0; }
  tFunction* getRunningFnCall(unsigned& runningLine) const {
    runningLine = runningFnLine;
    return runningFn;
  }
  void setRunningFnCall(tFunction* function, unsigned runningLine) {
    runningFn = function;
    runningFnLine = runningLine;
  }
  // Profiler record of one built-in call: program "Internal", kind 1, the
  // innermost call as its caller ("#UNKNOW_F#" without one).
  void InternalFunctionCall(double milliseconds, const char* name, int line, long memoryDelta);
  // The profiler's record of user-function calls.
  tFCSList& getFCSList() { return fcsList; }
  tFCSList fcsList;
  // The constant-exchange value (NIL until set).
  tInstrVar& getXCghConstArray();
  void setXCghConstArray(tInstrVar& value);
  // The code (16 to 20) of the database the 4GL SQL is connected to, else 0.
  int get4GLDBLanguage() const { return dbLanguage4GL; }
  // ---- Dates and value formatting (envdates.cpp) -------------------------------
  // The date picture's token list, made from the date format on first use.
  tDateFrmtLst& getDateFrmLst();
  // A text value other than the current format becomes the date format and
  // its token list; with `forward` the thin client is told.
  void setDateFormat(tInstrVar& value, bool forward);
  // A change (only) is stored and, with a thin client, sent to it.
  void setEpoch(int year);
  void setCentury(unsigned char on);
  // Text to date through the date picture, and back.
  long double CtoD(const char* text);
  void DtoC(long double date, tString& text);
  // "YYYYMMDD" (exactly eight characters, each part a number to its end) to
  // a date; anything else is the empty date.
  long double StoD(const char* text);
  // Formats the value through the picture; pictures over 1 KB are ignored.
  void Transform(tInstrVar& value, const char* picture, tString& text);
  // ---- Files and folders on the server and the client (envfiles.cpp) -----------
  // The side of the path (1 server, 2 client) with its full name in `out`.
  // An explicit side is answered unchanged with the name as given
  // (lowercased when asked).
  virtual int ExpandPath(const char* path, tString& out, VEKLocalDir side, bool lower);
  // By name: each resolves the name first and works on the side it gets.
  virtual int MakeDir(const char* name, VEKLocalDir side, bool lower);
  virtual int RemoveDir(const char* name, VEKLocalDir side, bool lower);
  virtual bool ExistDir(const char* name, VEKLocalDir side, bool lower);
  virtual bool FileExists(const char* name, VEKLocalDir side, bool lower);
  // A handle (client handles carry kClientHandleBit), -1 on failure.
  virtual int FileOpen(const char* name, int mode, VEKLocalDir side, const char* extra, bool lower);
  virtual int FileCreate(const char* name, unsigned short attributes, VEKLocalDir side, bool lower);
  // 0, or -1 (also when the names resolve to different sides).
  virtual int FileRename(const char* oldName, const char* newName, VEKLocalDir side, bool lowerOld, bool lowerNew);
  virtual int FileDelete(const char* name, VEKLocalDir side, bool lower);
  virtual bool FileSetTime(const char* name, long long time, bool lower);
  virtual bool FileGetTime(const char* name, long long& time, VEKLocalDir side, bool lower);
  virtual bool chmod(const char* name, int mode, VEKLocalDir side, bool lower);
  virtual bool DelTree(const char* folder, VEKLocalDir side, bool lower);
  // Append the matches to `list`; the number appended.
  virtual int GetDirList(const char* mask, const char* letters, tFileList& list, VEKLocalDir side, bool lower,
                         bool sort);
  virtual int GetDirListEx(const char* mask, const char* letters, tFileList& list, VEKLocalDir side, bool lower,
                           bool sort);
  // By handle: -1 answers -1 (false) and does nothing.
  virtual bool FileClose(int handle);
  virtual int FileSize(int handle);
  virtual int FileRead(int handle, void* buffer, unsigned count);
  virtual int FileReadString(int handle, tString& text, unsigned count);
  virtual int FileReadLine(int handle, char* buffer, unsigned size);
  virtual int FileWrite(int handle, const void* buffer, unsigned count);
  virtual int FileWriteString(int handle, const char* text);
  virtual int FileSeek(int handle, int offset, VEKSeek origin);
  virtual long long FileSeek64(int handle, long long offset, VEKSeek origin);
  // CRC-32 of the whole file.
  virtual unsigned FileChkSum(int handle);
  // The last error of the side the last file operation ran on.
  virtual int FileError();
  // Free bytes, -1.0 on failure. Drive 0 is the current one, 1 A, 3 C ...
  virtual double GetFreeDiskSpace(int drive);
  virtual double GetFreeDiskSpace(const char* path);
  // The local-database file extension (LOCALDBEXTENSION), read once.
  virtual const tString& GetDBExtension();
  // Waits (at most 40 tries) for a server file the c-tree engine knows to
  // appear on disk.
  void WaitFlush(const char* name, const char* source, int line, bool);
  virtual bool isConnectionSecure() { return false; }
  // The environment's disk manager over ROOTPATH and STARTPATH, made on
  // first use.
  tDiskManLocal& DiskMan();
  // ROOTPATH of the environment's section, read once.
  const tString& getRootPath();
  // Placeholder: the database environment's local c-tree driver replaces this; here there is none.
  virtual tCTDriver* GetCtreeLocalDriver() { return nullptr; }
  // The session interface the client requests go to; none without one.
  tProtocolAbs* FileClient();
  // WaitFlush's pause between tries (tests replace it).
  void (*flushSleep)(unsigned milliseconds) = nullptr;
  unsigned char fileOnClient = 0;  // the last file operation ran on the client
  tString dbExtension;
  tString rootPathCache;
  std::unique_ptr<tDiskManLocal> fileSystem;
  // ---- Copies, transfers and archives (envcopy.cpp) ---------------------------
  // A mask copies only its first match (with a warning in the trace log).
  virtual bool FileCopy(const char* source, const char* destination, bool compress, bool destIsFile,
                        VEKLocalDir srcSide, VEKLocalDir dstSide, bool lower);
  // False also when fewer bytes arrive than the source holds.
  bool FileCopyOne(const char* source, const char* destination, bool compress, bool destIsFile, VEKLocalDir srcSide,
                   VEKLocalDir dstSide, bool lower);
  // Hands a server file to a web client: 0, or -5 not a web client, -1 not a
  // server file, -2 no such file, -3 the copy failed, -4 not presented.
  virtual int FileCopyWeb(const char* name, bool send, bool lower);
  // The temporary name the source is copied to (the resolved source for
  // kind 0, which copies nothing).
  tString CopyToTempDir(const char* source, int kind, const tString& name, bool nameAsGiven, bool lower);
  virtual bool ZipServerFiles(const char* archive, const char* password, tStringList& files, bool lower);
  virtual bool UnzipServerFile(const char* archive, const char* password, const char* folder, bool lower);
  // Only the first name of the list is compressed.
  virtual bool GZipServerFiles(const char* archive, tStringList& files, VEKLocalDir side, bool lower);
  virtual bool GUnzipServerFile(const char* archive, const char* target, VEKLocalDir side, bool lower);
  virtual bool TarServerFiles(const char* archive, tStringList& files, tPublicEnv* env, VEKLocalDir side,
                              bool lower);
  virtual bool UntarServerFile(const char* archive, const char* folder, tPublicEnv* env, VEKLocalDir side,
                               int& count, bool lower);
  // Whether a program of that build type may reach the folder: server full
  // paths outside ROOTPATH are refused except to full builds and 4GL servers.
  bool canAccessDirectory(VEKLocalDir side, const char* path, int buildType);
  // ---- end of files and folders ------------------------------------------------
  // The function whose source is being regenerated.
  tInterFunctionAbs* printingFunction = nullptr;
  // The display text of a value (dates through the application's picture,
  // none without one); an unknown type is an assertion.
  static void cValToChar(tInstrVar& value, tString& out, tPublicEnv* app);
  std::unique_ptr<tAutoChar> transformBuffer;
  // ---- Execution replay (replay.cpp) -------------------------------------------
  // The switch alone (the settings part's); the filter below asks more.
  using tPublicGlobals::getDEZMOReplayProfiler;
  // Starts recording into a fresh record file: the source inclusion,
  // exclusion and function lists are wildcard masks over the repositories'
  // names; the options are the output name, the array level, the nested-
  // objects flag and a fourth text. Answers 1.
  int DEZMOReplayStart(tStringList* sources, tStringList* excludes, tStringList* functions, tStringList* options);
  // -1 when not recording; else the record file is compressed in chunks and
  // copied to the client: 0, or -2 when the copy failed (the compressed file
  // then stays).
  int DEZMOReplayStop();
  // Whether the current point is recorded; an empty source means the
  // program of the innermost call.
  bool getDEZMOReplayProfiler(unsigned char force, const char* source);
  // Writes pending call text, then the formatted text, to the record file.
  void vekPrintDEZMOReplayLog(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // One step line: time of day, source of the innermost call, line, text.
  void vekPrintDEZMOReplayLogTimeStamp(const char* text, int line);
  void DEZMOReplay_getVarName(tInstrVar* var, tLocalEnv* frame, tString& out);
  void DEZMOReplay_getVarValue(tInstrVar* value, tLocalEnv* frame, tString& out, tString* name);
  void DEZMOReplay_EvaluateVar(tInstrVar* target, tInstrVar* value, tLocalEnv* frame, tString& out);
  // The current record of a work area: "(alias)->" and the value line of
  // each field, one per line (the last line end dropped).
  void DEZMOReplay_Table(class tWorkArea* area, tString& out);
  // The environment's own record file: "dezmoreplay" + thread id + ".log"
  // in the process's folder, so that two recordings never share a file.
  tString DEZMOReplayFileName();
  // Destroys the three filter sets (the stop and the environment's end).
  void DropReplaySets();
  tHashMap* replaySrcIncludes = nullptr;  // owned; none: every source
  tHashMap* replaySrcExcludes = nullptr;  // owned
  tHashMap* replayFuncIncludes = nullptr;  // owned
  tString replayOutName;
  int replayMaxArrayLevel = 0;
  unsigned char replayNestedObjects = 1;
  tString replayOption4;  // kept; nothing reads it
  tCriticalSection replayLock;
  tString replayPending;  // entry lines of calls not recorded yet
  std::FILE* replayFile = nullptr;

  // ---- Expressions, field sizes and TYPE (envsolve.cpp) ----------------------
  // Compiles and runs the expression in the running frame; a result of a
  // type the variant does not take is the quiet "invalid typecast".
  virtual void solveExpr(const char* expression, tString& result);
  virtual void solveExpr(const char* expression, unsigned char& result);
  virtual void solveExpr(const char* expression, double& result);
  virtual void solveExpr(const char* expression, long double& result);
  // The window width of a field of that type and length; `sample` gets a
  // text of its width.
  int CalcFieldSize(const char* type, int length, int decimals, const char* picture, const char* title,
                    tString& sample);
  // The TYPE letter of the expression: "U" when it does not compile, fails
  // or names a variable that is neither public, private nor a member.
  char Type(tMacroAbs* macro, tStatList* list, const char* expression);
  // The frame running code sees: the innermost call's that has one (a
  // built-in's call has none), else the outermost.
  tLocalEnv* RunningFrame();
  // Compiles the expression into the macro program and appends its text in
  // the target language; 0 when it does not compile or cannot be expressed.
  int translate(eLanguage language, const char* expression, const char* separator, tString& out);
  // The list of live JSON objects, made on the first one.
  tHashMapManager* HashMapManager();
  tHashMapManager* HashMapManagerIfAny() const { return hashMapManager; }
  // The application's live objects (made on first need by ObjectListOf);
  // destroyed before the JSON objects when the application ends.
  tClassInstanceManager* objectList = nullptr;

  // ---- Loading programs -----------------------------------------------------
  // The environment's own object stream, bound to it.
  tInstrVarStream& getInstrVarStream();
  // Shared values of the loaded programs' constants and identifiers.
  tInstrVarCache& ValueCache();
  // ---- Program list and repository lookups (proglist.cpp, envlookup.cpp) ----
  // The listed program of that name (unless forced), else the stored
  // program read from the repositories (from `*kind` when given, which
  // receives where it was found) and listed; null when no repository has
  // it. With `checkOnly` a stored object answers CheckOnlyProgramMark()
  // and nothing is read. A root that is not a program is the assertion
  // "Invalid RPO/BIN. Please update RPO and BIN files."; while the
  // application is being deleted the load is refused with a warning and
  // null. A program loaded here is deleted at the application's end unless
  // someone deletes it first.
  tProgram* loadProgram(const char* name, bool force = false, unsigned char checkOnly = 0, eRpoType* kind = nullptr);
  // Whether the application frame declares the function or a repository
  // names its source.
  bool findFunction(const char* name, int length);
  // The repository set, made on first use unless the application is being
  // deleted.
  tManagerRpo* RepositorySet();
  // Deletes the programs loadProgram listed (the application's end).
  void DeleteLoadedPrograms();
  tProgramList& getProgramList() { return programs; }
  // ---- end of program list -------------------------------------------------
  // The pooled constants (may be none).
  tAutoArray<tInstrVar>* GetConstList() { return constList; }
  // The loaded programs, the classes they registered (neither owned) and the
  // source names of the programs with INIT and EXIT functions.
  tArray<tClassInterface>& ClassList() { return classes; }
  tConstStrList& getInitProgs() { return initProgs; }
  tConstStrList& getExitProgs() { return exitProgs; }

  // ---- Compiling --------------------------------------------------------------
  // The environment's parser object, made on first use through the parser's
  // registered factory (none while no parser is linked in).
  tYaccClassAbs* getYaccClass();
  // Function definitions compiled in this environment, one per heading.
  int& getCountCompiledDefs() { return compiledDefs; }
  // The errors the type checker collected during the last compile, and
  // whether it collected any.
  tString compileErrorText;
  unsigned char errorsCollected = 0;
  // Called functions recorded by loads while dependency collection is on.
  tCallFunctionList& CallFunctionList();
  tCallFunctionList* CallFunctionListIfAny() const { return callFunctions; }

  tSymTab symTab;
  tLocalEnv baseFrame;  // the outermost frame (kind 1)
  // The application's database environment, made by Init through the
  // factory the database folder registers (none while there is none) and
  // handed to the outermost frame; deleted with the application.
  tDBEnv* getDBEnv() const { return ownDBEnv; }
  unsigned char cursorMode = 0;  // relational comparisons ignore case
  unsigned char deleting = 0;
  unsigned char auxiliary = 0;  // the environment of the auxiliary repository
  tPublicEnv* auxiliaryEnv = nullptr;  // the auxiliary application, made by AuxPbEnv (owned)
  tDBEnv* ownDBEnv = nullptr;
  // Placeholder: the environment's shutdown replaces these two; here the auxiliary environment shares only the name.
  tPublicEnv* AuxPbEnv(const char* ignored = nullptr);
  void RemAuxPbEnv();
  ::tAppMap* auxMapSlot = nullptr;  // the auxiliary environment's program map (owned)
  tString serverName;
  tManagerRpo* rpoManager = nullptr;  // owned; made on first repository use
  tAutoArray<tInstrVar>* constList = nullptr;  // owned
  // Dependency collection: while on, loads list the functions that programs
  // call and the classes they create.
  unsigned char collectDeps = 0;
  tStringList depCalledFunctions;
  tStringList depCreatedClasses;
  // Raised while a node runs for load-time evaluation.
  int runNesting = 0;
  // Run-time errors.
  int tryDepth = 0;
  int sequenceDepth = 0;
  unsigned char protectionMode = 0;  // 1 inside TRY, 2 inside BEGIN SEQUENCE
  unsigned char errorPending = 0;    // the error value was filled for a CATCH
  int countRtError = 0;
  unsigned char processingError = 0;
  unsigned char reportGuard = 0;
  tErrorRecord lastError;
  int errorCount = 0;
  tInstrVar resultValue;
  tInstrVar errorVar;  // holds the error object once there is one
  tInstrVar savedValue;  // an assignment target's value from before its NO-ERROR statement
  tCodeBlock errorBlockSlot{nullptr};
  tCodeBlock sysBlockSlot{nullptr};
  tInstrVar keyBlock;
  int endMsgTime = 0;
  tCriticalSection userMsgLock;
  tStringList userMsgs;
  tString currentUserMsg;
  // The work-area access filter that plain assignments consult (set by the
  // "__AccFilterBlock" built-in); nil until one is installed.
  tInstrVarCodeBlock& getAccFilterCodeBlock() { return accFilterBlock; }
  tInstrVarCodeBlock accFilterBlock;
  // Running calls and the profiler.
  unsigned char logProfile = 0;
  unsigned long instructions = 0;
  tFunction* runningFn = nullptr;
  unsigned runningFnLine = 0;
  // The running user-function calls.
  // The environment's own call stack, or, while joined to another environment, that one's (not owned then).
  tCallStack* callStack = new tCallStack();
  bool ownsCallStack = true;

  // ---- Call stack reports, INI settings and the stack lock ---------------------
  // The source name and line of the innermost frame ("" and 0 without one).
  tString getSourceFilename();
  int getSourceLine();
  // "Called from" lines for the callers at positions from, from-1, ... 1,
  // at most count of them (a negative count: all).
  void getStackA09(tString& out, int from, int count);
  // The stack report of a run-time error; nothing before the environment is
  // initialised. `copy` receives the report before the variables.
  void getStack(tString* out, tString* copy, double line, unsigned char withVariables);
  void GetEnvStack(tString& out) override { GetEnvStack(out, 0); }
  void GetEnvStack(tString& out, unsigned line);
  virtual void _GetEnvStack(tString& out, unsigned line);
  // The running built-in and its callers, for lock traces.
  void GetCalledFrom(tString& out, int depth);
  unsigned& getRunningSourceLine() { return runningFnLine; }
  // Marks a pending synchronous request to the thin client; excludes nothing.
  void LockStack(const char* owner);
  void UnlockStack();
  bool isStackLocked() const { return stackLocked != 0; }
  const tString& ownStackLocked() const { return stackLockOwner; }
  bool isTraceLocks(const char* alias, const char* table);
  bool isMaxLocksInfo() const { return settings.maxLocksInfo != 0; }
  int GetTraceStackDepth() const { return settings.traceStackDepth; }
  // The environment's thread: its operating-system id, its kind and stack
  // size. The base has none (kind -1, stack 0); each concrete application
  // that runs on a thread of its own supplies them.
  virtual unsigned ThreadID() { return vekThreadId(); }
  virtual int ThreadType() { return -1; }
  virtual unsigned long ThreadStackSize() { return 0; }
  // Reads the environment's settings from the server INI file, once.
  void InitIniVariables();
  // Reads StringCodePage for the calling (the environment's) thread.
  void InitThreadVariables();
  void SetCtreeMode();
  // Clears the per-call state of an environment reused for a new remote
  // call: kill and processing flags, the database-search switch, the main
  // program, the current form and frame, the stack lock, the debugger, the
  // building flag and the build-map counter.
  void InitRpcVars();
  // The environment's part of the server INI file; opened by the application.
  tIniFile* Ini() { return ini.get(); }
  void OpenIni(const char* fileName, const char* section);
  tEnvSettings settings;
  std::unique_ptr<tIniFile> ini;
  tLockServerHold lockServer;
  unsigned char initialised = 0;  // Init of the application has read its settings
  unsigned char stackLocked = 0;
  tString stackLockOwner;
  tStringList traceLockAliases, traceLockTables;
  int dbLanguage4GL = 17;  // 16 Oracle

  // The state the accessors above read and write.
  eRunningLanguage runningLanguage;
  int aliasCount = 0;
  // The kill flags are set by other threads.
  std::atomic<unsigned char> killed{0}, appKilled{0};
  unsigned char quitting = 0, wheneverErrorContinue = 0, noError = 0;
  unsigned char traceStack = 0;
  int localFiles = 0;
  tPublicEnv* relatedEnv = nullptr;  // its remark stands in for an empty one
  tString remark;
  double lastSeverity = -1.0;
  unsigned char ctreeInited[3] = {};
  int ctreeDrivers[3] = {};
  int ctreeTaskId = 0;
  unsigned short dbSearchDisabled = 0;
  int varNameLen = 10;
  int buildType = 0;
  unsigned char building = 0;
  unsigned char mustDone = 1;
  tProgramAbs* mainProgram = nullptr;
  tLocalEnv* currentEnv = nullptr;
  int sqlErrorCode4GL = -1;
  long double timeZone4GL = 0;
  int lastDuplicatedClosed4GL = -1;
  int countBldMap = 0;
  long startTime = 0;  // seconds since 1970, taken by Init

  // ---- INI files, thin-client services, joined environments -------------------
  // (envini.cpp) The location codes: -1 decide from the name, 0 the server
  // expanded against the root path, 1 the server as given, 2 the client.
  // A file other than the server INI is read from the server INI's folder
  // unless the location says otherwise; the client's file when it is there.
  tString GetProfStr(const char* section, const char* key, const char* def, const char* file, int clientNumber,
                     int location);
  int GetProfInt(const char* section, const char* key, int def, const char* file, int clientNumber, int location);
  // The client's value, or the default when the exchange failed.
  tString GetRemoteProfStr(const char* section, const char* key, const char* def, const char* file,
                           int clientNumber);
  // A key of this environment's section of the server INI.
  tString GetSrvStr(const char* key, const char* def);
  bool WriteProfStr(const char* section, const char* key, const char* value, const char* file, bool caseFlag);
  bool WriteRemoteProfStr(const char* section, const char* key, const char* value, const char* file,
                          bool caseFlag);
  bool WriteSrvStr(const char* key, const char* value, bool caseFlag);
  // Server files only: a client file or the empty name is refused quietly.
  bool DeleteSectionIni(const char* section, const char* file, bool caseFlag);
  bool DeleteKeyIni(const char* section, const char* key, const char* file, bool caseFlag);
  // Appends the section (key) names, upper-cased, as texts.
  void GetIniSessions(const char* file, tVarList* array, int location);
  void GetIniKeys(const char* file, const char* section, tVarList* array, int location);
  tString GetRemoteIniName();
  tString GetRemoteTcpActiveConn();
  // The name and extension of `file` in the folder of the server INI.
  static void ExpandPathIni(const char* file, bool lowerCase, tString& path);
  // The environment's parsed file of that exact path, made on first use.
  tIniFile* getIniCachedFile(const char* path, const char* section);
  // Destroys the cached files (the environment's end).
  void DropIniCache();
  std::map<std::string, std::unique_ptr<tIniFile>> iniCache;

  // (envclient.cpp) Libraries on the client's machine.
  int ExecInDllOpen(const char* name);
  void ExecInDllRun(int handle, const char* function, const char* text, tString& result);
  // `variable` keeps the sent buffer's length (cut or padded with NULs).
  int ExecInDllRun2(int handle, const char* function, const tString& buffer, tInstrVar& variable);
  // `variable` becomes the returned bytes.
  int ExecInDllRun3(int handle, const char* function, const tString& buffer, tInstrVar& variable);
  int ExecInDllClose(int handle);
  // The client's temporary folder (asked once), or the server's.
  tString GetTempDir(bool remote) override;
  int GetFontList(tStringList& list);
  // Always 0; the operations 502 to 505 are never sent.
  int ExecInClient(int operation, const tStringList& arguments, tStringList* results);
  // 1 already sent, 0 unknown to the repositories, 2 sent.
  virtual int sendImageToRemote(const char* name, bool fixedMark);
  // Sends each "rpo:" resource of the text, up to the terminator.
  virtual void sendImagesByTag(const char* text, char terminator);
  virtual void sendImagesOnCSS(const char* text) { sendImagesByTag(text, ')'); }
  virtual void sendImagesToPaintPanel(const char* text) { sendImagesByTag(text, ';'); }
  void RunInSession(tInstrVar& session, tInstrVar& command, tInstrVar& result);
  virtual int KillSession(tInstrVar& session);
  void removeMDISession(const char* name);
  // The session handle of the component a client message addresses: id 1 is
  // the session itself; otherwise the component of that id in the current
  // form, then in the other forms, else the current form; none without one.
  // A component without a session implementation takes the environment's.
  virtual tProtocolHandler* FindProtocolComponent(unsigned short id);
  // Makes this environment a second application on `other`'s session.
  void join(tPublicEnv* other);
  // Undoes join (called on the joined environment with its owner);
  // "Invalid Interop Environment." when the links disagree.
  void leave(tPublicEnv* owner);
  tPublicEnv* joinedEnv = nullptr;  // the environment joined to this one
  // The display name of a thread or client type code.
  tString translateRmtType(int code);
  // Whether a web request to the URL goes through the proxy.
  bool UseProxy(const char* url);
  static tString getHost(const char* text);
  // The server's addresses as stream items; their count, or -1.
  virtual int GetServerIP2(TMemoryStream& stream);
  virtual unsigned char nPlugin() { return 0; }
  virtual unsigned char isMacOs() { return 0; }
  virtual void setUserName(const char*) {}
  virtual void setComputerName(const char*) {}
  tStringList& getResourcesInRemote() { return resourcesInRemote; }
  void setPublicProxyEnabled(unsigned char on) { settings.proxyEnabled = on; }
  void setProxyNoProxyFor(const char* list) { SetText(settings.noProxyFor, list); }
  tStringList resourcesInRemote;
  tString clientTempDir;
  tPublicEnv* owningEnv = nullptr;
  // ---- end of INI files and thin-client services ------------------------------

  // ---- Frames -------------------------------------------------------------------
  // The parked frames of the application, made on first use.
  tLocalEnvManager* LocalEnvManager();
  tLocalEnvManager* LocalEnvManagerIfAny() const { return frameManager.get(); }
  // The web request the application serves, made on first use.
  tHttpEnv* getPublicHttpEnv();
  tHttpEnv* httpEnv = nullptr;  // owned
  // The attached debugger (or code-coverage collector); the setter answers
  // its argument.
  tDebugger* Debugger() const { return debugger; }
  tDebugger* Debugger(tDebugger* d) { return debugger = d; }
  // The attached debugger when it is a code-coverage collector, else none.
  tCodeCoverage* getCoverage() const;
  // Attaches the collector (none detaches); another debugger already attached
  // is kept (logged).
  void setCoverage(tCodeCoverage* coverage);
  std::unique_ptr<tLocalEnvManager> frameManager;
  // Compiled code blocks released by their last call-stack entry while
  // their frame may still run; deleted with the application.
  tArray<tInterFunctionAbs> codeBlocksToDelete;
  // The ALIAS->FIELD nodes of the application's programs by key (made on
  // first need; defined with the alias nodes).
  class tConstSelectAliasIndex* getSelectAliasIdx();
  class tConstSelectAliasIndex* selectAliasIdx = nullptr;  // owned
  unsigned long statementCount = 0;  // statements run by statement lists
  tString pendingGoto;               // the label a 4GL GOTO left for the lists
  tDebugger* debugger = nullptr;

 private:
  // The state every environment starts from; the constructor calls it once.
  void Init();
  // Takes the severity as the last one unless that is 5.0 or 6.0; false
  // while the environment is being deleted.
  bool KeepSeverity(int kind);
  // Declares a native class in the outermost frame; a second class of the
  // name is a recoverable error 56 and is not kept.
  void DeclareNativeClass(tClassInterface* cls);

  tStatList* valueList4GL = nullptr;  // owned
  tPublicProperties publicProperties;
  std::unique_ptr<tAutoArray<CacheFontSize_st>> fontSizes;  // made on first use
  tHashMapManager* hashMapManager = nullptr;
  tInstrVarStream* stream = nullptr;
  tInstrVarCache* valueCache = nullptr;
  tCallFunctionList* callFunctions = nullptr;
  tInstrVar* xchgConst = nullptr;  // owned
  tDateFrmtLst* datePicture = nullptr;  // owned
  tProgramList programs;
  tArray<tClassInterface> classes;
  tConstStrList initProgs;
  tConstStrList exitProgs;
  tYaccClassAbs* yaccClass = nullptr;  // owned
  tMacroArrayBuffer* macroArray = nullptr;  // owned
  tProgramAbs* macroProgram = nullptr;      // owned
  int compiledDefs = 0;
};

// A speculative evaluation: while one lives, the application's run-time
// errors come out as tRtException* instead of running their handlers.
class tRtErrorSuppression {
 public:
  explicit tRtErrorSuppression(tPublicEnv* env_) : env(env_) {
    if (env) ++env->getCountRtError();
  }
  ~tRtErrorSuppression() {
    if (env) --env->getCountRtError();
  }
  tRtErrorSuppression(const tRtErrorSuppression&) = delete;
  tRtErrorSuppression& operator=(const tRtErrorSuppression&) = delete;

 private:
  tPublicEnv* env;
};

// tLocalEnv::RecoverableException for a frame that may be none (then the
// error is thrown as a bare tRtException*).
tInstrVar* RaiseRecoverable(tLocalEnv* frame, int severity, double genCode, const char* description, double line,
                            const char* operation = nullptr);

// Raises a run-time error (type mismatch) in the frame's application, or as
// a bare tRtException* without one.
[[noreturn]] void RaiseRunError(tLocalEnv* frame, const char* message);

// The process-wide symbol table.
tSymTab& GlobalSymTab();

// A per-environment function family: its registration and the id base the
// registration receives.
struct tEnvFuncFamily {
  const char* name;
  void (*routine)(tPublicEnv* env, int base);
  int base;
};
// The Norel families in the order Init calls them, repeated bases kept, and
// the 4GL family. Writable so that a test can watch the calls.
extern tEnvFuncFamily glbEnvNorelFamilies[19];
extern tEnvFuncFamily glbEnv4GLFamily;

// The native classes a Norel environment declares in its outermost frame, in
// order: the class interface and the name programs use.
struct tNativeClass {
  const char* interfaceName;
  const char* languageName;
};
extern const tNativeClass glbNorelNativeClasses[28];
// The class every environment declares first.
extern const char* const glbErrorClassName;
