// The linter on untrusted editor text: any bytes, linted as a Norel and as a
// 4GL document through the embedded compiler driver, must give diagnostics
// or none without crashing, leaking or hanging; the same bytes read as a
// compiler message must parse into diagnostics that name real lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "orvanels/connection_manager.h"
#include "orvanels/notification_manager.h"
#include "orvanels/orvane_linter.h"
#include "orvanels/queue_manager.h"

namespace {

std::string workspace;

// A workspace with the standard header in its include folder, removed when the run ends.
std::string Workspace() {
  char pattern[] = "/tmp/fuzz_lint_XXXXXX";
  workspace = mkdtemp(pattern);
  std::filesystem::create_directories(workspace + "/include");
  std::ofstream(workspace + "/include/KVPIRSKDEF.CH") << "#define PIRSK\n#command ? <x> => QOut(<x>)\n";
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(workspace, ignored);
  });
  return workspace;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = [] {
    QueueManager::Init();
    ConnectionManager::Init();
    NotificationManager::Init();
    std::string workspace = Workspace();
    ConnectionManager::instance_->setIncludes(workspace + "/include");
    return workspace;
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::vector<lsDiagnostic> diagnostics;
  OrvaneLinter().callNorelC("norel", root + "/fuzz.gdw", text, diagnostics);
  // The 4GL switch stays on once a 4GL document was linted: keep it for last.
  if (size > 0 && data[0] == '4') OrvaneLinter().callNorelC("4gl", root + "/fuzz.4gl", text, diagnostics);
  linterParseDiagnostic(text.c_str(), "Linter", diagnostics);
  for (const lsDiagnostic& diagnostic : diagnostics)
    if (diagnostic.range.start.line < 0 || diagnostic.range.end.line != diagnostic.range.start.line + 1) std::abort();
  return 0;
}
