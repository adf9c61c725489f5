#include "bridge/dap/msg_source.h"

#include "bridge/dap/json_read.h"

namespace vscode_debug {

using detail::optional;
using detail::required;
using nlohmann::json;

void from_json(const json& j, SourceArguments& a) {
  required(j, "sourceReference", a.sourceReference);
  optional(j, "source", a.source);
}

void from_json(const json& j, SourceRequest& r) { detail::readRequestWithArguments(j, r); }

void to_json(json& j, const SourceResponse& r) {
  to_json(j, static_cast<const Response&>(r));
  json body = {{"content", r.body.content}};
  if (!r.body.mimeType.empty()) body["mimeType"] = r.body.mimeType;
  j["body"] = std::move(body);
}

}  // namespace vscode_debug
