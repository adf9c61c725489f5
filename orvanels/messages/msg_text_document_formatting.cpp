// "textDocument/formatting": an open document is handed to the formatter;
// the reply carries its edits (none so far), and an empty list for a
// document that is not open.
#include <vector>

#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/orvane_format.h"
#include "orvanels/queue_manager.h"
#include "orvanels/text_document.h"
#include "orvanels/working_files.h"

namespace {

MethodType kMethodType = "textDocument/formatting";

struct In_TextDocumentFormatting : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    lsTextDocumentIdentifier textDocument;
    lsFormattingOptions options;
  };
  Params params;
};
REFLECT_STRUCT(In_TextDocumentFormatting::Params, textDocument, options)
REFLECT_STRUCT(In_TextDocumentFormatting, id, params)
REGISTER_IN_MESSAGE(In_TextDocumentFormatting)

struct Out_TextDocumentFormatting : public lsOutMessage<Out_TextDocumentFormatting> {
  lsRequestId id;
  std::vector<lsTextEdit> result;
};
REFLECT_STRUCT(Out_TextDocumentFormatting, jsonrpc, id, result)

struct Handler_TextDocumentFormatting : BaseMessageHandler<In_TextDocumentFormatting> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_TextDocumentFormatting* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    Out_TextDocumentFormatting out;
    out.id = request->id;
    // Only this thread changes a document's text, so it is read unlocked.
    if (WorkingFile* file = workingFiles->GetFileByFilename(request->params.textDocument.uri.GetAbsolutePath()))
      out.result = RunNorelFormat(file->filename.path, file->bufferContent);
    QueueManager::WriteStdout(kMethodType, out);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentFormatting)

}  // namespace
