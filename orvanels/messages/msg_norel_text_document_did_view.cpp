// "$norel/textDocumentDidView": the editor shows an open document; the query
// database learns of it. Nothing is sent.
#include "orvanels/document_sync.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/query.h"
#include "orvanels/working_files.h"

const MethodType kMethodType_NorelTextDocumentDidView = "$norel/textDocumentDidView";

namespace {

MethodType kMethodType = kMethodType_NorelTextDocumentDidView;

struct In_OrvaneServerDidView : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    lsDocumentUri textDocumentUri;
  };
  Params params;
};
REFLECT_STRUCT(In_OrvaneServerDidView::Params, textDocumentUri)
REFLECT_STRUCT(In_OrvaneServerDidView, params)
REGISTER_IN_MESSAGE(In_OrvaneServerDidView)

struct Handler_OrvaneServerDidView : BaseMessageHandler<In_OrvaneServerDidView> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_OrvaneServerDidView* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    AbsolutePath path = request->params.textDocumentUri.GetAbsolutePath();
    if (!workingFiles->GetFileByFilename(path)) return;
    QueryFile* file = nullptr;
    if (FindFileOrFail(queryDb, project, std::nullopt, path, &file)) LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_OrvaneServerDidView)

}  // namespace
