#include "bridge/dap/msg_stepping.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bridge/dap/msg_threads.h"

namespace vscode_debug {
namespace {

using nlohmann::json;

template <typename R>
std::string read(const std::string& arguments, int32_t& threadId) {
  try {
    auto r = json::parse(R"({"seq":1,"type":"request","command":"x")" + arguments + "}").get<R>();
    threadId = r.arguments.threadId;
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

TEST(SteppingRequests, ThreadIdIsRequiredAndReadAsAnInteger) {
  struct Case {
    const char* arguments;
    int32_t threadId;
    const char* failure;
  };
  const Case cases[] = {
      {R"(,"arguments":{"threadId":3})", 3, ""},
      {R"(,"arguments":{"threadId":3.9})", 3, ""},
      {R"(,"arguments":{"threadId":true})", 1, ""},
      {R"(,"arguments":{"threadId":"3"})", 0, "[json.exception.type_error.302] type must be number, but is string"},
      {R"(,"arguments":{})", 0, "[json.exception.out_of_range.403] key 'threadId' not found"},
      {"", 0, "[json.exception.out_of_range.403] key 'arguments' not found"},
      {R"(,"arguments":null)", 0, "[json.exception.type_error.304] cannot use at() with null"},
  };
  for (const auto& c : cases) {
    int32_t a = 0, b = 0, d = 0;
    EXPECT_EQ(read<ContinueRequest>(c.arguments, a), c.failure) << c.arguments;
    EXPECT_EQ(read<NextRequest>(c.arguments, b), c.failure) << c.arguments;
    EXPECT_EQ(read<StepInRequest>(c.arguments, d), c.failure) << c.arguments;
    EXPECT_EQ(a, c.threadId);
    EXPECT_EQ(b, c.threadId);
    EXPECT_EQ(d, c.threadId);
  }
}

TEST(SteppingResponses, ContinueHasItsFlagNextAndStepInNoBody) {
  ContinueResponse c;
  c.type = "response";
  EXPECT_EQ(json(c)["body"].dump(), R"({"allThreadsContinued":false})");
  NextResponse n;
  StepInResponse s;
  EXPECT_FALSE(json(n).contains("body"));
  EXPECT_FALSE(json(s).contains("body"));
}

TEST(ThreadsResponse, WritesTheThreadList) {
  ThreadsResponse r;
  EXPECT_EQ(json(r)["body"].dump(), R"({"threads":[]})");
  r.body.threads = {{27, "main"}};
  EXPECT_EQ(json(r)["body"].dump(), R"({"threads":[{"id":27,"name":"main"}]})");
}

}  // namespace
}  // namespace vscode_debug
