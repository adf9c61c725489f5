// "source": the text of a source the editor cannot open itself.
#pragma once

#include "bridge/dap/protocol.h"

namespace vscode_debug {

struct SourceArguments {
  Source source;
  int32_t sourceReference = 0;  // required
};
void from_json(const nlohmann::json& j, SourceArguments& a);

struct SourceRequest : Request {
  SourceArguments arguments;  // required
};
void from_json(const nlohmann::json& j, SourceRequest& r);

struct SourceResponseBody {
  std::string content;   // always
  std::string mimeType;  // when not empty
};

struct SourceResponse : Response {
  SourceResponseBody body;
};
void to_json(nlohmann::json& j, const SourceResponse& r);

}  // namespace vscode_debug
