// "$orvaneserver/changeSetting": changes one run-time setting.

#include "orvanels/connection_manager.h"
#include "orvanels/log.h"
#include "orvanels/lsp.h"
#include "orvanels/message_handler.h"
#include "orvanels/orvane_server_error.h"

namespace {

MethodType kMethodType = "$orvaneserver/changeSetting";

struct orvaneServerChangeSettingInfo {
  std::string scope;
  std::string key;
  std::string value;
};
REFLECT_STRUCT(orvaneServerChangeSettingInfo, scope, key, value)

struct In_OrvaneServerChangeSetting : public RequestInMessage {
  MethodType GetMethodType() const override { return kMethodType; }
  struct Params {
    orvaneServerChangeSettingInfo changeSettingInfo;
  };
  Params params;
};
REFLECT_STRUCT(In_OrvaneServerChangeSetting::Params, changeSettingInfo)
REFLECT_STRUCT(In_OrvaneServerChangeSetting, id, params)
REGISTER_IN_MESSAGE(In_OrvaneServerChangeSetting)

struct Out_OrvaneServerChangeSetting : public lsOutMessage<Out_OrvaneServerChangeSetting> {
  struct Result {
    keyValue setting;
  };
  lsRequestId id;
  Result result;
};
REFLECT_STRUCT(Out_OrvaneServerChangeSetting::Result, setting)
REFLECT_STRUCT(Out_OrvaneServerChangeSetting, jsonrpc, id, result)

struct Handler_OrvaneServerChangeSetting : BaseMessageHandler<In_OrvaneServerChangeSetting> {
  MethodType GetMethodType() const override { return kMethodType; }

  void Run(In_OrvaneServerChangeSetting* request) override {
    const orvaneServerChangeSettingInfo& info = request->params.changeSettingInfo;
    LOG_INFO("Start Running %s", GetMethodType());
    LOG_INFO("ChangeSetting : with scope %s, key %s, value %s", info.scope.c_str(), info.key.c_str(),
             info.value.c_str());

    std::string problems;
    if (info.scope.empty()) AddValidationError(problems, "- Scope was not informed.");
    if (info.key.empty()) AddValidationError(problems, "- Key was not informed.");
    if (!problems.empty()) {
      ReplyValidationErrors(kMethodType, request->id, problems);
      return;
    }

    Out_OrvaneServerChangeSetting out;
    out.id = request->id;
    AnswerTimed(kMethodType, request->id, "[perf] ConnectionManager ChangeSetting server ", 4400, out, [&] {
      ConnectionManager::instance_->changeSetting(info.scope, info.key, info.value, out.result.setting);
    });
    LOG_INFO("End Running %s", GetMethodType());
  }
};
REGISTER_MESSAGE_HANDLER(Handler_OrvaneServerChangeSetting)

}  // namespace
