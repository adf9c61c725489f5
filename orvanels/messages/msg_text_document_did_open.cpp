// "textDocument/didOpen". Stand-in until document synchronisation: it only makes the document a working file.
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/text_document.h"
#include "orvanels/working_files.h"

namespace {

MethodType kMethodType = "textDocument/didOpen";

struct In_TextDocumentDidOpen : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    lsTextDocumentItem textDocument;
  };
  Params params;
};
REFLECT_STRUCT(In_TextDocumentDidOpen::Params, textDocument)
REFLECT_STRUCT(In_TextDocumentDidOpen, params)
REGISTER_IN_MESSAGE(In_TextDocumentDidOpen)

struct Handler_TextDocumentDidOpen : BaseMessageHandler<In_TextDocumentDidOpen> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_TextDocumentDidOpen* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    workingFiles->OnOpen(request->params.textDocument);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentDidOpen)

}  // namespace
