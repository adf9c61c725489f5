// "$norel/callers": the callers of the function at a position. The index is not searched yet: the
// document is registered with the query database and the answer is an
// empty list of locations.
#include "orvanels/index_requests.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/text_document.h"

namespace {

MethodType kMethodType = "$norel/callers";

struct In_OrvaneServerCallers : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsTextDocumentPositionParams params;
};
REFLECT_STRUCT(In_OrvaneServerCallers, id, params)
REGISTER_IN_MESSAGE(In_OrvaneServerCallers)

struct Handler_OrvaneServerCallers : BaseMessageHandler<In_OrvaneServerCallers> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_OrvaneServerCallers* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    ReplyEmptyLocations(this, kMethodType, request->id, request->params.textDocument.uri);
  }
};
REGISTER_MESSAGE_HANDLER(Handler_OrvaneServerCallers)

}  // namespace
