// "launch" and "configurationDone" requests. The launch arguments carry more
// members than noDebug; the debug session reads those from the JSON itself.
#pragma once

#include "bridge/dap/protocol.h"

namespace vscode_debug {

struct LaunchRequestArguments {
  bool noDebug = false;
};
void from_json(const nlohmann::json& j, LaunchRequestArguments& a);

struct LaunchRequest : Request {
  LaunchRequestArguments arguments;  // required
};
void from_json(const nlohmann::json& j, LaunchRequest& r);

struct ConfigurationDoneArguments {};

// "arguments" is optional and may be of any kind; nothing is read from it.
struct ConfigurationDoneRequest : Request {
  ConfigurationDoneArguments arguments;
};
void from_json(const nlohmann::json& j, ConfigurationDoneRequest& r);

}  // namespace vscode_debug
