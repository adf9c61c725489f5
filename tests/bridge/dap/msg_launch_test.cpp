#include "bridge/dap/msg_launch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vscode_debug {
namespace {

using nlohmann::json;

TEST(LaunchRequest, NoDebugOptionalArgumentsRequired) {
  const char* head = R"({"seq":2,"type":"request","command":"launch")";
  EXPECT_FALSE(json::parse(std::string(head) + R"(,"arguments":{"programRun":"X"}})").get<LaunchRequest>().arguments.noDebug);
  EXPECT_TRUE(json::parse(std::string(head) + R"(,"arguments":{"noDebug":true}})").get<LaunchRequest>().arguments.noDebug);
  EXPECT_FALSE(json::parse(std::string(head) + R"(,"arguments":"text"})").get<LaunchRequest>().arguments.noDebug);
  EXPECT_THROW(json::parse(std::string(head) + "}").get<LaunchRequest>(), json::out_of_range);
  EXPECT_THROW(json::parse(std::string(head) + R"(,"arguments":{"noDebug":1}})").get<LaunchRequest>(), json::type_error);
}

TEST(ConfigurationDoneRequest, ArgumentsAreOptionalAndOfAnyKind) {
  for (const char* arguments : {"", R"(,"arguments":{})", R"(,"arguments":null)", R"(,"arguments":[1])"}) {
    auto r = json::parse(std::string(R"({"seq":3,"type":"request","command":"configurationDone")") + arguments + "}")
                 .get<ConfigurationDoneRequest>();
    EXPECT_EQ(r.seq, 3) << arguments;
    EXPECT_EQ(r.command, "configurationDone");
  }
}

}  // namespace
}  // namespace vscode_debug
