#include "orvanels/orvane_linter.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "compiler/norelparse/ayaccclass.h"
#include "compiler/norelpre/norelpre16.h"
#include "compiler/repository/managerrpo.h"
#include "compiler/repository/rponorel.h"
#include "orvanels/log.h"
#include "vm/program.h"
#include "vm/publicenv.h"


lsDiagnostic CompileErrorDiagnostic(int line, int column, const std::string& message) {
  lsDiagnostic diagnostic;
  diagnostic.range.start.line = line > 0 ? line - 1 : 0;
  diagnostic.range.start.character = column > 0 ? column - 1 : 0;
  diagnostic.range.end = diagnostic.range.start;
  diagnostic.severity = lsDiagnosticSeverity::Error;
  diagnostic.message = message;
  return diagnostic;
}

void OrvaneLinter::callNorelC(std::string languageId, std::string path, const std::string& text,
                              std::vector<lsDiagnostic>& diagnostics) {
  LOG_INFO("OrvaneLinter::callNorelC (%s)", path.c_str());
  if (languageId != "norel") return;
  static const bool registered =
      (norelparse::RegisterNorelParser(), Halvor::RPO::RegisterManagerRpoFactory(), true);
  (void)registered;

  const char* slash = strrchr(path.c_str(), '/');
  tString preprocessed, error;
  {
    precomp::NorelPre16 preprocessor;
    tAutoArray<tString> args;
    args.Add(new tString(("-F" + path).c_str()));
    preprocessor.Init(args, 1);
    // Headers are looked for beside the document.
    if (slash)
      preprocessor.IncludePath()->Add(new tString(path.substr(0, static_cast<size_t>(slash - path.c_str())).c_str()));
    preprocessor.memText = text.c_str();
    preprocessor.doIt(preprocessed, error);
  }
  if (error.Len() > 0) {
    // Without the project's headers (the standard one first) nothing can be
    // said about the document itself.
    LOG_INFO("lint skipped, the text did not preprocess: %s", error.Str());
    return;
  }
  tPublicEnv app;
  int line = 0, column = 0;
  tString message;
  if (!tRPONorel::Compile(&app, slash ? slash + 1 : path.c_str(), preprocessed.Str(), line, column, message))
    diagnostics.push_back(CompileErrorDiagnostic(line, column, message.Str()));
}
