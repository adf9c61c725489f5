// "initialize": the client's arguments and the adapter's capabilities.
#pragma once

#include "bridge/dap/protocol.h"

namespace vscode_debug {

struct InitializeRequestArguments {
  std::string clientID;
  std::string adapterID;  // required
  std::string locale;
  bool linesStartAt1 = false;
  bool columnsStartAt1 = false;
  std::string pathFormat;
  bool supportsVariableType = false;
  bool supportsVariablePaging = false;
  bool supportsRunInTerminalRequest = false;
};
void from_json(const nlohmann::json& j, InitializeRequestArguments& a);

struct InitializeRequest : Request {
  InitializeRequestArguments arguments;  // required
};
void from_json(const nlohmann::json& j, InitializeRequest& r);

// Every flag is always written, the false ones included.
struct Capabilities {
  bool supportsConfigurationDoneRequest = false;
  bool supportsFunctionBreakpoints = false;
  bool supportsConditionalBreakpoints = false;
  bool supportsHitConditionalBreakpoints = false;
  bool supportsEvaluateForHovers = false;
  bool supportsStepBack = false;
  bool supportsSetVariable = false;
  bool supportsRestartFrame = false;
  bool supportsGotoTargetsRequest = false;
  bool supportsStepInTargetsRequest = false;
  bool supportsCompletionsRequest = false;
  bool supportsModulesRequest = false;
  bool supportsRestartRequest = false;
  bool supportsExceptionOptions = false;
  bool supportsValueFormattingOptions = false;
  bool supportsExceptionInfoRequest = false;
  bool supportTerminateDebuggee = false;
  bool supportsDelayedStackTraceLoading = false;
  bool supportsLoadedSourcesRequest = false;
};
void to_json(nlohmann::json& j, const Capabilities& c);

struct InitializeResponse : Response {
  Capabilities body;
};
void to_json(nlohmann::json& j, const InitializeResponse& r);

}  // namespace vscode_debug
