// "textDocument/didChange": applies the edits to the working file and asks
// for a lint of the changed text (and a reindex when so configured).
#include "orvanels/cache_manager.h"
#include "orvanels/config.h"
#include "orvanels/document_sync.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/norel_complete.h"
#include "orvanels/project.h"
#include "orvanels/text_document.h"
#include "orvanels/working_files.h"

const MethodType kMethodType_TextDocumentDidChange = "textDocument/didChange";

namespace {

MethodType kMethodType = kMethodType_TextDocumentDidChange;

struct In_TextDocumentDidChange : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsTextDocumentDidChangeParams params;
};
REFLECT_STRUCT(In_TextDocumentDidChange, params)
REGISTER_IN_MESSAGE(In_TextDocumentDidChange)

struct Handler_TextDocumentDidChange : BaseMessageHandler<In_TextDocumentDidChange> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_TextDocumentDidChange* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    std::optional<AbsolutePath> path = UsableDocumentPath(request->params.textDocument.uri);
    if (!path) return;
    workingFiles->OnChange(request->params);
    if (g_config->enableIndexOnDidChange) {
      LOG_INFO("enableIndexOnDidChange IS set. reindex requested...");
      std::optional<std::string> buffer;
      workingFiles->DoActionOnFile(*path, [&](WorkingFile* file) {
        if (file) buffer = file->bufferContent;
      });
      if (buffer) {
        Project::Entry entry = project->FindCompilationEntryForFile(*path);
        EnqueueInteractiveIndexRequest(entry.path, entry.arguments, buffer, ICacheManager::Make());
      }
    }
    completeManager->NotifyEdit(*path);
    completeManager->DiagnosticsUpdate(path->path);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentDidChange)

}  // namespace
