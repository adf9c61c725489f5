#include "bridge/dap/msg_initialize.h"

#include "bridge/dap/json_read.h"

namespace vscode_debug {

using detail::optional;
using detail::required;
using nlohmann::json;

void from_json(const json& j, InitializeRequestArguments& a) {
  required(j, "adapterID", a.adapterID);
  optional(j, "clientID", a.clientID);
  optional(j, "locale", a.locale);
  optional(j, "linesStartAt1", a.linesStartAt1);
  optional(j, "columnsStartAt1", a.columnsStartAt1);
  optional(j, "pathFormat", a.pathFormat);
  optional(j, "supportsVariableType", a.supportsVariableType);
  optional(j, "supportsVariablePaging", a.supportsVariablePaging);
  optional(j, "supportsRunInTerminalRequest", a.supportsRunInTerminalRequest);
}

void from_json(const json& j, InitializeRequest& r) { detail::readRequestWithArguments(j, r); }

void to_json(json& j, const Capabilities& c) {
  j = json::object();
  j["supportsConfigurationDoneRequest"] = c.supportsConfigurationDoneRequest;
  j["supportsFunctionBreakpoints"] = c.supportsFunctionBreakpoints;
  j["supportsConditionalBreakpoints"] = c.supportsConditionalBreakpoints;
  j["supportsHitConditionalBreakpoints"] = c.supportsHitConditionalBreakpoints;
  j["supportsEvaluateForHovers"] = c.supportsEvaluateForHovers;
  j["supportsStepBack"] = c.supportsStepBack;
  j["supportsSetVariable"] = c.supportsSetVariable;
  j["supportsRestartFrame"] = c.supportsRestartFrame;
  j["supportsGotoTargetsRequest"] = c.supportsGotoTargetsRequest;
  j["supportsStepInTargetsRequest"] = c.supportsStepInTargetsRequest;
  j["supportsCompletionsRequest"] = c.supportsCompletionsRequest;
  j["supportsModulesRequest"] = c.supportsModulesRequest;
  j["supportsRestartRequest"] = c.supportsRestartRequest;
  j["supportsExceptionOptions"] = c.supportsExceptionOptions;
  j["supportsValueFormattingOptions"] = c.supportsValueFormattingOptions;
  j["supportsExceptionInfoRequest"] = c.supportsExceptionInfoRequest;
  j["supportTerminateDebuggee"] = c.supportTerminateDebuggee;
  j["supportsDelayedStackTraceLoading"] = c.supportsDelayedStackTraceLoading;
  j["supportsLoadedSourcesRequest"] = c.supportsLoadedSourcesRequest;
}

void to_json(json& j, const InitializeResponse& r) {
  to_json(j, static_cast<const Response&>(r));
  j["body"] = r.body;
}

}  // namespace vscode_debug
