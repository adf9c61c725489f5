#include "bridge/dap/msg_launch.h"

#include "bridge/dap/json_read.h"

namespace vscode_debug {

using detail::optional;
using detail::required;
using nlohmann::json;

void from_json(const json& j, LaunchRequestArguments& a) { optional(j, "noDebug", a.noDebug); }

void from_json(const json& j, LaunchRequest& r) { detail::readRequestWithArguments(j, r); }

void from_json(const json& j, ConfigurationDoneRequest& r) { from_json(j, static_cast<Request&>(r)); }

}  // namespace vscode_debug
