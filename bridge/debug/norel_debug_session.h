// The debug session behind the adapter requests: parses each request, acts,
// and writes its response through the adapter output.
//
// Thread use: every request operation runs on the main thread, inside the
// input loop's dispatch. The session owns the settings of the running launch.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <string>

#include "bridge/dap/handlers.h"
#include "bridge/environment_info.h"

namespace quorin::debug {

// Error number of every failed response.
inline constexpr int kErrorNumber = 3001;

class NorelDebugSession : public vscode_debug::ProtocolCallbacks {
 public:
  NorelDebugSession() = default;

  void onInitialize(std::string request) override;
  void onConfigurationDone(std::string request) override;
  void onContinue(std::string request) override;
  void onNext(std::string request) override;
  void onStepIn(std::string request) override;
  void onScopes(std::string request) override;
  void onThreads(std::string request) override;
  void onLaunch(std::string request) override;
  void onDisconnect(std::string request) override;
  void onSetBreakpoints(std::string request) override;
  void onStackTrace(std::string request) override;
  void onVariables(std::string request) override;
  void onEvaluate(std::string request) override;
  void onSetExceptionBreakpoints(std::string request) override;
  void onSource(std::string request) override;

  // Set by configurationDone; the event loop waits for it before the
  // debugged program may run.
  std::atomic<bool> configurationDone{false};

  const EnvironmentInfo& settings() const { return settings_; }
  const std::string& workspace() const { return workspace_; }

 private:
  void send(const nlohmann::json& message);
  void genericLunch(vscode_debug::Response& response, const std::string& program, bool debug, bool webApp,
                    const std::string& additionalArgs);

  EnvironmentInfo settings_;
  std::string workspace_;  // ISO-8859-15
};

}  // namespace quorin::debug
