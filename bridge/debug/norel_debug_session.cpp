#include "bridge/debug/norel_debug_session.h"

#include <nlohmann/json.hpp>

#include "bridge/dap/msg_evaluate.h"
#include "bridge/dap/msg_initialize.h"
#include "bridge/dap/msg_launch.h"
#include "bridge/dap/msg_scopes.h"
#include "bridge/dap/msg_setBreakpoints.h"
#include "bridge/dap/msg_source.h"
#include "bridge/dap/msg_stackTrace.h"
#include "bridge/dap/msg_stepping.h"
#include "bridge/dap/msg_threads.h"
#include "bridge/dap/msg_variables.h"
#include "bridge/dap/output.h"

namespace quorin::debug {

namespace dap = vscode_debug;
using nlohmann::json;
using vscode_debug::ProtocolCallbacks;

namespace {

// The reference the event loop gives to frames whose source has no local file.
constexpr int32_t kSourceNotFoundReference = 666;

template <typename R>
R readRequest(const std::string& text) {
  return json::parse(text).get<R>();
}

template <typename R>
R answer(const dap::Request& request) {
  R response;
  response.answer(request);
  return response;
}

// The failed answer of a request that needs a debug connection. Where the
// working answer is renumbered, `renumber` hands out its seq, taken only
// once the request has been read.
template <typename R>
R notAvailable(const dap::Request& request, ProtocolCallbacks* renumber = nullptr) {
  auto response = answer<R>(request);
  if (renumber) response.seq = renumber->nextSeq();
  ProtocolCallbacks::makeErrorResponse(
      response, kErrorNumber, "Request '" + request.command + "' is not available yet: there is no debug connection.");
  return response;
}

template <typename R, typename Q>
R notAvailable(const std::string& text, ProtocolCallbacks* renumber = nullptr) {
  return notAvailable<R>(readRequest<Q>(text), renumber);
}

}  // namespace

void NorelDebugSession::send(const json& message) { output->writeFramed(dap::serialize(message)); }

void NorelDebugSession::onInitialize(std::string request) {
  auto response = answer<dap::InitializeResponse>(readRequest<dap::InitializeRequest>(request));
  response.body.supportsConfigurationDoneRequest = true;
  response.body.supportsConditionalBreakpoints = true;
  response.body.supportsEvaluateForHovers = true;
  response.body.supportsDelayedStackTraceLoading = true;
  send(response);
}

void NorelDebugSession::onConfigurationDone(std::string request) {
  auto response = answer<dap::Response>(readRequest<dap::ConfigurationDoneRequest>(request));
  configurationDone = true;
  send(response);
}

void NorelDebugSession::onSetExceptionBreakpoints(std::string request) {
  auto response = answer<dap::Response>(readRequest<dap::Request>(request));
  response.seq = nextSeq();
  send(response);
}

void NorelDebugSession::onSource(std::string request) {
  auto source = readRequest<dap::SourceRequest>(request);
  if (source.arguments.sourceReference != kSourceNotFoundReference) return;  // no response
  auto response = answer<dap::SourceResponse>(source);
  response.seq = nextSeq();
  response.body.content = "Source not found";
  send(response);
}

void NorelDebugSession::onDisconnect(std::string) {
  // Placeholder: ending a running thin client comes with the launch of the debugged program.
  stopRequested = true;
}

void NorelDebugSession::onThreads(std::string request) {
  // Placeholder: the thread list comes from the debug event loop.
  send(notAvailable<dap::ThreadsResponse, dap::Request>(request, this));
}

void NorelDebugSession::onContinue(std::string request) {
  // Placeholder: the action goes to the debug event loop.
  send(notAvailable<dap::ContinueResponse, dap::ContinueRequest>(request));
}

void NorelDebugSession::onNext(std::string request) {
  // Placeholder: the action goes to the debug event loop.
  send(notAvailable<dap::NextResponse, dap::NextRequest>(request));
}

void NorelDebugSession::onStepIn(std::string request) {
  // Placeholder: the action goes to the debug event loop.
  send(notAvailable<dap::StepInResponse, dap::StepInRequest>(request));
}

void NorelDebugSession::onSetBreakpoints(std::string request) {
  // Placeholder: breakpoints are registered with the debug event loop.
  send(notAvailable<dap::SetBreakpointsResponse, dap::SetBreakpointsRequest>(request, this));
}

void NorelDebugSession::onStackTrace(std::string request) {
  // Placeholder: the frames come from the debug event loop's last stop.
  send(notAvailable<dap::StackTraceResponse, dap::StackTraceRequest>(request));
}

void NorelDebugSession::onScopes(std::string request) {
  // Placeholder: the scopes are queried from the server through the debug event loop.
  send(notAvailable<dap::ScopesResponse, dap::ScopesRequest>(request));
}

void NorelDebugSession::onVariables(std::string request) {
  // Placeholder: the variables come from the containers the debug event loop fills.
  auto variables = readRequest<dap::VariablesRequest>(request);
  if (variables.arguments.variablesReference == -1) return;  // no response
  send(notAvailable<dap::VariablesResponse>(variables));
}

void NorelDebugSession::onEvaluate(std::string request) {
  // Placeholder: expressions are evaluated on the server through the debug event loop.
  send(notAvailable<dap::EvaluateResponse, dap::EvaluateRequest>(request, this));
}

}  // namespace quorin::debug
