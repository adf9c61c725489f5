// "scopes": the variable groups of one stack frame.
#pragma once

#include <vector>

#include "bridge/dap/protocol.h"

namespace vscode_debug {

struct ScopesArguments {
  int32_t frameId = 0;  // required
};
void from_json(const nlohmann::json& j, ScopesArguments& a);

struct ScopesRequest : Request {
  ScopesArguments arguments;  // required
};
void from_json(const nlohmann::json& j, ScopesRequest& r);

struct Scope {
  std::string name;
  int32_t variablesReference = 0;
  int32_t namedVariables = -1;    // when greater than 0
  int32_t indexedVariables = -1;  // when greater than 0
  bool expensive = false;
  Source source;       // when its name is not empty
  int32_t line = -1;   // when not -1, as are the three below
  int32_t column = -1;
  int32_t endLine = -1;
  int32_t endColumn = -1;
};
void to_json(nlohmann::json& j, const Scope& s);

struct ScopesResponseBody {
  std::vector<Scope> scopes;  // always written
};

struct ScopesResponse : Response {
  ScopesResponseBody body;
};
void to_json(nlohmann::json& j, const ScopesResponse& r);

}  // namespace vscode_debug
