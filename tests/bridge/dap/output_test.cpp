#include "bridge/dap/output.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <thread>

namespace vscode_debug {
namespace {

struct Streams {
  std::ostringstream out, err;
  JSONOutput output{out, err};
};

TEST(JSONOutput, FramesByteExact) {
  struct Case {
    std::string json;
    std::string expected;
  };
  const Case cases[] = {
      {"{}", "Content-Length: 2\r\n\r\n{}"},
      {"", "Content-Length: 0\r\n\r\n"},
      {"\"\xC3\xA9\"", "Content-Length: 4\r\n\r\n\"\xC3\xA9\""},  // bytes, not characters
  };
  for (const auto& c : cases) {
    Streams s;
    s.output.writeFramed(c.json);
    EXPECT_EQ(s.out.str(), c.expected);
    EXPECT_EQ(s.err.str(), "");
  }
}

TEST(JSONOutput, LogWritesTextUnchangedToErrorStream) {
  Streams s;
  s.output.log("JSON dispatch failed!\n");
  s.output.log("no line feed");
  EXPECT_EQ(s.err.str(), "JSON dispatch failed!\nno line feed");
  EXPECT_EQ(s.out.str(), "");
}

// Frames written from two threads at once come out whole, one after another.
TEST(JSONOutput, FramesFromTwoThreadsNeverInterleave) {
  Streams s;
  const std::string a(5000, 'a'), b(7000, 'b');
  const int perThread = 300;
  auto writer = [&](const std::string& body) {
    for (int i = 0; i < perThread; ++i) s.output.writeFramed(body);
  };
  std::thread t1(writer, a), t2(writer, b);
  t1.join();
  t2.join();

  const std::string text = s.out.str();
  size_t pos = 0;
  int countA = 0, countB = 0;
  while (pos < text.size()) {
    ASSERT_EQ(text.compare(pos, 16, "Content-Length: "), 0) << "at " << pos;
    size_t headerEnd = text.find("\r\n\r\n", pos);
    ASSERT_NE(headerEnd, std::string::npos);
    size_t length = std::stoul(text.substr(pos + 16, headerEnd - pos - 16));
    std::string body = text.substr(headerEnd + 4, length);
    if (body == a) ++countA;
    else if (body == b) ++countB;
    else FAIL() << "mixed body at " << pos;
    pos = headerEnd + 4 + length;
  }
  EXPECT_EQ(countA, perThread);
  EXPECT_EQ(countB, perThread);
}

TEST(Serialize, CompactSortedUtf8AndInvalidBytesReplaced) {
  nlohmann::json value = {{"type", "event"}, {"seq", 2}, {"body", {{"z", 1}, {"a", "\xC3\xA9"}}}};
  EXPECT_EQ(serialize(value), "{\"body\":{\"a\":\"\xC3\xA9\",\"z\":1},\"seq\":2,\"type\":\"event\"}");

  nlohmann::json broken = {{"output", std::string("ab\xFF\xC3")}};
  EXPECT_EQ(serialize(broken), "{\"output\":\"ab\xEF\xBF\xBD\xEF\xBF\xBD\"}");
}

}  // namespace
}  // namespace vscode_debug
