// The launch request: argument checks, then the start of the debugged program.
#include <boost/locale/encoding.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <system_error>

#include "bridge/bridge_log.h"
#include "bridge/dap/msg_launch.h"
#include "bridge/dap/output.h"
#include "bridge/debug/norel_debug_session.h"

namespace quorin::debug {

namespace dap = vscode_debug;
using nlohmann::json;

namespace {

bool fileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);  // an error counts as missing
}

}  // namespace

// Checks run in order and go on after a failure (the last failure's text is
// answered), except a missing "enviromentInfo", which ends the launch at once.
// Arguments of the wrong JSON type and a request without "arguments" fail the
// launch with the reader's message. The response comes after everything the
// start of the program writes.
void NorelDebugSession::onLaunch(std::string text) {
  logFileInfo("onLaunch init");
  json message = json::parse(text);
  dap::Response response;
  response.answer(message.get<dap::Request>());

  try {
    auto launch = message.get<dap::LaunchRequest>();
    const json& arguments = message.at("arguments");
    auto argument = [&](const char* key) -> const json* {
      if (!arguments.is_object()) return nullptr;
      auto it = arguments.find(key);
      return it == arguments.end() ? nullptr : &*it;
    };

    const json* settingsText = argument("enviromentInfo");
    if (!settingsText) {
      makeErrorResponse(response, kErrorNumber, "Property 'enviromentInfo' is missing or empty.");
      send(response);
      return;
    }
    std::string settingsJson = settingsText->get<std::string>();

    std::string failure, program;
    if (const json* programRun = argument("programRun")) {
      program = programRun->get<std::string>();
    } else {
      failure = "Property 'program' is missing or empty.";
    }
    bool webApp = false;
    if (const json* value = argument("webapp")) webApp = value->get<bool>();

    settings_ = EnvironmentInfo(settingsJson);
    if (webApp) {
      if (settings_.webappPort.empty())
        failure = "To use a webapp launcher, configure the service port(webappPort in settings.json)";
    } else {
      if (!fileExists(settings_.vellocPath)) failure = "Property 'vellocPath' is missing or empty.";
      if (settings_.vellocPath.empty() || settings_.vellocPath.back() != '/') settings_.vellocPath += '/';
      std::string executable = settings_.vellocPath + "velloc";
      if (!fileExists(executable)) failure = "Program " + executable + " does not exist.";
    }

    if (const json* value = argument("stopOnEntry")) value->get<bool>();  // read, and has no effect
    bool debug = !launch.arguments.noDebug;
    if (const json* value = argument("workspace"))
      workspace_ = boost::locale::conv::from_utf<char>(value->get<std::string>(), "ISO-8859-15",
                                                       boost::locale::conv::skip);
    std::string additionalArgs;
    if (const json* value = argument("additionalVellocArgs")) additionalArgs = value->get<std::string>();

    if (failure.empty()) {
      genericLunch(response, program, debug, webApp, additionalArgs);
    } else {
      makeErrorResponse(response, kErrorNumber, failure);
    }
  } catch (const json::exception& e) {
    makeErrorResponse(response, kErrorNumber, std::string("Invalid launch request: ") + e.what());
  }
  send(response);
}

void NorelDebugSession::genericLunch(dap::Response& response, const std::string&, bool, bool, const std::string&) {
  // Placeholder: starting the thin client or the web app, with the debug connection when debugging, replaces this.
  makeErrorResponse(response, kErrorNumber, "Launching the program is not available yet.");
}

}  // namespace quorin::debug
