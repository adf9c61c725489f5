// "$norel/inheritanceHierarchy": the base or derived tree of a type or
// function. Not computed yet: the result is null.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "orvanels/index_file.h"
#include "orvanels/index_requests.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/queue_manager.h"
#include "orvanels/text_document.h"

namespace {

MethodType kMethodType = "$norel/inheritanceHierarchy";

struct In_OrvaneServerInheritanceHierarchy : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    lsTextDocumentIdentifier textDocument;
    lsPosition position;
    SymbolKind kind = SymbolKind::Invalid;
    bool derived = false;
    bool detailedName = false;
    int levels = 1;
  };
  Params params;
};
REFLECT_STRUCT(In_OrvaneServerInheritanceHierarchy::Params, textDocument, position, kind, derived, detailedName, levels)
REFLECT_STRUCT(In_OrvaneServerInheritanceHierarchy, id, params)
REGISTER_IN_MESSAGE(In_OrvaneServerInheritanceHierarchy)

struct Out_OrvaneServerInheritanceHierarchy : public lsOutMessage<Out_OrvaneServerInheritanceHierarchy> {
  struct Entry {
    SymbolKind kind = SymbolKind::Invalid;
    std::string name;
    lsLocation location;
    int numChildren = 0;
    std::vector<Entry> children;
  };
  lsRequestId id;
  std::optional<Entry> result;
};
REFLECT_STRUCT(Out_OrvaneServerInheritanceHierarchy::Entry, kind, name, location, numChildren, children)

void Reflect(Writer& visitor, Out_OrvaneServerInheritanceHierarchy& value) {
  ReflectNullableReply(visitor, value.jsonrpc, value.id, value.result);
}

struct Handler_OrvaneServerInheritanceHierarchy : BaseMessageHandler<In_OrvaneServerInheritanceHierarchy> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_OrvaneServerInheritanceHierarchy* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    Out_OrvaneServerInheritanceHierarchy out;
    out.id = request->id;
    QueueManager::WriteStdout(kMethodType, out);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_OrvaneServerInheritanceHierarchy)

}  // namespace
