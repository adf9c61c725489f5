// "$norel/fileInfo": the document is registered with the query database;
// the reply carries the request id and nothing else.
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/queue_manager.h"
#include "orvanels/text_document.h"

namespace {

MethodType kMethodType = "$norel/fileInfo";

struct lsDocumentSymbolParams {
  lsTextDocumentIdentifier textDocument;
};
REFLECT_STRUCT(lsDocumentSymbolParams, textDocument)

struct In_OrvaneServerFileInfo : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsDocumentSymbolParams params;
};
REFLECT_STRUCT(In_OrvaneServerFileInfo, id, params)
REGISTER_IN_MESSAGE(In_OrvaneServerFileInfo)

// No "result" member at all.
struct Out_OrvaneServerFileInfo : public lsOutMessage<Out_OrvaneServerFileInfo> {
  lsRequestId id;
};
REFLECT_STRUCT(Out_OrvaneServerFileInfo, jsonrpc, id)

struct Handler_OrvaneServerFileInfo : BaseMessageHandler<In_OrvaneServerFileInfo> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_OrvaneServerFileInfo* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    QueryFile* file = nullptr;
    FindFileOrFail(queryDb, project, request->id, request->params.textDocument.uri.GetAbsolutePath(), &file);
    Out_OrvaneServerFileInfo out;
    out.id = request->id;
    QueueManager::WriteStdout(kMethodType, out);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_OrvaneServerFileInfo)

}  // namespace
