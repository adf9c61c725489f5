#include "bridge/dap/msg_evaluate.h"

#include "bridge/dap/json_read.h"

namespace vscode_debug {

using detail::optional;
using detail::required;
using nlohmann::json;

void from_json(const json& j, EvaluateArguments& a) {
  required(j, "expression", a.expression);
  optional(j, "frameId", a.frameId);
  optional(j, "context", a.context);
  optional(j, "format", a.format);
}

void from_json(const json& j, EvaluateRequest& r) { detail::readRequestWithArguments(j, r); }

void to_json(json& j, const EvaluateResponseBody& b) {
  j = json::object();
  j["result"] = b.result;
  if (!b.type.empty()) j["type"] = b.type;
  if (!b.presentationHint.kind.empty()) j["presentationHint"] = b.presentationHint;
  if (b.variablesReference > 0) j["variablesReference"] = b.variablesReference;
  if (b.namedVariables > 0) j["namedVariables"] = b.namedVariables;
  if (b.indexedVariables > 0) j["indexedVariables"] = b.indexedVariables;
}

void to_json(json& j, const EvaluateResponse& r) {
  to_json(j, static_cast<const Response&>(r));
  j["body"] = r.body;
}

}  // namespace vscode_debug
