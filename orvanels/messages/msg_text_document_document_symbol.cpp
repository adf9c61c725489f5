// "textDocument/documentSymbol": the server lists no symbols; every request
// is answered with an empty list once the document is known to the query
// database.
#include <vector>

#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/queue_manager.h"
#include "orvanels/symbol_information.h"
#include "orvanels/text_document.h"

namespace {

MethodType kMethodType = "textDocument/documentSymbol";

struct lsDocumentSymbolParams {
  lsTextDocumentIdentifier textDocument;
};
REFLECT_STRUCT(lsDocumentSymbolParams, textDocument)

struct In_TextDocumentDocumentSymbol : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsDocumentSymbolParams params;
};
REFLECT_STRUCT(In_TextDocumentDocumentSymbol, id, params)
REGISTER_IN_MESSAGE(In_TextDocumentDocumentSymbol)

struct Out_TextDocumentDocumentSymbol : public lsOutMessage<Out_TextDocumentDocumentSymbol> {
  lsRequestId id;
  std::vector<lsSymbolInformation> result;
};
REFLECT_STRUCT(Out_TextDocumentDocumentSymbol, jsonrpc, id, result)

struct Handler_TextDocumentDocumentSymbol : BaseMessageHandler<In_TextDocumentDocumentSymbol> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_TextDocumentDocumentSymbol* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    QueryFile* file = nullptr;
    if (!FindFileOrFail(queryDb, project, request->id, request->params.textDocument.uri.GetAbsolutePath(), &file))
      return;
    Out_TextDocumentDocumentSymbol out;
    out.id = request->id;
    QueueManager::WriteStdout(kMethodType, out);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentDocumentSymbol)

}  // namespace
