#include "bridge/dap/handlers.h"

namespace vscode_debug {

namespace {

template <typename H>
std::unique_ptr<Handler> make(ProtocolCallbacks* callbacks) {
  return std::make_unique<H>(callbacks);
}

struct Command {
  const char* name;
  std::unique_ptr<Handler> (*make)(ProtocolCallbacks*);
};

const Command kCommands[] = {
    {"initialize", make<InitializeHandler>},
    {"configurationDone", make<ConfigurationDoneHandler>},
    {"launch", make<LaunchHandler>},
    {"threads", make<ThreadHandler>},
    {"continue", make<ContinueHandler>},
    {"next", make<NextHandler>},
    {"stepIn", make<StepInHandler>},
    {"disconnect", make<DisconnectHandler>},
    {"setBreakpoints", make<SetBreakPointtHandler>},
    {"stackTrace", make<StackTraceHandler>},
    {"scopes", make<ScopeHandler>},
    {"variables", make<VariablesHandler>},
    {"evaluate", make<EvaluateHandler>},
    {"setExceptionBreakpoints", make<SetExceptionBreakpointsHandler>},
    {"source", make<SourceHandler>},
};

}  // namespace

void ProtocolCallbacks::makeErrorResponse(Response& response, int /*errorNumber*/, const std::string& text) {
  response.success = false;
  response.message = text;
}

void registerHandlers(HandlerTable& table, JSONOutput& output, ProtocolCallbacks& callbacks) {
  for (const Command& command : kCommands) table.handlers[command.name] = command.make(&callbacks);
  callbacks.output = &output;
}

}  // namespace vscode_debug
