#include "bridge/dap/events.h"

#include <nlohmann/json.hpp>

namespace vscode_debug {

using nlohmann::json;

void to_json(json& j, const StoppedEventBody& b) {
  j = json::object();
  j["reason"] = b.reason;
  j["allThreadsStopped"] = b.allThreadsStopped;
  if (!b.description.empty()) j["description"] = b.description;
  if (b.threadId > 0) j["threadId"] = b.threadId;
  if (!b.text.empty()) j["text"] = b.text;
}

void to_json(json& j, const StoppedEvent& e) {
  to_json(j, static_cast<const Event&>(e));
  j["body"] = e.body;
}

void to_json(json& j, const OutputEventBody& b) {
  j = json::object();
  j["output"] = b.output;
  if (!b.category.empty()) j["category"] = b.category;
  if (!b.data.empty()) j["data"] = b.data;
  if (!b.source.name.empty()) j["source"] = b.source;
  if (b.variablesReference != -1) j["variablesReference"] = b.variablesReference;
  if (b.line != -1) j["line"] = b.line;
  if (b.column != -1) j["column"] = b.column;
}

void to_json(json& j, const OutputEvent& e) {
  to_json(j, static_cast<const Event&>(e));
  j["body"] = e.body;
}

}  // namespace vscode_debug
