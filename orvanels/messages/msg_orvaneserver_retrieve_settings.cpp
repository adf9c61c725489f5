// "$orvaneserver/retrieveSettings": reports the completion mode and the
// notification level.
#include <vector>

#include "orvanels/connection_manager.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/orvane_server_error.h"

namespace {

MethodType kMethodType = "$orvaneserver/retrieveSettings";

struct orvaneServerRetrieveSettingsInfo {
  std::string scope;
};
REFLECT_STRUCT(orvaneServerRetrieveSettingsInfo, scope)

struct In_OrvaneServerRetrieveSettings : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    orvaneServerRetrieveSettingsInfo retrieveSettingsInfo;
  };
  Params params;
};
REFLECT_STRUCT(In_OrvaneServerRetrieveSettings::Params, retrieveSettingsInfo)
REFLECT_STRUCT(In_OrvaneServerRetrieveSettings, id, params)
REGISTER_IN_MESSAGE(In_OrvaneServerRetrieveSettings)

struct Out_OrvaneServerRetrieveSettings : public lsOutMessage<Out_OrvaneServerRetrieveSettings> {
  struct Result {
    std::vector<keyValue> settings;
  };
  lsRequestId id;
  Result result;
};
REFLECT_STRUCT(Out_OrvaneServerRetrieveSettings::Result, settings)
REFLECT_STRUCT(Out_OrvaneServerRetrieveSettings, jsonrpc, id, result)

struct Handler_OrvaneServerRetrieveSettings : BaseMessageHandler<In_OrvaneServerRetrieveSettings> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_OrvaneServerRetrieveSettings* request) override {
    const orvaneServerRetrieveSettingsInfo& info = request->params.retrieveSettingsInfo;
    LOG_INFO("Start Running %s", GetMethodType());
    LOG_INFO("RetrieveSettings : with scope %s", info.scope.c_str());

    if (info.scope.empty()) {
      ReplyValidationErrors(kMethodType, request->id, "- Scope was not informed.");
      return;
    }

    Out_OrvaneServerRetrieveSettings out;
    out.id = request->id;
    AnswerTimed(kMethodType, request->id, "[perf] ConnectionManager RetrieveSettings server ", 4401, out,
                [&] { ConnectionManager::instance_->retrieveSettings(info.scope, out.result.settings); });
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_OrvaneServerRetrieveSettings)

}  // namespace
