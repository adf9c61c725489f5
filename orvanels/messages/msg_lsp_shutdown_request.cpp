// "shutdown": answered with null. The server keeps serving afterwards; only
// "exit" ends it.
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/queue_manager.h"

namespace {

MethodType kMethodType = "shutdown";

struct In_Shutdown : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
};
REFLECT_STRUCT(In_Shutdown, id)
REGISTER_IN_MESSAGE(In_Shutdown)

struct Out_Shutdown : public lsOutMessage<Out_Shutdown> {
  lsRequestId id;
  JsonNull result;
};
REFLECT_STRUCT(Out_Shutdown, jsonrpc, id, result)

struct Handler_Shutdown : BaseMessageHandler<In_Shutdown> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_Shutdown* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    Out_Shutdown out;
    out.id = request->id;
    QueueManager::WriteStdout(kMethodType, out);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_Shutdown)

}  // namespace
