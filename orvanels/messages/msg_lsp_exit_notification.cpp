// "exit": ends the process with status 0, whether or not "shutdown" came
// first. The standard-input thread reads nothing after it.
#include <chrono>

#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/platform.h"
#include "orvanels/queue_manager.h"

namespace {

// How long replies already queued may take to reach the editor.
constexpr std::chrono::milliseconds kOutputDrainBound{2000};

struct In_Exit : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType_Exit; }
};
REFLECT_STRUCT(In_Exit)
REGISTER_IN_MESSAGE(In_Exit)

struct Handler_Exit : MessageHandler {
  MethodType GetMethodType() const override { return kMethodType_Exit; }

  void Run(std::unique_ptr<InMessage>) override {
    LOG_INFO("Exiting; got exit message");
    // Replies queued before "exit" (a shutdown reply above all) must not be
    // lost; a stuck editor must not keep the process alive either.
    if (!QueueManager::instance_->FlushStdout(kOutputDrainBound))
      LOG_WARNING("Exiting with replies still queued for the editor");
    ExitProcess(0);
  }
};
REGISTER_MESSAGE_HANDLER(Handler_Exit)

}  // namespace
