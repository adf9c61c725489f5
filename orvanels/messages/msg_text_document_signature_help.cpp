// "textDocument/signatureHelp": finds the call around the cursor and the
// argument it is in; on "comp-query" the reply callback cuts signatures from
// the completion items labelled with the call's name.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/norel_complete.h"
#include "orvanels/queue_manager.h"
#include "orvanels/signature_help.h"
#include "orvanels/text_document.h"
#include "orvanels/working_files.h"

namespace {

MethodType kMethodType = "textDocument/signatureHelp";

struct In_TextDocumentSignatureHelp : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsTextDocumentPositionParams params;
};
REFLECT_STRUCT(In_TextDocumentSignatureHelp, id, params)
REGISTER_IN_MESSAGE(In_TextDocumentSignatureHelp)

struct Out_TextDocumentSignatureHelp : public lsOutMessage<Out_TextDocumentSignatureHelp> {
  lsRequestId id;
  std::optional<lsSignatureHelp> result;
};

// "result" is always written: null when there is no call to help with.
void Reflect(Writer& visitor, Out_TextDocumentSignatureHelp& value) {
  visitor.StartObject();
  ReflectMember(visitor, "jsonrpc", value.jsonrpc);
  ReflectMember(visitor, "id", value.id);
  visitor.Key("result");
  Reflect(visitor, value.result);
  visitor.EndObject();
}

struct Handler_TextDocumentSignatureHelp : MessageHandler {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(std::unique_ptr<InMessage> message) override {
    LOG_INFO("Start Running %s", GetMethodType());
    std::shared_ptr<In_TextDocumentSignatureHelp> request(
        static_cast<In_TextDocumentSignatureHelp*>(message.release()));

    std::string callName;
    int activeParameter = 0;
    if (WorkingFile* file = workingFiles->GetFileByFilename(request->params.textDocument.uri.GetAbsolutePath()))
      callName = file->FindClosestCallNameInBuffer(request->params.position, &activeParameter,
                                                   &request->params.position);
    if (callName.empty()) {
      // Every request gets an answer, so the editor is never left waiting.
      Out_TextDocumentSignatureHelp out;
      out.id = request->id;
      QueueManager::WriteStdout(kMethodType, out);
      return;
    }

    auto callback = [request, callName, activeParameter](const lsRequestId& id,
                                                        const std::vector<lsCompletionItem>& items) {
      Out_TextDocumentSignatureHelp out;
      out.id = id;
      out.result = BuildSignatureHelp(callName, activeParameter, items);
      QueueManager::WriteStdout(kMethodType, out);
    };
    completeManager->CodeComplete(request->id, request->params, callback, -1);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentSignatureHelp)

}  // namespace
