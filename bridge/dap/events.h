// Events the adapter sends: "initialized", "terminated", "stopped", "output".
#pragma once

#include "bridge/dap/protocol.h"

namespace vscode_debug {

// No body: written exactly as Event ("event", "seq", "type").
struct InitializedEvent : Event {
  InitializedEvent() : Event("initialized") {}
};
struct TerminatedEvent : Event {
  TerminatedEvent() : Event("terminated") {}
};

struct StoppedEventBody {
  std::string reason;            // always
  std::string description;       // when not empty
  int32_t threadId = 0;          // when greater than 0
  std::string text;              // when not empty
  bool allThreadsStopped = false;  // always
};
void to_json(nlohmann::json& j, const StoppedEventBody& b);

struct StoppedEvent : Event {
  StoppedEventBody body;
  StoppedEvent() : Event("stopped") {}
};
void to_json(nlohmann::json& j, const StoppedEvent& e);

struct OutputEventBody {
  std::string category;             // when not empty
  std::string output;               // always
  int32_t variablesReference = -1;  // when not -1
  Source source;                    // when its name is not empty
  int32_t line = -1;                // when not -1
  int32_t column = -1;              // when not -1
  std::string data;                 // when not empty
};
void to_json(nlohmann::json& j, const OutputEventBody& b);

struct OutputEvent : Event {
  OutputEventBody body;
  OutputEvent() : Event("output") {}
};
void to_json(nlohmann::json& j, const OutputEvent& e);

}  // namespace vscode_debug
