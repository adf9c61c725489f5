// "setBreakpoints": the breakpoints of one source file and the adapter's answer.
// "setExceptionBreakpoints" has no record of its own: it is read as a plain
// Request (its filters are never read) and answered with a plain Response.
#pragma once

#include <vector>

#include "bridge/dap/protocol.h"

namespace vscode_debug {

struct SourceBreakpoint {
  int32_t line = 0;  // required
  int32_t column = -1;
  std::string condition;
  std::string hitCondition;
  std::string logMessage;
};
void from_json(const nlohmann::json& j, SourceBreakpoint& b);

// "breakpoints" and "lines" read as empty lists when absent; present, they
// must be arrays.
struct SetBreakpointsArguments {
  Source source;  // required
  std::vector<SourceBreakpoint> breakpoints;
  std::vector<int32_t> lines;
  bool sourceModified = false;
};
void from_json(const nlohmann::json& j, SetBreakpointsArguments& a);

struct SetBreakpointsRequest : Request {
  SetBreakpointsArguments arguments;  // required
};
void from_json(const nlohmann::json& j, SetBreakpointsRequest& r);

struct Breakpoint {
  bool verified = false;
  int32_t line = 0;
};
void to_json(nlohmann::json& j, const Breakpoint& b);

struct SetBreakpointsResponseBody {
  std::vector<Breakpoint> breakpoints;  // always written
};

struct SetBreakpointsResponse : Response {
  SetBreakpointsResponseBody body;
};
void to_json(nlohmann::json& j, const SetBreakpointsResponse& r);

}  // namespace vscode_debug
