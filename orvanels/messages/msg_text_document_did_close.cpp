// "textDocument/didClose": clears the document's diagnostics in the editor,
// then forgets the working file and its completion sessions.
#include "orvanels/diagnostics_engine.h"
#include "orvanels/document_sync.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/norel_complete.h"
#include "orvanels/queue_manager.h"
#include "orvanels/text_document.h"
#include "orvanels/working_files.h"

const MethodType kMethodType_TextDocumentDidClose = "textDocument/didClose";

namespace {

MethodType kMethodType = kMethodType_TextDocumentDidClose;

struct In_TextDocumentDidClose : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    lsTextDocumentIdentifier textDocument;
  };
  Params params;
};
REFLECT_STRUCT(In_TextDocumentDidClose::Params, textDocument)
REFLECT_STRUCT(In_TextDocumentDidClose, params)
REGISTER_IN_MESSAGE(In_TextDocumentDidClose)

struct Handler_TextDocumentDidClose : BaseMessageHandler<In_TextDocumentDidClose> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_TextDocumentDidClose* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    // The editor matches diagnostics by the URI it sent, byte for byte.
    Out_TextDocumentPublishDiagnostics out;
    out.params.uri = request->params.textDocument.uri;
    QueueManager::WriteStdout(kMethodType, out);
    std::optional<AbsolutePath> path = UsableDocumentPath(request->params.textDocument.uri);
    if (!path) return;
    workingFiles->OnClose(request->params.textDocument);
    completeManager->NotifyClose(*path);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentDidClose)

}  // namespace
