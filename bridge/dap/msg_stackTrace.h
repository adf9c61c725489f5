// "stackTrace", and the value-format records that the stackTrace, variables
// and evaluate requests carry.
#pragma once

#include <vector>

#include "bridge/dap/protocol.h"

namespace vscode_debug {

// A "format" that is not an object leaves every flag at false.
struct ValueFormat {
  bool hex = false;
};
void from_json(const nlohmann::json& j, ValueFormat& f);

struct StackFrameFormat : ValueFormat {
  bool parameters = false;
  bool parameterTypes = false;
  bool parameterNames = false;
  bool parameterValues = false;
  bool line = false;
  bool module = false;
  bool includeAll = false;
};
void from_json(const nlohmann::json& j, StackFrameFormat& f);

struct StackTraceArguments {
  int32_t threadId = 0;  // required
  int32_t startFrame = -1;
  int32_t levels = -1;
  StackFrameFormat format;
};
void from_json(const nlohmann::json& j, StackTraceArguments& a);

struct StackTraceRequest : Request {
  StackTraceArguments arguments;  // required
};
void from_json(const nlohmann::json& j, StackTraceRequest& r);

struct StackFrame {
  int32_t id = 0;
  std::string name;
  Source source;  // when its name is not empty
  int32_t line = 0;
  int32_t column = 0;
  int32_t endLine = -1;    // when not -1
  int32_t endColumn = -1;  // when not -1
  std::string presentationHint;  // when not empty
};
void to_json(nlohmann::json& j, const StackFrame& f);

struct StackTraceResponseBody {
  std::vector<StackFrame> stackFrames;  // always written
  int32_t totalFrames = 0;              // when greater than 0
};

struct StackTraceResponse : Response {
  StackTraceResponseBody body;
};
void to_json(nlohmann::json& j, const StackTraceResponse& r);

}  // namespace vscode_debug
