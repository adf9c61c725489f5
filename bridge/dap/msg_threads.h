// "threads": read with the plain Request reader; answered with the thread list.
#pragma once

#include <vector>

#include "bridge/dap/protocol.h"

namespace vscode_debug {

struct Thread {
  int32_t id = 0;
  std::string name;
};
void to_json(nlohmann::json& j, const Thread& t);

struct ThreadsResponseBody {
  std::vector<Thread> threads;  // always written
};

struct ThreadsResponse : Response {
  ThreadsResponseBody body;
};
void to_json(nlohmann::json& j, const ThreadsResponse& r);

}  // namespace vscode_debug
