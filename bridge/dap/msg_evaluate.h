// "evaluate": the value of an expression in a frame, a watch or a hover.
#pragma once

#include "bridge/dap/msg_variables.h"

namespace vscode_debug {

struct EvaluateArguments {
  std::string expression;  // required
  int32_t frameId = -1;
  std::string context;
  ValueFormat format;
};
void from_json(const nlohmann::json& j, EvaluateArguments& a);

struct EvaluateRequest : Request {
  EvaluateArguments arguments;  // required
};
void from_json(const nlohmann::json& j, EvaluateRequest& r);

// Unlike a variable, "type" and "variablesReference" appear only when set.
struct EvaluateResponseBody {
  std::string result;                         // always
  std::string type;                           // when not empty
  VariablePresentationHint presentationHint;  // when its kind is not empty
  int32_t variablesReference = -1;            // when greater than 0, as are the two below
  int32_t namedVariables = -1;
  int32_t indexedVariables = -1;
};
void to_json(nlohmann::json& j, const EvaluateResponseBody& b);

struct EvaluateResponse : Response {
  EvaluateResponseBody body;
};
void to_json(nlohmann::json& j, const EvaluateResponse& r);

}  // namespace vscode_debug
