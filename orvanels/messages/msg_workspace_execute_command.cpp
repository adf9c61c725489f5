// "workspace/executeCommand": "norel.showReferences" hands back the
// locations its arguments carry, so the editor can show them; any other
// command answers an empty list.
#include <string>
#include <vector>

#include "orvanels/code_lens.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/queue_manager.h"

namespace {

MethodType kMethodType = "workspace/executeCommand";

struct In_WorkspaceExecuteCommand : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  lsCommand<lsCodeLensCommandArguments> params;
};
REFLECT_STRUCT(In_WorkspaceExecuteCommand, id, params)
REGISTER_IN_MESSAGE(In_WorkspaceExecuteCommand)

struct Out_WorkspaceExecuteCommand : public lsOutMessage<Out_WorkspaceExecuteCommand> {
  lsRequestId id;
  std::vector<lsLocation> result;
};
REFLECT_STRUCT(Out_WorkspaceExecuteCommand, jsonrpc, id, result)

struct Handler_WorkspaceExecuteCommand : BaseMessageHandler<In_WorkspaceExecuteCommand> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_WorkspaceExecuteCommand* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    Out_WorkspaceExecuteCommand out;
    out.id = request->id;
    // Compared byte for byte: command names are case-sensitive.
    if (request->params.command == "norel.showReferences") out.result = request->params.arguments.locations;
    QueueManager::WriteStdout(kMethodType, out);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_WorkspaceExecuteCommand)

}  // namespace
