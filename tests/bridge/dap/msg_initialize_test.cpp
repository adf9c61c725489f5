#include "bridge/dap/msg_initialize.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vscode_debug {
namespace {

using nlohmann::json;

TEST(InitializeRequest, OnlyAdapterIdIsRequired) {
  auto r = json::parse(R"({"seq":1,"type":"request","command":"initialize","arguments":{"adapterID":"norel"}})")
               .get<InitializeRequest>();
  EXPECT_EQ(r.arguments.adapterID, "norel");
  EXPECT_EQ(r.arguments.clientID, "");
  EXPECT_FALSE(r.arguments.linesStartAt1);
  EXPECT_FALSE(r.arguments.supportsRunInTerminalRequest);

  auto full = json::parse(R"({"seq":1,"type":"request","command":"initialize","arguments":{
      "adapterID":"norel","clientID":"code","locale":"de","linesStartAt1":true,"columnsStartAt1":true,
      "pathFormat":"path","supportsVariableType":true,"supportsVariablePaging":true,
      "supportsRunInTerminalRequest":true}})")
                  .get<InitializeRequest>();
  EXPECT_EQ(full.arguments.clientID, "code");
  EXPECT_EQ(full.arguments.locale, "de");
  EXPECT_EQ(full.arguments.pathFormat, "path");
  EXPECT_TRUE(full.arguments.linesStartAt1 && full.arguments.columnsStartAt1 && full.arguments.supportsVariableType &&
              full.arguments.supportsVariablePaging && full.arguments.supportsRunInTerminalRequest);

  EXPECT_THROW(json::parse(R"({"seq":1,"type":"request","command":"initialize","arguments":{}})").get<InitializeRequest>(),
               json::out_of_range);
  EXPECT_THROW(json::parse(R"({"seq":1,"type":"request","command":"initialize"})").get<InitializeRequest>(),
               json::out_of_range);
  EXPECT_THROW(json::parse(R"({"seq":1,"type":"request","command":"initialize","arguments":{"adapterID":"a",
      "linesStartAt1":1}})").get<InitializeRequest>(), json::type_error);
}

TEST(InitializeResponse, WritesAllNineteenCapabilities) {
  InitializeResponse r;
  r.seq = 1;
  r.type = "response";
  r.request_seq = 1;
  r.command = "initialize";
  r.body.supportsConfigurationDoneRequest = true;
  r.body.supportsLoadedSourcesRequest = true;
  json j = r;
  ASSERT_EQ(j["body"].size(), 19u);
  for (auto& [key, value] : j["body"].items()) {
    ASSERT_TRUE(value.is_boolean()) << key;
    EXPECT_EQ(value.get<bool>(), key == "supportsConfigurationDoneRequest" || key == "supportsLoadedSourcesRequest")
        << key;
  }
  EXPECT_TRUE(j["body"].contains("supportTerminateDebuggee"));
  EXPECT_EQ(j["message"], "");
}

}  // namespace
}  // namespace vscode_debug
