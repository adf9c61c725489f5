// "textDocument/codeLens": the server shows no lenses. A request still tells
// the completion manager that the document is in view, which is how an
// editor announces a document it shows again.
#include <vector>

#include "orvanels/code_lens.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/norel_complete.h"
#include "orvanels/queue_manager.h"
#include "orvanels/text_document.h"

namespace {

MethodType kMethodType = "textDocument/codeLens";

struct lsDocumentCodeLensParams {
  lsTextDocumentIdentifier textDocument;
};
REFLECT_STRUCT(lsDocumentCodeLensParams, textDocument)

struct In_TextDocumentCodeLens : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsDocumentCodeLensParams params;
};
REFLECT_STRUCT(In_TextDocumentCodeLens, id, params)
REGISTER_IN_MESSAGE(In_TextDocumentCodeLens)

struct Out_TextDocumentCodeLens : public lsOutMessage<Out_TextDocumentCodeLens> {
  lsRequestId id;
  std::vector<lsCodeLens<lsCodeLensUserData, lsCodeLensCommandArguments>> result;
};
REFLECT_STRUCT(Out_TextDocumentCodeLens, jsonrpc, id, result)

struct Handler_TextDocumentCodeLens : BaseMessageHandler<In_TextDocumentCodeLens> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_TextDocumentCodeLens* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    Out_TextDocumentCodeLens out;
    out.id = request->id;
    AbsolutePath path = request->params.textDocument.uri.GetAbsolutePath();
    completeManager->NotifyView(path);
    QueryFile* file = nullptr;
    if (!FindFileOrFail(queryDb, project, request->id, path, &file)) return;
    QueueManager::WriteStdout(kMethodType, out);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentCodeLens)

}  // namespace
