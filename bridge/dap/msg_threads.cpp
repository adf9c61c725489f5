#include "bridge/dap/msg_threads.h"

#include <nlohmann/json.hpp>

namespace vscode_debug {

using nlohmann::json;

void to_json(json& j, const Thread& t) {
  j = json::object();
  j["id"] = t.id;
  j["name"] = t.name;
}

void to_json(json& j, const ThreadsResponse& r) {
  to_json(j, static_cast<const Response&>(r));
  j["body"] = {{"threads", r.body.threads}};
}

}  // namespace vscode_debug
