// "$norel/base": the bases of the symbol at a position. The index is not searched yet: the
// document is registered with the query database and the answer is an
// empty list of locations.
#include "orvanels/index_requests.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/text_document.h"

namespace {

MethodType kMethodType = "$norel/base";

struct In_OrvaneServerBase : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsTextDocumentPositionParams params;
};
REFLECT_STRUCT(In_OrvaneServerBase, id, params)
REGISTER_IN_MESSAGE(In_OrvaneServerBase)

struct Handler_OrvaneServerBase : BaseMessageHandler<In_OrvaneServerBase> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_OrvaneServerBase* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    ReplyEmptyLocations(this, kMethodType, request->id, request->params.textDocument.uri);
  }
};
REGISTER_MESSAGE_HANDLER(Handler_OrvaneServerBase)

}  // namespace
