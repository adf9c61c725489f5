// "$norel/wait": would wait for the indexer to go idle; there is nothing to
// wait for yet, so it only logs.
#include <memory>

#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"

namespace {

MethodType kMethodType = "$norel/wait";

struct In_OrvaneServerWait : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
};
REFLECT_STRUCT(In_OrvaneServerWait)
REGISTER_IN_MESSAGE(In_OrvaneServerWait)

struct Handler_OrvaneServerWait : MessageHandler {
  MethodType GetMethodType() const override { return kMethodType; }
  void Run(std::unique_ptr<InMessage>) override {
    LOG_INFO("Start Running %s", GetMethodType());
    LOG_INFO("Done waiting for idle");
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_OrvaneServerWait)

}  // namespace
