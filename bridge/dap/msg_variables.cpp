#include "bridge/dap/msg_variables.h"

#include "bridge/dap/json_read.h"

namespace vscode_debug {

using detail::optional;
using detail::required;
using nlohmann::json;

void from_json(const json& j, VariablesArguments& a) {
  required(j, "variablesReference", a.variablesReference);
  optional(j, "filter", a.filter);
  optional(j, "start", a.start);
  optional(j, "count", a.count);
  optional(j, "format", a.format);
}

void from_json(const json& j, VariablesRequest& r) { detail::readRequestWithArguments(j, r); }

void to_json(json& j, const VariablePresentationHint& h) {
  j = json::object();
  j["kind"] = h.kind;
  j["attributes"] = h.attributes;
  if (!h.visibility.empty()) j["visibility"] = h.visibility;
}

void to_json(json& j, const Variable& v) {
  j = json::object();
  j["name"] = v.name;
  j["value"] = v.value;
  j["type"] = v.type;
  j["variablesReference"] = v.variablesReference;
  if (!v.presentationHint.kind.empty()) j["presentationHint"] = v.presentationHint;
  if (!v.evaluateName.empty()) j["evaluateName"] = v.evaluateName;
  if (v.namedVariables > 0) j["namedVariables"] = v.namedVariables;
  if (v.indexedVariables > 0) j["indexedVariables"] = v.indexedVariables;
}

void to_json(json& j, const VariablesResponse& r) {
  to_json(j, static_cast<const Response&>(r));
  j["body"] = {{"variables", r.body.variables}};
}

}  // namespace vscode_debug
