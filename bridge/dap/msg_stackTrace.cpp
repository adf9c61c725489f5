#include "bridge/dap/msg_stackTrace.h"

#include "bridge/dap/json_read.h"

namespace vscode_debug {

using detail::optional;
using detail::required;
using nlohmann::json;

void from_json(const json& j, ValueFormat& f) { optional(j, "hex", f.hex); }

void from_json(const json& j, StackFrameFormat& f) {
  from_json(j, static_cast<ValueFormat&>(f));
  optional(j, "parameters", f.parameters);
  optional(j, "parameterTypes", f.parameterTypes);
  optional(j, "parameterNames", f.parameterNames);
  optional(j, "parameterValues", f.parameterValues);
  optional(j, "line", f.line);
  optional(j, "module", f.module);
  optional(j, "includeAll", f.includeAll);
}

void from_json(const json& j, StackTraceArguments& a) {
  required(j, "threadId", a.threadId);
  optional(j, "startFrame", a.startFrame);
  optional(j, "levels", a.levels);
  optional(j, "format", a.format);
}

void from_json(const json& j, StackTraceRequest& r) { detail::readRequestWithArguments(j, r); }

void to_json(json& j, const StackFrame& f) {
  j = json::object();
  j["id"] = f.id;
  j["name"] = f.name;
  j["line"] = f.line;
  j["column"] = f.column;
  if (f.endLine != -1) j["endLine"] = f.endLine;
  if (f.endColumn != -1) j["endColumn"] = f.endColumn;
  if (!f.presentationHint.empty()) j["presentationHint"] = f.presentationHint;
  if (!f.source.name.empty()) j["source"] = f.source;
}

void to_json(json& j, const StackTraceResponse& r) {
  to_json(j, static_cast<const Response&>(r));
  json body = {{"stackFrames", r.body.stackFrames}};
  if (r.body.totalFrames > 0) body["totalFrames"] = r.body.totalFrames;
  j["body"] = std::move(body);
}

}  // namespace vscode_debug
