// "textDocument/codeAction": for an open document, one fixed command that the
// editor's extension knows; the range and the diagnostics sent do not change
// it.
#include <vector>

#include "orvanels/code_lens.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/queue_manager.h"
#include "orvanels/text_document.h"
#include "orvanels/working_files.h"

namespace {

MethodType kMethodType = "textDocument/codeAction";

struct lsCodeActionContext {
  std::vector<lsDiagnostic> diagnostics;
};
REFLECT_STRUCT(lsCodeActionContext, diagnostics)

struct lsCodeActionParams {
  lsTextDocumentIdentifier textDocument;
  lsRange range;
  lsCodeActionContext context;
};
REFLECT_STRUCT(lsCodeActionParams, textDocument, range, context)

struct In_TextDocumentCodeAction : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsCodeActionParams params;
};
REFLECT_STRUCT(In_TextDocumentCodeAction, id, params)
REGISTER_IN_MESSAGE(In_TextDocumentCodeAction)

struct Out_TextDocumentCodeAction : public lsOutMessage<Out_TextDocumentCodeAction> {
  lsRequestId id;
  std::vector<lsCommand<CommandArgs>> result;
};
REFLECT_STRUCT(Out_TextDocumentCodeAction, jsonrpc, id, result)

lsCommand<CommandArgs> FixIt(const lsDocumentUri& uri) {
  lsCommand<CommandArgs> command;
  command.title = "FixIt: newText";
  command.command = "dodavi._applyFixIt";
  command.arguments.documentUri = uri;
  command.arguments.textEdits.push_back(lsTextEdit{lsRange{lsPosition{0, 0}, lsPosition{0, 2}}, "newText"});
  return command;
}

struct Handler_TextDocumentCodeAction : BaseMessageHandler<In_TextDocumentCodeAction> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_TextDocumentCodeAction* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    const lsDocumentUri& uri = request->params.textDocument.uri;
    AbsolutePath path = uri.GetAbsolutePath();
    QueryFile* file = nullptr;
    if (!FindFileOrFail(queryDb, project, request->id, path, &file)) return;

    Out_TextDocumentCodeAction out;
    out.id = request->id;
    // A document that is not open gets no command but still its answer:
    // every request is owed one.
    if (WorkingFile* workingFile = workingFiles->GetFileByFilename(path)) {
      LOG_INFO("default_line %d", static_cast<int>(workingFile->bufferLines.size()));
      out.result.push_back(FixIt(uri));
    } else {
      LOG_WARNING("[error] textDocument/codeAction could not find working file");
    }
    QueueManager::WriteStdout(kMethodType, out);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentCodeAction)

}  // namespace
