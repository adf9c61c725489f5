// "$norel/toggleFunctionalities": switches completion between "LS" and "Basic".
#include "orvanels/connection_manager.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"

namespace {

MethodType kMethodType = "$norel/toggleFunctionalities";

struct In_OrvaneLangToggleFunctionalities : public NotificationInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    bool enableAutoComplete = true;
  };
  Params params;
};
REFLECT_STRUCT(In_OrvaneLangToggleFunctionalities::Params, enableAutoComplete)
REFLECT_STRUCT(In_OrvaneLangToggleFunctionalities, params)
REGISTER_IN_MESSAGE(In_OrvaneLangToggleFunctionalities)

struct Handler_OrvaneLangToggleFunctionalities : BaseMessageHandler<In_OrvaneLangToggleFunctionalities> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_OrvaneLangToggleFunctionalities* request) override {
    LOG_INFO("Start Running %s", GetMethodType());
    ConnectionManager::instance_->setEnableAutoComplete(request->params.enableAutoComplete);
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_OrvaneLangToggleFunctionalities)

}  // namespace
