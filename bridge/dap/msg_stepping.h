// "continue", "next" and "stepIn": one required threadId each.
#pragma once

#include "bridge/dap/protocol.h"

namespace vscode_debug {

struct ContinueArguments {
  int32_t threadId = 0;
};
struct NextArguments {
  int32_t threadId = 0;
};
struct StepInArguments {
  int32_t threadId = 0;
};
void from_json(const nlohmann::json& j, ContinueArguments& a);
void from_json(const nlohmann::json& j, NextArguments& a);
void from_json(const nlohmann::json& j, StepInArguments& a);

struct ContinueRequest : Request {
  ContinueArguments arguments;
};
struct NextRequest : Request {
  NextArguments arguments;
};
struct StepInRequest : Request {
  StepInArguments arguments;
};
void from_json(const nlohmann::json& j, ContinueRequest& r);
void from_json(const nlohmann::json& j, NextRequest& r);
void from_json(const nlohmann::json& j, StepInRequest& r);

struct ContinueResponseBody {
  bool allThreadsContinued = false;  // always written
};
struct ContinueResponse : Response {
  ContinueResponseBody body;
};
void to_json(nlohmann::json& j, const ContinueResponse& r);

// Without a body: written as the plain Response.
struct NextResponse : Response {};
struct StepInResponse : Response {};

}  // namespace vscode_debug
