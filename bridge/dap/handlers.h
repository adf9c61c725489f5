// The fifteen adapter commands, the handlers that forward them, and the
// callbacks interface that the debug session implements.
//
// Thread use: handlers and request operations run on the main thread, inside
// the input loop's dispatch; nextSeq is also called from the session's worker
// threads and is atomic; stopRequested is written and read on the main thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>

#include "bridge/dap/protocol.h"

namespace vscode_debug {

class JSONOutput;

class ProtocolCallbacks {
 public:
  virtual ~ProtocolCallbacks() = default;

  // Each takes the request's JSON text as received, parses it into its record
  // and writes its own response (or none, where the protocol says so) through
  // output. A failure they raise reaches the input loop.
  virtual void onInitialize(std::string request) = 0;
  virtual void onConfigurationDone(std::string request) = 0;
  virtual void onContinue(std::string request) = 0;
  virtual void onNext(std::string request) = 0;
  virtual void onStepIn(std::string request) = 0;
  virtual void onScopes(std::string request) = 0;
  virtual void onThreads(std::string request) = 0;
  virtual void onLaunch(std::string request) = 0;
  virtual void onDisconnect(std::string request) = 0;  // sets stopRequested
  virtual void onSetBreakpoints(std::string request) = 0;
  virtual void onStackTrace(std::string request) = 0;
  virtual void onVariables(std::string request) = 0;
  virtual void onEvaluate(std::string request) = 0;
  virtual void onSetExceptionBreakpoints(std::string request) = 0;
  virtual void onSource(std::string request) = 0;

  // The next outgoing sequence number; the first call returns 2.
  int32_t nextSeq() { return ++seq; }
  // Marks the response failed with the text as its message; nothing else
  // changes and the error number is not sent.
  static void makeErrorResponse(Response& response, int errorNumber, const std::string& text);

  bool stopRequested = false;       // the input loop ends after the dispatch that set it
  std::atomic<int32_t> seq{1};      // last sequence number handed out
  JSONOutput* output = nullptr;     // set by registerHandlers; not owned
};

class Handler {
 public:
  virtual ~Handler() = default;
  virtual void handle(std::string request) {}
};

// One handler class per command: hands the request text, untouched, to one
// operation of the bound callbacks object (not owned).
template <void (ProtocolCallbacks::*Operation)(std::string)>
class ForwardingHandler : public Handler {
 public:
  explicit ForwardingHandler(ProtocolCallbacks* callbacks) : callbacks_(callbacks) {}
  void handle(std::string request) override { (callbacks_->*Operation)(std::move(request)); }

 private:
  ProtocolCallbacks* callbacks_;
};

using InitializeHandler = ForwardingHandler<&ProtocolCallbacks::onInitialize>;
using ConfigurationDoneHandler = ForwardingHandler<&ProtocolCallbacks::onConfigurationDone>;
using LaunchHandler = ForwardingHandler<&ProtocolCallbacks::onLaunch>;
using ThreadHandler = ForwardingHandler<&ProtocolCallbacks::onThreads>;
using ContinueHandler = ForwardingHandler<&ProtocolCallbacks::onContinue>;
using NextHandler = ForwardingHandler<&ProtocolCallbacks::onNext>;
using StepInHandler = ForwardingHandler<&ProtocolCallbacks::onStepIn>;
using DisconnectHandler = ForwardingHandler<&ProtocolCallbacks::onDisconnect>;
using SetBreakPointtHandler = ForwardingHandler<&ProtocolCallbacks::onSetBreakpoints>;
using StackTraceHandler = ForwardingHandler<&ProtocolCallbacks::onStackTrace>;
using ScopeHandler = ForwardingHandler<&ProtocolCallbacks::onScopes>;
using VariablesHandler = ForwardingHandler<&ProtocolCallbacks::onVariables>;
using EvaluateHandler = ForwardingHandler<&ProtocolCallbacks::onEvaluate>;
using SetExceptionBreakpointsHandler = ForwardingHandler<&ProtocolCallbacks::onSetExceptionBreakpoints>;
using SourceHandler = ForwardingHandler<&ProtocolCallbacks::onSource>;

// Command text (matched exactly) to the handler it owns. The default handler
// is owned too but never looked up: unknown commands are ignored.
struct HandlerTable {
  std::unordered_map<std::string, std::unique_ptr<Handler>> handlers;
  std::unique_ptr<Handler> defaultHandler = std::make_unique<Handler>();
};

// Stores the fifteen handlers bound to callbacks (replacing any stored before)
// and gives callbacks the output.
void registerHandlers(HandlerTable& table, JSONOutput& output, ProtocolCallbacks& callbacks);

}  // namespace vscode_debug
