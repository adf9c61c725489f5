#include "bridge/dap/msg_stepping.h"

#include "bridge/dap/json_read.h"

namespace vscode_debug {

using detail::required;
using nlohmann::json;

void from_json(const json& j, ContinueArguments& a) { required(j, "threadId", a.threadId); }
void from_json(const json& j, NextArguments& a) { required(j, "threadId", a.threadId); }
void from_json(const json& j, StepInArguments& a) { required(j, "threadId", a.threadId); }

void from_json(const json& j, ContinueRequest& r) { detail::readRequestWithArguments(j, r); }
void from_json(const json& j, NextRequest& r) { detail::readRequestWithArguments(j, r); }
void from_json(const json& j, StepInRequest& r) { detail::readRequestWithArguments(j, r); }

void to_json(json& j, const ContinueResponse& r) {
  to_json(j, static_cast<const Response&>(r));
  j["body"] = {{"allThreadsContinued", r.body.allThreadsContinued}};
}

}  // namespace vscode_debug
