#include "bridge/dap/msg_setBreakpoints.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vscode_debug {
namespace {

using nlohmann::json;

SetBreakpointsRequest read(const std::string& arguments) {
  return json::parse(R"({"seq":5,"type":"request","command":"setBreakpoints","arguments":)" + arguments + "}")
      .get<SetBreakpointsRequest>();
}

std::string failure(const std::string& arguments) {
  try {
    read(arguments);
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

TEST(SetBreakpointsRequest, ReadsBreakpointsInOrderWithDefaults) {
  auto r = read(R"({"source":{"name":"a.gdw","path":"/w/a.gdw"},"breakpoints":[{"line":10},
      {"line":20,"column":5,"condition":"x > 1"},{"line":30,"hitCondition":"3","logMessage":"hi"}],
      "lines":[10,20],"sourceModified":true})");
  EXPECT_EQ(r.arguments.source.path, "/w/a.gdw");
  ASSERT_EQ(r.arguments.breakpoints.size(), 3u);
  const auto& b = r.arguments.breakpoints;
  EXPECT_EQ(b[0].line, 10);
  EXPECT_EQ(b[0].column, -1);
  EXPECT_EQ(b[0].condition, "");
  EXPECT_EQ(b[1].column, 5);
  EXPECT_EQ(b[1].condition, "x > 1");
  EXPECT_EQ(b[2].hitCondition, "3");
  EXPECT_EQ(b[2].logMessage, "hi");
  EXPECT_EQ(r.arguments.lines, (std::vector<int32_t>{10, 20}));
  EXPECT_TRUE(r.arguments.sourceModified);

  auto empty = read(R"({"source":{},"breakpoints":[]})");
  EXPECT_TRUE(empty.arguments.breakpoints.empty());
  EXPECT_TRUE(empty.arguments.lines.empty());  // absent lists read as empty
  EXPECT_FALSE(empty.arguments.sourceModified);
}

TEST(SetBreakpointsRequest, Failures) {
  struct Case {
    const char* arguments;
    const char* failure;
  };
  const Case cases[] = {
      {R"({"breakpoints":[]})", "[json.exception.out_of_range.403] key 'source' not found"},
      {R"({"source":{},"breakpoints":[{"column":1}]})", "[json.exception.out_of_range.403] key 'line' not found"},
      {R"({"source":{},"breakpoints":null})", "[json.exception.type_error.302] type must be array, but is null"},
      {R"({"source":{},"lines":{}})", "[json.exception.type_error.302] type must be array, but is object"},
      {R"({"source":{},"lines":["1"]})", "[json.exception.type_error.302] type must be number, but is string"},
      {R"({"source":{},"breakpoints":[{"line":1,"condition":2}]})",
       "[json.exception.type_error.302] type must be string, but is number"},
      {R"({"source":{},"sourceModified":1})", "[json.exception.type_error.302] type must be boolean, but is number"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure(c.arguments), c.failure) << c.arguments;
}

TEST(SetBreakpointsResponse, WritesVerifiedAndLine) {
  SetBreakpointsResponse r;
  EXPECT_EQ(json(r)["body"].dump(), R"({"breakpoints":[]})");
  r.body.breakpoints = {{true, 10}, {true, 20}};
  EXPECT_EQ(json(r)["body"].dump(), R"({"breakpoints":[{"line":10,"verified":true},{"line":20,"verified":true}]})");
}

}  // namespace
}  // namespace vscode_debug
