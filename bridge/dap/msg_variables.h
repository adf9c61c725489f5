// "variables": the variables behind a scope's or a variable's reference.
#pragma once

#include <vector>

#include "bridge/dap/msg_stackTrace.h"

namespace vscode_debug {

struct VariablesArguments {
  int32_t variablesReference = 0;  // required
  std::string filter;
  int32_t start = -1;
  int32_t count = -1;
  ValueFormat format;
};
void from_json(const nlohmann::json& j, VariablesArguments& a);

struct VariablesRequest : Request {
  VariablesArguments arguments;  // required
};
void from_json(const nlohmann::json& j, VariablesRequest& r);

struct VariablePresentationHint {
  std::string kind;                     // always
  std::vector<std::string> attributes;  // always, as an array of strings
  std::string visibility;               // when not empty
};
void to_json(nlohmann::json& j, const VariablePresentationHint& h);

// Unlike an evaluation result, a variable always carries "type" and
// "variablesReference".
struct Variable {
  std::string name;
  std::string value;
  std::string type;
  VariablePresentationHint presentationHint;  // when its kind is not empty
  std::string evaluateName;                   // when not empty
  int32_t variablesReference = 0;
  int32_t namedVariables = -1;    // when greater than 0
  int32_t indexedVariables = -1;  // when greater than 0
};
void to_json(nlohmann::json& j, const Variable& v);

struct VariablesResponseBody {
  std::vector<Variable> variables;  // always written
};

struct VariablesResponse : Response {
  VariablesResponseBody body;
};
void to_json(nlohmann::json& j, const VariablesResponse& r);

}  // namespace vscode_debug
