#include "orvanels/diagnostics_engine.h"

#include "orvanels/config.h"
#include "orvanels/queue_manager.h"
#include "orvanels/timer.h"
#include "orvanels/working_files.h"

void Reflect(Writer& visitor, Out_TextDocumentPublishDiagnostics& value) {
  ReflectNotification(visitor, value.jsonrpc, kMethodType_TextDocumentPublishDiagnostics, value.params);
}

void DiagnosticsEngine::Init() {
  frequencyMs = g_config->diagnostics.frequencyMs;
  match = std::make_unique<GroupMatch>(g_config->diagnostics.whitelist, g_config->diagnostics.blacklist);
}

void DiagnosticsEngine::Publish(WorkingFiles* workingFiles, std::string path, std::vector<lsDiagnostic> diagnostics) {
  workingFiles->DoActionOnFile(AbsolutePath(path), [&](WorkingFile* file) {
    if (file) file->diagnostics = diagnostics;
  });

  {
    std::lock_guard<std::mutex> lock(publishMutex_);
    const int64_t now = Timer::GetCurrentTimeInMilliseconds();
    if (frequencyMs < 0) return;
    if (now < nextPublishMs && !diagnostics.empty()) return;
    // A document the editor opens before initializing is filtered by nothing.
    if (match && !match->IsMatch(path)) return;
    nextPublishMs = now + frequencyMs;
  }

  Out_TextDocumentPublishDiagnostics out;
  out.params.uri = lsDocumentUri::FromPath(AbsolutePath(path));
  out.params.diagnostics = std::move(diagnostics);
  QueueManager::WriteStdout(kMethodType_TextDocumentPublishDiagnostics, out);
}
