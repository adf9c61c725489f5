// "textDocument/rangeFormatting": as "textDocument/formatting", for the
// bytes of one range of an open document.
#include <vector>

#include "orvanels/lex_utils.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/orvane_format.h"
#include "orvanels/queue_manager.h"
#include "orvanels/text_document.h"
#include "orvanels/working_files.h"

namespace {

MethodType kMethodType = "textDocument/rangeFormatting";

struct lsTextDocumentRangeFormattingParams {
  lsTextDocumentIdentifier textDocument;
  lsRange range;
  lsFormattingOptions options;
};
REFLECT_STRUCT(lsTextDocumentRangeFormattingParams, textDocument, range, options)

struct In_TextDocumentRangeFormatting : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsTextDocumentRangeFormattingParams params;
};
REFLECT_STRUCT(In_TextDocumentRangeFormatting, id, params)
REGISTER_IN_MESSAGE(In_TextDocumentRangeFormatting)

struct Out_TextDocumentRangeFormatting : public lsOutMessage<Out_TextDocumentRangeFormatting> {
  lsRequestId id;
  std::vector<lsTextEdit> result;
};
REFLECT_STRUCT(Out_TextDocumentRangeFormatting, jsonrpc, id, result)

struct Handler_TextDocumentRangeFormatting : BaseMessageHandler<In_TextDocumentRangeFormatting> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_TextDocumentRangeFormatting* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    Out_TextDocumentRangeFormatting out;
    out.id = request->id;
    // Only this thread changes a document's text, so it is read unlocked.
    // Positions past the end count as the end; the range is passed on as
    // sent, even when its end comes first.
    if (WorkingFile* file = workingFiles->GetFileByFilename(request->params.textDocument.uri.GetAbsolutePath())) {
      const lsRange& range = request->params.range;
      out.result = RunNorelFormat(file->filename.path, file->bufferContent,
                                  GetOffsetForPosition(range.start, file->bufferContent),
                                  GetOffsetForPosition(range.end, file->bufferContent));
    }
    QueueManager::WriteStdout(kMethodType, out);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentRangeFormatting)

}  // namespace
