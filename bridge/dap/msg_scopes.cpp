#include "bridge/dap/msg_scopes.h"

#include "bridge/dap/json_read.h"

namespace vscode_debug {

using detail::required;
using nlohmann::json;

void from_json(const json& j, ScopesArguments& a) { required(j, "frameId", a.frameId); }

void from_json(const json& j, ScopesRequest& r) { detail::readRequestWithArguments(j, r); }

void to_json(json& j, const Scope& s) {
  j = json::object();
  j["name"] = s.name;
  j["expensive"] = s.expensive;
  j["variablesReference"] = s.variablesReference;
  if (s.namedVariables > 0) j["namedVariables"] = s.namedVariables;
  if (s.indexedVariables > 0) j["indexedVariables"] = s.indexedVariables;
  if (!s.source.name.empty()) j["source"] = s.source;
  if (s.line != -1) j["line"] = s.line;
  if (s.column != -1) j["column"] = s.column;
  if (s.endLine != -1) j["endLine"] = s.endLine;
  if (s.endColumn != -1) j["endColumn"] = s.endColumn;
}

void to_json(json& j, const ScopesResponse& r) {
  to_json(j, static_cast<const Response&>(r));
  j["body"] = {{"scopes", r.body.scopes}};
}

}  // namespace vscode_debug
