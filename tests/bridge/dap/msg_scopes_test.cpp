#include "bridge/dap/msg_scopes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vscode_debug {
namespace {

using nlohmann::json;

TEST(ScopesRequest, FrameIdIsRequired) {
  auto r = json::parse(R"({"seq":1,"type":"request","command":"scopes","arguments":{"frameId":1001}})").get<ScopesRequest>();
  EXPECT_EQ(r.arguments.frameId, 1001);
  EXPECT_THROW(json::parse(R"({"seq":1,"type":"request","command":"scopes","arguments":{}})").get<ScopesRequest>(),
               json::out_of_range);
}

TEST(Scope, OptionalMembersOnlyWhenSet) {
  Scope s;
  s.name = "Local";
  s.variablesReference = 1000;
  EXPECT_EQ(json(s).dump(), R"({"expensive":false,"name":"Local","variablesReference":1000})");

  s.line = 0;
  s.namedVariables = 0;
  s.indexedVariables = 2;
  EXPECT_EQ(json(s).dump(), R"({"expensive":false,"indexedVariables":2,"line":0,"name":"Local","variablesReference":1000})");

  ScopesResponse r;
  r.body.scopes = {s};
  EXPECT_EQ(json(r)["body"]["scopes"].size(), 1u);
}

}  // namespace
}  // namespace vscode_debug
