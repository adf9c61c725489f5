#include "orvanels/orvane_linter.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <atomic>
#include <mutex>

#include "compiler/driver/norelc.h"
#include "compiler/norelparse/ayaccclass.h"
#include "compiler/repository/managerrpo.h"
#include "db/dbenv/dbenv.h"
#include "lib_base/assertexp.h"
#include "lib_base/diskman.h"
#include "lib_base/parsercmdline.h"
#include "lib_base/pathname.h"
#include "lib_base/servername.h"
#include "orvanels/connection_manager.h"
#include "orvanels/log.h"
#include "orvanels/notification_manager.h"
#include "orvanels/utils.h"
#include "remote/srvdebuggercmd.h"
#include "rudex/sqlnodes.h"
#include "vm/server/initglbs.h"

namespace {

// A compiler line number: what atoi reads, clamped so that the range's end
// line (the number itself) still fits.
int LineNumber(const std::string& text) {
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < 1) return 1;
  if (value > INT32_MAX) return INT32_MAX;
  return static_cast<int>(value);
}

lsDiagnostic WholeLines(int firstLine, lsDiagnosticSeverity severity, std::string source, std::string message) {
  lsDiagnostic diagnostic;
  diagnostic.range.start.line = firstLine;
  diagnostic.range.start.character = 0;
  diagnostic.range.end.line = firstLine + 1;
  diagnostic.range.end.character = 0;
  diagnostic.severity = severity;
  diagnostic.source = std::move(source);
  diagnostic.message = std::move(message);
  return diagnostic;
}

// The compile-wide messages name no line of their own.
bool IsWholeProgramMessage(const std::string& upper) {
  return StartsWith(upper, "DUPLICATED FUNCTION") || StartsWith(upper, "C2022 DUPLICATED CLASS") ||
         StartsWith(upper, "CANNOT OVERWRITE");
}

}  // namespace

void trim(std::string& text) { TrimInPlace(text); }

void linterParseDiagnostic(const char* message, std::string source, std::vector<lsDiagnostic>& diagnostics) {
  LOG_INFO("linterParseDiagnostic: %s", message);
  const std::string text(message);
  for (size_t from = 0; from <= text.size();) {
    size_t feed = text.find('\n', from);
    if (feed == std::string::npos) feed = text.size();
    std::string line = text.substr(from, feed - from);
    from = feed + 1;

    trim(line);
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    // The driver's texts end at an empty line; what follows is not read.
    if (line.empty()) return;

    std::string upper = line;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    trim(upper);
    if (IsWholeProgramMessage(upper)) {
      diagnostics.push_back(WholeLines(0, lsDiagnosticSeverity::Error, source, line));
      continue;
    }

    // What stands before the "(" is the compiler's name of the source: the
    // diagnostic belongs to the linted document whatever it says.
    const size_t open = line.find('(');
    const size_t close = line.find(')');
    const size_t numberFrom = open == std::string::npos ? 0 : open + 1;
    const size_t numberTo = close == std::string::npos || (open != std::string::npos && close < open) ? line.size()
                                                                                                      : close;
    const int number =
        LineNumber(numberTo > numberFrom ? line.substr(numberFrom, numberTo - numberFrom) : std::string());

    std::string rest = close == std::string::npos ? line : line.substr(close + 1);
    trim(rest);
    if (rest.empty()) rest = line;  // the line is trimmed already

    const size_t space = rest.find(' ');
    std::string word = rest.substr(0, space);
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string body = space == std::string::npos ? rest : rest.substr(space + 1);
    trim(body);
    lsDiagnosticSeverity severity =
        word == "warning" && !StartsWith(body, "C2003 Syntax Error") ? lsDiagnosticSeverity::Warning
                                                                     : lsDiagnosticSeverity::Error;
    diagnostics.push_back(WholeLines(number - 1, severity, source, std::move(body)));
  }
}

namespace {

// Once on, every later lint of the process, of any language, compiles in 4GL mode.
std::atomic<bool> fourGLSwitch{false};
// The driver's compile reaches process-wide engine state (repositories,
// registries) that is not made for two compiles at once.
std::mutex compileMutex;

std::string ProgramFolder() {
  tString folder;
  getBinPath(&folder);
  return folder.Str();
}

// Makes the engine registry, and the parser and repository factories the
// driver compiles through, at the first lint of the process. False only for
// the call whose registration failed: later calls compile with what exists.
bool EngineReady() {
  static std::once_flag once;
  bool failedNow = false;
  std::call_once(once, [&] {
    norelparse::RegisterNorelParser();
    RegisterSqlNodes();
    Halvor::RPO::RegisterManagerRpoFactory();
    Halvor::DB::RegisterDBEnvFactory();
    RegisterLocalBuildSession();
    if (glbs) return;
    glbs = new InitGlbs();
    failedNow = !glbs->Ok(ProgramFolder().c_str());
  });
  return !failedNow;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Steps 9 to 16 of a lint: one driver over the three-word command line, run
// on the editor's text, its report read back.
void RunDriver(const std::string& languageId, const std::string& fileArgument, const std::string& includeList,
               const std::string& suffix, const std::string& text, std::vector<lsDiagnostic>& diagnostics,
               tNorelc*& current) {
  std::lock_guard<std::mutex> lock(compileMutex);
  setQBversion('P');
  std::string words[] = {"norels.exe", fileArgument, "-env=Linter"};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data()};
  ParserCommandLine commandLine(3, argv);
  tNorelc driver(&commandLine);
  current = &driver;
  driver.setBinPath(ProgramFolder().c_str());
  if (fourGLSwitch) {
    driver.fourGLFlag = true;
  } else if (const std::string upper = Upper(suffix); upper == "4GL" || upper == "PER") {
    fourGLSwitch = true;
    driver.fourGLFlag = true;
  }
  driver.setServerType(languageId.c_str());
  driver.content = text.c_str();
  driver.editorIncludes = includeList.c_str();
  try {
    driver.run();
  } catch (tAssertException* e) {
    // A compile that broke an invariant says nothing about the text; the
    // lint thread must go on serving the other documents.
    LOG_ERROR("OrvaneLinter::callNorelC compile failed: %s", e->message ? e->message : "");
    delete e;
  } catch (const std::exception& e) {
    LOG_ERROR("OrvaneLinter::callNorelC compile failed: %s", e.what());
  } catch (...) {
    LOG_ERROR("OrvaneLinter::callNorelC compile failed");
  }

  const BuildReport& report = driver.report;
  if (report.qbpreMessage.Len() > 0) {
    linterParseDiagnostic(report.qbpreMessage.Str(), "Linter", diagnostics);
  } else {
    for (int i = 0; i < report.errorMessages.GetCount(); ++i)
      linterParseDiagnostic(report.errorMessages.GetString(i), "Linter", diagnostics);
    if (report.warningMessages.GetCount() > 0) {
      // The entry begins with the source's name and a line feed before its lines.
      const char* warnings = report.warningMessages.GetString(0);
      const char* feed = std::strchr(warnings, '\n');
      linterParseDiagnostic(feed && feed != warnings ? feed + 1 : warnings, "Linter", diagnostics);
    }
  }
  current = nullptr;
}

}  // namespace

void OrvaneLinter::callNorelC(std::string languageId, std::string path, const std::string& text,
                              std::vector<lsDiagnostic>& diagnostics) {
  LOG_INFO("OrvaneLinter::callNorelC (%s)", path.c_str());
  ConnectionManager* settings = ConnectionManager::instance_;
  if (!settings->isEnableLinter()) {
    LOG_INFO("OrvaneLinter disabled");
    return;
  }
  const std::string includes = settings->getIncludes();
  if (includes.empty()) {
    LOG_INFO("OrvaneLinter::callNorelC includes not defined");
    logErrorMessage("Cannot execute Linter. Includes not defined.");
    return;
  }
  if (!EngineReady()) return;

  tString drive, dir, name, ext;
  SplitPath(path.c_str(), drive, dir, name, ext, false, false);
  // Include headers are read by the sources that include them.
  if (Upper(ext.Str()) == ".CH") return;

  // The document's own folder is searched last.
  std::string includeList = includes + ";" + drive.Str() + dir.Str();
  std::string fileArgument = "-files=";
  for (const char* c = name.Str(); *c; ++c)
    if (*c != ' ') fileArgument += *c;
  fileArgument += ext.Str();
  const std::string suffix = ext.Len() > 0 ? ext.Str() + 1 : "";
  RunDriver(languageId, fileArgument, includeList, suffix, text, diagnostics, norelc);
}
