#include "bridge/dap/msg_stackTrace.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vscode_debug {
namespace {

using nlohmann::json;

StackTraceArguments read(const std::string& arguments) {
  return json::parse(R"({"seq":1,"type":"request","command":"stackTrace","arguments":)" + arguments + "}")
      .get<StackTraceRequest>()
      .arguments;
}

TEST(StackTraceRequest, ReadsArgumentsWithDefaults) {
  auto a = read(R"({"threadId":1,"startFrame":0,"levels":1})");
  EXPECT_EQ(a.threadId, 1);
  EXPECT_EQ(a.startFrame, 0);
  EXPECT_EQ(a.levels, 1);
  EXPECT_FALSE(a.format.hex || a.format.module);

  auto d = read(R"({"threadId":1})");
  EXPECT_EQ(d.startFrame, -1);
  EXPECT_EQ(d.levels, -1);

  auto f = read(R"({"threadId":1,"format":{"hex":true,"module":true}})");
  EXPECT_TRUE(f.format.hex);
  EXPECT_TRUE(f.format.module);
  EXPECT_FALSE(f.format.parameters || f.format.parameterTypes || f.format.parameterNames ||
               f.format.parameterValues || f.format.line || f.format.includeAll);

  auto n = read(R"({"threadId":1,"format":7})");
  EXPECT_FALSE(n.format.hex);

  EXPECT_THROW(read(R"({"startFrame":0})"), json::out_of_range);
  EXPECT_THROW(read(R"({"threadId":1,"levels":"2"})"), json::type_error);
  EXPECT_THROW(read(R"({"threadId":1,"format":{"line":1}})"), json::type_error);
}

TEST(StackTraceResponse, FramesWriteOptionalMembersOnlyWhenSet) {
  StackFrame f;
  f.id = 1000;
  f.name = "MAIN";
  f.line = 12;
  f.column = 1;
  EXPECT_EQ(json(f).dump(), R"({"column":1,"id":1000,"line":12,"name":"MAIN"})");

  f.endLine = 0;
  f.source.path = "/w/a.gdw";  // no name: no source
  EXPECT_EQ(json(f).dump(), R"({"column":1,"endLine":0,"id":1000,"line":12,"name":"MAIN"})");

  f.source.name = "a.gdw";
  f.endColumn = 3;
  f.presentationHint = "subtle";
  EXPECT_EQ(json(f).dump(),
            R"({"column":1,"endColumn":3,"endLine":0,"id":1000,"line":12,"name":"MAIN","presentationHint":"subtle","source":{"name":"a.gdw","path":"/w/a.gdw"}})");

  StackTraceResponse r;
  EXPECT_EQ(json(r)["body"].dump(), R"({"stackFrames":[]})");
  r.body.totalFrames = 2;
  EXPECT_EQ(json(r)["body"].dump(), R"({"stackFrames":[],"totalFrames":2})");
}

}  // namespace
}  // namespace vscode_debug
