// "textDocument/documentLink": the server offers no links; every request is
// answered with an empty list. With links on includes enabled, the document
// is first made known to the query database and looked up among the open
// documents, for the log.
#include <optional>
#include <vector>

#include "orvanels/config.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/queue_manager.h"
#include "orvanels/text_document.h"
#include "orvanels/working_files.h"

namespace {

MethodType kMethodType = "textDocument/documentLink";

struct In_TextDocumentDocumentLink : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    lsTextDocumentIdentifier textDocument;
  };
  Params params;
};
REFLECT_STRUCT(In_TextDocumentDocumentLink::Params, textDocument)
REFLECT_STRUCT(In_TextDocumentDocumentLink, id, params)
REGISTER_IN_MESSAGE(In_TextDocumentDocumentLink)

struct lsDocumentLink {
  lsRange range;
  std::optional<lsDocumentUri> target;
};
REFLECT_STRUCT(lsDocumentLink, range, target)

struct Out_TextDocumentDocumentLink : public lsOutMessage<Out_TextDocumentDocumentLink> {
  lsRequestId id;
  std::vector<lsDocumentLink> result;
};
REFLECT_STRUCT(Out_TextDocumentDocumentLink, jsonrpc, id, result)

struct Handler_TextDocumentDocumentLink : BaseMessageHandler<In_TextDocumentDocumentLink> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_TextDocumentDocumentLink* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    Out_TextDocumentDocumentLink out;
    out.id = request->id;

    const lsDocumentUri& uri = request->params.textDocument.uri;
    // A version-control view is told by its URI: normalising makes every
    // path absolute, so the scheme is looked for before.
    if (g_config->showDocumentLinksOnIncludes && !ShouldIgnoreFileForIndexing(uri.GetRawPath())) {
      AbsolutePath path = uri.GetAbsolutePath();
      QueryFile* file = nullptr;
      if (!FindFileOrFail(queryDb, project, request->id, path, &file)) return;
      // A document that is not open still gets its (empty) answer: every
      // request is owed one.
      if (WorkingFile* workingFile = workingFiles->GetFileByFilename(path))
        LOG_INFO("File found %s", workingFile->filename.path.c_str());
      else
        LOG_WARNING("Unable to find working file %s", path.path.c_str());
    }

    QueueManager::WriteStdout(kMethodType, out);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_TextDocumentDocumentLink)

}  // namespace
