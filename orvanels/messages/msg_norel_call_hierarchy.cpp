// "$norel/callHierarchy": the call tree around a function. Not computed
// yet: the result is null.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/index_requests.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/queue_manager.h"
#include "orvanels/text_document.h"

namespace {

MethodType kMethodType = "$norel/callHierarchy";

using CallType = uint8_t;

struct In_NorelCallHierarchy : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    lsTextDocumentIdentifier textDocument;
    lsPosition position;
    bool callee = false;
    CallType callType = 3;
    bool detailedName = false;
    int levels = 1;
  };
  Params params;
};
REFLECT_STRUCT(In_NorelCallHierarchy::Params, textDocument, position, callee, callType, detailedName, levels)
REFLECT_STRUCT(In_NorelCallHierarchy, id, params)
REGISTER_IN_MESSAGE(In_NorelCallHierarchy)

struct Out_NorelCallHierarchy : public lsOutMessage<Out_NorelCallHierarchy> {
  struct Entry {
    std::string name;
    lsLocation location;
    CallType callType = 0;
    int numChildren = 0;
    std::vector<Entry> children;
  };
  lsRequestId id;
  std::optional<Entry> result;
};
REFLECT_STRUCT(Out_NorelCallHierarchy::Entry, name, location, callType, numChildren, children)

void Reflect(Writer& visitor, Out_NorelCallHierarchy& value) {
  ReflectNullableReply(visitor, value.jsonrpc, value.id, value.result);
}

struct Handler_NorelCallHierarchy : BaseMessageHandler<In_NorelCallHierarchy> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_NorelCallHierarchy* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    Out_NorelCallHierarchy out;
    out.id = request->id;
    QueueManager::WriteStdout(kMethodType, out);
  }
};
REGISTER_MESSAGE_HANDLER(Handler_NorelCallHierarchy)

}  // namespace
