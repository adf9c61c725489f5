// "$/cancelRequest": logged only. Requests run to their end once started,
// and a later request with the cancelled id is still served.
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"

namespace {

struct lsCancelParams {
  lsRequestId id;
};
REFLECT_STRUCT(lsCancelParams, id)

struct In_Cancel : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType_Cancel; }
  lsCancelParams params;
};
REFLECT_STRUCT(In_Cancel, params)
REGISTER_IN_MESSAGE(In_Cancel)

struct Handler_Cancel : MessageHandler {
  MethodType GetMethodType() const override { return kMethodType_Cancel; }

  void Run(std::unique_ptr<InMessage> message) override {
    LOG_INFO("Start Running %s", GetMethodType());
    const lsRequestId& id = static_cast<In_Cancel*>(message.get())->params.id;
    std::string shown = id.type == lsRequestId::kString ? id.text : id.ToString();
    LOG_INFO("Cancel notification received for id %s", shown.c_str());
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_Cancel)

}  // namespace
