// "textDocument/rename": the server renames nothing; every request is
// answered with an empty workspace edit once the document is known to the
// query database.
#include <string>

#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/queue_manager.h"
#include "orvanels/text_document.h"
#include "orvanels/text_document_edit.h"

namespace {

MethodType kMethodType = "textDocument/rename";

struct In_TextDocumentRename : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    lsTextDocumentIdentifier textDocument;
    lsPosition position;
    std::string newName;
  };
  Params params;
};
REFLECT_STRUCT(In_TextDocumentRename::Params, textDocument, position, newName)
REFLECT_STRUCT(In_TextDocumentRename, id, params)
REGISTER_IN_MESSAGE(In_TextDocumentRename)

struct Out_TextDocumentRename : public lsOutMessage<Out_TextDocumentRename> {
  lsRequestId id;
  lsWorkspaceEdit result;
};
REFLECT_STRUCT(Out_TextDocumentRename, jsonrpc, id, result)

struct Handler_TextDocumentRename : BaseMessageHandler<In_TextDocumentRename> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_TextDocumentRename* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    QueryFile* file = nullptr;
    if (!FindFileOrFail(queryDb, project, request->id, request->params.textDocument.uri.GetAbsolutePath(), &file))
      return;
    Out_TextDocumentRename out;
    out.id = request->id;
    QueueManager::WriteStdout(kMethodType, out);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentRename)

}  // namespace
