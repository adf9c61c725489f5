// "initialized": the editor has taken the initialize reply.
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/notification_manager.h"

namespace {

MethodType kMethodType = "initialized";

struct In_Initialized : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
};
REFLECT_STRUCT(In_Initialized)
REGISTER_IN_MESSAGE(In_Initialized)

struct Handler_Initialized : MessageHandler {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(std::unique_ptr<InMessage>) override {
    LOG_INFO("Got Initialized Notification");
    logInfoMessage("Language Server initialized.");
  }
};
REGISTER_MESSAGE_HANDLER(Handler_Initialized)

}  // namespace
