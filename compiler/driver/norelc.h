// tNorelc: the compiler's command-line driver. It turns a parsed command line
// into settings, runs the pre-compile step over the sources, compiles them
// in-process through a local build session it makes for the run, and prints a
// build report. It never opens a socket.
//
// Editor mode (a non-null `content`) lints one file from the editor's text:
//   ParserCommandLine args(3, {"norels.exe", "-files=a.gdw", "-env=Linter"});
//   tNorelc driver(&args);
//   driver.setBinPath(binFolder);
//   driver.setServerType("NOREL");
//   driver.content = text;            // not copied: must outlive run()
//   driver.editorIncludes = folders;  // ';'-separated
//   driver.fourGLFlag = fourGL;
//   driver.run();
//   then driver.report.qbpreMessage, .errorMessages, .warningMessages.
//
// A driver is made for one run() and used by one thread. Runs of different
// drivers do not share the driver's own state; what they share below it (the
// engine registry, the repositories) is the caller's to serialise.
#pragma once

#include <vector>

#include "compiler/driver/buildreport.h"
#include "lib_base/stringlist.h"
#include "lib_base/stringz.h"

class ParserCommandLine;
class tRegEx_re2;
class tDiskManAbs;
class tBuildSessionAbs;

// The parts the pre-compiler puts in front of a source's extension for its
// error texts ("err", "erx_") and intermediate file ("ppx_"), and its output
// file's extension ("ppo").
extern const char* const sERRExt;
extern const char* const sERXExt;
extern const char* const sPPXExt;
extern const char* const sPPOExt;

class tNorelc {
 public:
  // Server types of setServerType.
  static constexpr int kNorel = 13;
  static constexpr int kFourGL = 14;

  // `commandLine` is not owned and must outlive the driver.
  explicit tNorelc(ParserCommandLine* commandLine);
  virtual ~tNorelc();
  tNorelc(const tNorelc&) = delete;
  tNorelc& operator=(const tNorelc&) = delete;

  // The whole run: 0 success (per-file failures are in `report`), -1 (a fixed
  // option refused, no session, the pre-compile step failed), an option's
  // refusal code (58, 59, 60, 62), 101 (the build session did not start),
  // 110 (the signing settings were refused).
  virtual int run();
  // One option and its value; 0 applied, else the refusal code (-1 unknown).
  virtual int doParameter(const tString& name, const tString& value);

  // "NOREL" gives 13, "4GL" 14 (any case), anything else -1.
  void setServerType(const char* type);
  // The program's folder; a trailing "/" is added when missing.
  void setBinPath(const char* path);
  // The ROOTPATH key of the environment's section, logged when empty.
  tString getEnvPath();
  // At most 65,535 bytes of a file, read through a session's environment;
  // empty (and a warning printed) when it is empty or does not open.
  tString loadFile(const char* path);
  // Creates every missing folder of `path`; 0 or the file-system error code.
  int makeFullDir(const char* path);
  // "UPD" 1, "PAK" 2, "GTM" 3 (any case), else -1 and a printed warning.
  int setPatchType(const char* type);

  // ---- Filled by the caller before run() ------------------------------------
  // The editor's text of the one file to lint; not owned. Non-null selects
  // editor mode.
  const char* content = nullptr;
  // ';'-separated include folders handed to the pre-compile step.
  tString editorIncludes;
  // The 4GL mode: every program the compile builds is marked 4GL.
  bool fourGLFlag = false;

  // ---- Read back after run() -------------------------------------------------
  BuildReport report;

  // ---- Settings (the options fill them) ----------------------------------------
  ParserCommandLine* commandLine;
  int serverType = kNorel;
  tString includePath;
  tStringList files;
  tString outputDir;
  tString outputName;
  tString reportDir;
  tString genPatchDir;
  tString excludePattern;
  tString environment;
  tString listFile;
  tString qbpreSource;
  int patchType = 0;
  bool keepTempFiles = false;
  bool splitFileLists = false;
  bool writeReportFiles = false;
  tString qbpreArgs;
  tString binPath;
  tString filter;
  tString applyField;
  int qbpreArgCount = 0;
  tStringList sourceExtensions;
  bool ignoreSubdirs = false;
  bool compareOnly = false;
  bool compileAction = true;
  bool genPatchAction = false;
  bool applyPatchAction = false;
  bool validatePatchAction = false;
  bool defragRpoAction = false;
  bool deleteProgAction = false;
  bool revalidateRpoAction = false;
  bool inspectorFunctionsAction = false;
  bool inspectorObjectsAction = false;
  bool applyOldProgram = false;
  bool signRepository = false;
  double qbpreSeconds = 0;
  double compileSeconds = 0;
  // genpatch, applypatch, defragrpo, validatepatch, deleteprog,
  // revalidaterpo, inspector: shown by the report, never measured.
  double actionSeconds[7] = {};
  double totalSeconds = 0;
  SignConfig signConfig;

 protected:
  // The compile step over one build session (0, 101 or 110).
  int doCompile(tBuildSessionAbs* session, const tString& output);
  // Starts the session's build: 0, or 101 with `error` filled.
  int executeStartBuild(tBuildSessionAbs* session, tString& error, bool requireLogin);
  void generateBuildReport();
  // An empty pre-compile output: the pre-compiler's error file of the source
  // (`base` is its path without extension) tells why.
  void preCompilerFailure(const tString& path, const tString& base, const tString& extension, const tString& key);

  // ---- Source lists and the pre-compiler's files ---------------------------------
  int doFilesOption(const tString& value);
  void splitFiles(tString& text, char separator, tStringList& list);
  // False when a generated list file could not be written.
  bool processLstContent(tStringList& list, bool outermost, bool ignoreSubdirs, const tString& excludePattern);
  bool createNewLstFile(const tString& listPath, tStringList& list, const char* suffix, tString& outPath);
  bool createNewLstFile(const tString& listPath, const tString& text, const char* suffix, tString& outPath);
  bool mountQbpreLstFile(const tString& listPath, tStringList& list, tString& outPath);
  void clearQbpreTempFiles(const tString& sourcePath, bool force);
  void clearLstTempFiles();

  // Appends one word to the pre-compile arguments.
  void appendQbpreWord(const tString& word);
  // A new local build session, or null when none can be made.
  tBuildSessionAbs* newSession();
  // The driver's own view of the local disk.
  tDiskManAbs& disk();
  // Whether the extension (with its dot) is one of `sourceExtensions`.
  bool isSourceExtension(const tString& extension);
  // ".4GL" or ".PER" in any case, blanks around ignored: sources the
  // pre-compiler does not see.
  static bool isFourGLExtension(const tString& extension);

  // The entries one expansion collects and its compiled exclusion pattern:
  // each driver has its own, so expansions on several threads do not meet.
  tStringList* bkpFilesList = nullptr;
  tRegEx_re2* instanceRegex = nullptr;
  tDiskManAbs* localDisk = nullptr;
  // The folders the expansion is inside, outermost first.
  std::vector<tString> visitedFolders;
  // The pre-compiler's list had sources but could not be written.
  bool qbpreListFailed = false;
};
