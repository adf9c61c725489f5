// "workspace/symbol": symbols matching a query text. The query database is
// not searched yet: every query gets an empty list.
#include <string>
#include <vector>

#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/queue_manager.h"
#include "orvanels/symbol_information.h"

namespace {

MethodType kMethodType = "workspace/symbol";

struct In_WorkspaceSymbol : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    std::string query;
  };
  Params params;
};
REFLECT_STRUCT(In_WorkspaceSymbol::Params, query)
REFLECT_STRUCT(In_WorkspaceSymbol, id, params)
REGISTER_IN_MESSAGE(In_WorkspaceSymbol)

struct Out_WorkspaceSymbol : public lsOutMessage<Out_WorkspaceSymbol> {
  lsRequestId id;
  std::vector<lsSymbolInformation> result;
};
REFLECT_STRUCT(Out_WorkspaceSymbol, jsonrpc, id, result)

struct Handler_WorkspaceSymbol : BaseMessageHandler<In_WorkspaceSymbol> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_WorkspaceSymbol* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    Out_WorkspaceSymbol out;
    out.id = request->id;
    LOG_INFO("[querydb] Found %d results for query %s", static_cast<int>(out.result.size()),
             request->params.query.c_str());
    QueueManager::WriteStdout(kMethodType, out);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_WorkspaceSymbol)

}  // namespace
