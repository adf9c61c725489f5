// "textDocument/didSave": reindexes the file (unless every change already
// did) and lints it.
#include "orvanels/cache_manager.h"
#include "orvanels/config.h"
#include "orvanels/document_sync.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/norel_complete.h"
#include "orvanels/project.h"
#include "orvanels/text_document.h"

const MethodType kMethodType_TextDocumentDidSave = "textDocument/didSave";

namespace {

MethodType kMethodType = kMethodType_TextDocumentDidSave;

struct In_TextDocumentDidSave : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    lsTextDocumentIdentifier textDocument;
  };
  Params params;
};
REFLECT_STRUCT(In_TextDocumentDidSave::Params, textDocument)
REFLECT_STRUCT(In_TextDocumentDidSave, params)
REGISTER_IN_MESSAGE(In_TextDocumentDidSave)

struct Handler_TextDocumentDidSave : BaseMessageHandler<In_TextDocumentDidSave> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_TextDocumentDidSave* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    std::optional<AbsolutePath> path = UsableDocumentPath(request->params.textDocument.uri);
    if (!path || ShouldIgnoreFileForIndexing(path->path)) return;
    if (!g_config->enableIndexOnDidChange) {
      Project::Entry entry = project->FindCompilationEntryForFile(*path);
      EnqueueInteractiveIndexRequest(entry.path, entry.arguments, std::nullopt, ICacheManager::Make());
    }
    completeManager->NotifySave(*path);
    completeManager->DiagnosticsUpdate(path->path);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentDidSave)

}  // namespace
