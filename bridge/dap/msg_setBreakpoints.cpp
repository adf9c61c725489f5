#include "bridge/dap/msg_setBreakpoints.h"

#include "bridge/dap/json_read.h"

namespace vscode_debug {

using detail::optional;
using detail::required;
using nlohmann::json;

void from_json(const json& j, SourceBreakpoint& b) {
  required(j, "line", b.line);
  optional(j, "column", b.column);
  optional(j, "condition", b.condition);
  optional(j, "hitCondition", b.hitCondition);
  optional(j, "logMessage", b.logMessage);
}

void from_json(const json& j, SetBreakpointsArguments& a) {
  required(j, "source", a.source);
  optional(j, "breakpoints", a.breakpoints);
  optional(j, "lines", a.lines);
  optional(j, "sourceModified", a.sourceModified);
}

void from_json(const json& j, SetBreakpointsRequest& r) { detail::readRequestWithArguments(j, r); }

void to_json(json& j, const Breakpoint& b) {
  j = json::object();
  j["verified"] = b.verified;
  j["line"] = b.line;
}

void to_json(json& j, const SetBreakpointsResponse& r) {
  to_json(j, static_cast<const Response&>(r));
  j["body"] = {{"breakpoints", r.body.breakpoints}};
}

}  // namespace vscode_debug
