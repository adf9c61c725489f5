#include "compiler/driver/norelc.h"

#include <chrono>
#include <cstring>

#include "compiler/driver/buildsession.h"
#include "compiler/preprocessor/preprocessor.h"
#include "lib_base/diskman.h"
#include "lib_base/hosthooks.h"
#include "lib_base/parsercmdline.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "net/regexre2.h"
#include "vm/env/envfiles.h"
#include "vm/server/initglbs.h"
#include "vm/env/publicenv.h"

namespace {

// The extensions compiled as sources; any other file is stored as a resource.
const char* const kSourceExtensions[] = {".gdw", ".prg", ".gdx", ".qbh", ".qbl", ".qbw",
                                         ".ppx", ".ppp", ".yelk", ".4gl", ".per"};

// The options in the order run offers them: `ignoresubdirs` and `exclude`
// must be known before `files` expands a list, and the pre-compile words are
// appended in this order. The two fixed calls follow "parms" and
// "lnocaptfatal".
const char* const kOptionOrder[] = {
    "revalidaterpo", "deleteprog", "defragrpo",  "applypatch",      "genpatch",      "validatepatch",
    "ignoresubdirs", "exclude",    "o",          "files",           "parms",         "ldebug",
    "lnocaptfatal",  "includes",   "ltrace",     "lcompare",        "lprogressqbh",  "lqbhdebuginfo",
    "env",           "precompile", "npatchtype", "patchtype",       "applyoldprogram", "nodelfiles",
    "outreport",     "outgenpatch", "outputdir", "sign",            "key",           "cert",
    "hsm",           "dgst",       "module",     "slot",            "passphrase",    "inspectorobjects",
    "inspectorfunctions", "filter", "applyfield"};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

const char* const sERRExt = "err";
const char* const sERXExt = "erx_";
const char* const sPPXExt = "ppx_";
const char* const sPPOExt = "ppo";

tNorelc::tNorelc(ParserCommandLine* commandLine_) : commandLine(commandLine_) {
  for (const char* extension : kSourceExtensions) sourceExtensions.AddString(extension);
}

tNorelc::~tNorelc() {
  sourceExtensions.ClearList();
  delete bkpFilesList;
  delete instanceRegex;
  delete localDisk;
}

tDiskManAbs& tNorelc::disk() {
  if (!localDisk) localDisk = new tDiskManLocal("", "");
  return *localDisk;
}

tBuildSessionAbs* tNorelc::newSession() { return glbBuildSessionFactory ? glbBuildSessionFactory() : nullptr; }

bool tNorelc::isSourceExtension(const tString& extension) {
  tString lower = extension;
  lower.Lower();
  return sourceExtensions.Exists(lower.Str());
}

bool tNorelc::isFourGLExtension(const tString& extension) {
  tString upper = extension;
  upper.Trim();
  upper.Upper();
  return strcmp(upper.Str(), ".4GL") == 0 || strcmp(upper.Str(), ".PER") == 0;
}

void tNorelc::setServerType(const char* type) {
  tString upper(type ? type : "");
  upper.Upper();
  if (strcmp(upper.Str(), "NOREL") == 0)
    serverType = kNorel;
  else if (strcmp(upper.Str(), "4GL") == 0)
    serverType = kFourGL;
  else
    serverType = -1;
}

void tNorelc::setBinPath(const char* path) {
  binPath = path ? path : "";
  if (binPath.Len() == 0 || binPath[binPath.Len() - 1] != '/') binPath += "/";
}

tString tNorelc::getEnvPath() {
  tString root;
  if (glbs) glbs->ReadString(environment.Str(), "ROOTPATH", "", root);
  if (root.Len() == 0) vekLog(vlError, "\n[ERROR][SERVER] [CMDLINE] %s.\n", vekTr("Error reading RootPath Key").Str());
  return root;
}

tString tNorelc::loadFile(const char* path) {
  tString content;
  if (tBuildSessionAbs* session = newSession()) {
    tPublicEnv* env = session->Env();
    const int handle = env->FileOpen(path, 0, ldServer, nullptr, false);
    if (handle > 0) {
      env->FileReadString(handle, content, 65535);
      env->FileClose(handle);
    }
    session->Done();
    delete session;
  }
  if (content.Len() == 0) vekprintf("\n[CMDLINE] WARNING - File [%s] %s.\n", path, vekTr("is empty").Str());
  return content;
}

int tNorelc::makeFullDir(const char* path) {
  tString full(path ? path : "");
  if (full.Len() == 0 || full[full.Len() - 1] != '/') full += "/";
  tString drive, folder, name, extension;
  SplitPath(full.Str(), drive, folder, name, extension, false, false);
  for (int i = 1; i < folder.Len(); ++i) {
    if (folder[i] != '/') continue;
    const tString step = drive + folder.Copy(0, i);
    if (disk().ExistDir(step.Str())) continue;
    disk().MakeDir(step.Str(), false);
    if (const int error = disk().FileError()) return error;
    if (!disk().ExistDir(step.Str())) return 0;
  }
  return 0;
}

int tNorelc::setPatchType(const char* type) {
  tString upper(type ? type : "");
  upper.Upper();
  if (strcmp(upper.Str(), "UPD") == 0)
    patchType = 1;
  else if (strcmp(upper.Str(), "PAK") == 0)
    patchType = 2;
  else if (strcmp(upper.Str(), "GTM") == 0)
    patchType = 3;
  else {
    vekprintf("\n[CMDLINE] %s\n", vekTr("Unknown Patch type").Str());
    patchType = -1;
  }
  return patchType;
}

void tNorelc::appendQbpreWord(const tString& word) {
  qbpreArgs += word;
  qbpreArgs += " ";
  ++qbpreArgCount;
}

int tNorelc::doParameter(const tString& name, const tString& value) {
  const char* n = name.Str();
  const bool given = value.Len() > 0;
  auto action = [this](bool& flag) {
    compileAction = false;
    flag = true;
    return 0;
  };
  if (!strcmp(n, "revalidaterpo")) return action(revalidateRpoAction);
  if (!strcmp(n, "deleteprog")) return action(deleteProgAction);
  if (!strcmp(n, "defragrpo")) return action(defragRpoAction);
  if (!strcmp(n, "applypatch")) return action(applyPatchAction);
  if (!strcmp(n, "genpatch")) {
    splitFileLists = true;
    return action(genPatchAction);
  }
  if (!strcmp(n, "validatepatch")) {
    applyPatchAction = false;
    return action(validatePatchAction);
  }
  if (!strcmp(n, "ignoresubdirs")) {
    ignoreSubdirs = true;
    return 0;
  }
  if (!strcmp(n, "exclude")) {
    if (given) excludePattern = value;
    return 0;
  }
  if (!strcmp(n, "o")) {
    if (given) {
      outputName = value;
      appendQbpreWord(tString("@O") + value);
    }
    return 0;
  }
  if (!strcmp(n, "files")) return doFilesOption(value);
  if (!strcmp(n, "parms")) {
    if (given) appendQbpreWord(value);
    return 0;
  }
  if (!strcmp(n, "exe")) {
    if (given) appendQbpreWord(tString("@E") + value);
    return 0;
  }
  if (!strcmp(n, "ldebug")) {
    appendQbpreWord("@@DEBUG");
    return 0;
  }
  if (!strcmp(n, "lnocaptfatal")) {
    appendQbpreWord("@@NOCAPTFATAL");
    return 0;
  }
  if (!strcmp(n, "id")) {
    if (given) appendQbpreWord(tString("@I") + value);
    return 0;
  }
  if (!strcmp(n, "includes")) {
    if (given) {
      includePath += value;
      appendQbpreWord(strchr(value.Str(), ' ') ? tString("-I\"") + value + "\"" : tString("-I") + value);
    }
    return 0;
  }
  if (!strcmp(n, "ltrace")) {
    appendQbpreWord("-T");
    return 0;
  }
  if (!strcmp(n, "lcompare")) {
    compareOnly = true;
    return 0;
  }
  if (!strcmp(n, "lprogressqbh")) {
    appendQbpreWord("/DHTTPSEND");
    return 0;
  }
  if (!strcmp(n, "lqbhdebuginfo")) {
    appendQbpreWord("/QBH_DEBUGINFO");
    return 0;
  }
  if (!strcmp(n, "env")) {
    if (!given) {
      vekprintf("\n");
      vekLog(vlError, "\n[ERROR][SERVER] [CMDLINE] %s.\n", vekTr("Invalid Environment").Str());
      return 62;
    }
    environment = value;
    return 0;
  }
  if (!strcmp(n, "precompile") || !strcmp(n, "sign")) return 0;
  if (!strcmp(n, "npatchtype")) {
    // No number names one of the three types.
    setPatchType(tString("#").Concat(value).Str());
    return 0;
  }
  if (!strcmp(n, "patchtype")) {
    if (given) setPatchType(value.Str());
    return 0;
  }
  if (!strcmp(n, "applyoldprogram")) {
    applyOldProgram = true;
    return 0;
  }
  if (!strcmp(n, "nodelfiles")) {
    keepTempFiles = true;
    return 0;
  }
  if (!strcmp(n, "outreport")) {
    writeReportFiles = true;
    reportDir = given ? value : getEnvPath() + "/" + "cmdreport";
    return 0;
  }
  if (!strcmp(n, "outgenpatch")) {
    if (given) genPatchDir = value;
    return 0;
  }
  if (!strcmp(n, "outputdir")) {
    outputDir = given ? value : getEnvPath() + "/" + "cmdoutputdir";
    return 0;
  }
  if (!strcmp(n, "key")) {
    if (!given) return 0;
    const tString key = loadFile(value.Str());
    if (key.Len() == 0) {
      vekprintf("\n[CMDLINE] ERROR %i: Key File [%s] does not exist.\n", 60, value.Str());
      return 60;
    }
    signConfig.data.SetLen(key.Len());
    memcpy(signConfig.data.Data(), key.Str(), static_cast<size_t>(key.Len()));
    signConfig.type = "KEY";
    return 0;
  }
  if (!strcmp(n, "cert")) {
    if (!given) return 0;
    signConfig.data.SetLen(value.Len());
    memcpy(signConfig.data.Data(), value.Str(), static_cast<size_t>(value.Len()));
    signConfig.type = "CERT";
    if (!disk().FileExists(value.Str(), 0, false)) {
      vekprintf("\n[CMDLINE] ERROR %i: Cert File [%s] does not exist.\n", 60, value.Str());
      return 60;
    }
    return 0;
  }
  if (!strcmp(n, "hsm")) {
    signConfig.type = "HSM";
    return 0;
  }
  struct TextOption {
    const char* name;
    tString* field;
  } texts[] = {{"dgst", &signConfig.digest},  {"module", &signConfig.module}, {"slot", &signConfig.slot},
               {"passphrase", &signConfig.passphrase}, {"filter", &filter},     {"applyfield", &applyField}};
  for (const TextOption& option : texts) {
    if (strcmp(n, option.name)) continue;
    if (given) *option.field = value;
    return 0;
  }
  if (!strcmp(n, "inspectorobjects")) return action(inspectorObjectsAction);
  if (!strcmp(n, "inspectorfunctions")) return action(inspectorFunctionsAction);
  return -1;
}

int tNorelc::run() {
  report.qbpreMessage = "";
  report.errorMessages.ClearList();
  report.warningMessages.ClearList();
  const auto runStart = std::chrono::steady_clock::now();
  vekprintf("\n[CMDLINE] %s\n", vekTr("STARTING HALVOR COMMAND LINE - COMPILE").Str());

  for (const char* name : kOptionOrder) {
    if (commandLine && commandLine->Find(name)) {
      if (const int result = doParameter(name, commandLine->GetValue(name))) return result;
    }
    if (!strcmp(name, "parms") && doParameter("exe", "TESTE3") != 0) return -1;
    if (!strcmp(name, "lnocaptfatal") && doParameter("id", "0") != 0) return -1;
  }

  tBuildSessionAbs* session = newSession();
  if (!session) return -1;
  session->environmentName = environment;
  session->useFourGLIncludes = true;
  if (fourGLFlag) session->fourGLFlag = true;

  int qbpreResult = 0;
  tString output;
  if (compileAction && (qbpreSource.Len() > 0 || content)) {
    tString temp;
    disk().getTempPath(temp);
    appendQbpreWord(tString("@D") + temp);
    const auto qbpreStart = std::chrono::steady_clock::now();
    if (serverType == kNorel) {
      qbpreArgs.RTrim();
      qbpreArgs += " /dPIRSK /uKVPIRSKDEF.CH";
      qbpreArgCount += 2;
      tString message;
      qbpreResult = qbpre::executeQbpreDll(qbpreArgCount, qbpreArgs.Str(), message, output, editorIncludes, content);
      report.qbpreMessage = message;
    } else {
      output = content ? content : "";
    }
    qbpreSeconds = SecondsSince(qbpreStart);
  }

  clearLstTempFiles();
  report.environment = environment;
  report.rpoName = "linter.rpo";

  int result = 0;
  if (compileAction) {
    if (qbpreResult != 0 && qbpreResult != 11) {
      vekLog(vlError, "\n[ERROR][SERVER] [CMDLINE] %s.", vekTr("Qbpre execution failed").Str());
      session->Done();
      delete session;
      return -1;
    }
    const auto compileStart = std::chrono::steady_clock::now();
    result = doCompile(session, output);
    compileSeconds = SecondsSince(compileStart);
  }

  totalSeconds = SecondsSince(runStart);
  generateBuildReport();
  session->Done();
  delete session;
  return result;
}
