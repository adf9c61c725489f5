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

void DiagnosticsEngine::Publish(WorkingFiles* workingFiles, const std::string& path,
                                std::vector<lsDiagnostic> diagnostics) {
  workingFiles->DoActionOnFile(AbsolutePath(path), [&](WorkingFile* file) {
    if (file) file->diagnostics = diagnostics;
  });

  int64_t now = Timer::GetCurrentTimeInMilliseconds();
  if (frequencyMs < 0 || (match && !match->IsMatch(path))) return;
  if (now < nextPublish && !diagnostics.empty()) return;
  nextPublish = now + frequencyMs;

  Out_TextDocumentPublishDiagnostics out;
  out.params.uri = lsDocumentUri::FromPath(AbsolutePath(path));
  out.params.diagnostics = std::move(diagnostics);
  QueueManager::WriteStdout(kMethodType_TextDocumentPublishDiagnostics, out);
}
