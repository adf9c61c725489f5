// "textDocument/hover": the server shows no hover text; every request is
// answered with a null result once the document is known to the query
// database.
#include <optional>
#include <vector>

#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/queue_manager.h"
#include "orvanels/text_document.h"

namespace {

MethodType kMethodType = "textDocument/hover";

struct In_TextDocumentHover : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsTextDocumentPositionParams params;
};
REFLECT_STRUCT(In_TextDocumentHover, id, params)
REGISTER_IN_MESSAGE(In_TextDocumentHover)

struct Out_TextDocumentHover : public lsOutMessage<Out_TextDocumentHover> {
  struct Result {
    std::vector<lsMarkedString> contents;
    std::optional<lsRange> range;
  };

  lsRequestId id;
  std::optional<Result> result;
};
REFLECT_STRUCT(Out_TextDocumentHover::Result, contents, range)

// "result" is always written: null says "nothing to show".
void Reflect(Writer& visitor, Out_TextDocumentHover& value) {
  visitor.StartObject();
  ReflectMember(visitor, "jsonrpc", value.jsonrpc);
  ReflectMember(visitor, "id", value.id);
  visitor.Key("result");
  Reflect(visitor, value.result);
  visitor.EndObject();
}

struct Handler_TextDocumentHover : BaseMessageHandler<In_TextDocumentHover> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_TextDocumentHover* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    QueryFile* file = nullptr;
    if (!FindFileOrFail(queryDb, project, request->id, request->params.textDocument.uri.GetAbsolutePath(), &file))
      return;
    Out_TextDocumentHover out;
    out.id = request->id;
    QueueManager::WriteStdout(kMethodType, out);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentHover)

}  // namespace
