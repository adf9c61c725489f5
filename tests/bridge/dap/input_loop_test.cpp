#include "bridge/dap/input_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "bridge/dap/handlers.h"
#include "bridge/dap/output.h"

namespace vscode_debug {
namespace {

struct Recorder {
  std::vector<std::string> bodies;  // "<command>|<body>"
  bool stop = false;
};

class RecordingHandler : public Handler {
 public:
  RecordingHandler(Recorder& recorder, std::string command, bool stops = false, bool throws = false)
      : recorder_(recorder), command_(std::move(command)), stops_(stops), throws_(throws) {}
  void handle(std::string request) override {
    recorder_.bodies.push_back(command_ + "|" + request);
    if (throws_) throw std::runtime_error("handler failed");
    if (stops_) recorder_.stop = true;
  }

 private:
  Recorder& recorder_;
  std::string command_;
  bool stops_, throws_;
};

class LogCapture : public Logger {
 public:
  void log(const std::string& text) override { text_ += text; }
  std::string text_;
};

struct Loop {
  Recorder recorder;
  HandlerTable table;
  LogCapture log;
  Loop() {
    table.handlers["a"] = std::make_unique<RecordingHandler>(recorder, "a");
    table.handlers["b"] = std::make_unique<RecordingHandler>(recorder, "b");
    table.handlers["disconnect"] = std::make_unique<RecordingHandler>(recorder, "disconnect", true);
    table.handlers["boom"] = std::make_unique<RecordingHandler>(recorder, "boom", false, true);
  }
  void run(std::istream& in) { inputLoop(in, log, table, recorder.stop); }
  void run(const std::string& input) {
    std::istringstream in(input);
    run(in);
  }
};

std::string frame(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

const std::string kA = R"({"command":"a","seq":1})";
const std::string kB = R"({"command":"b","seq":2})";

TEST(InputLoop, HeaderRules) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> dispatched;
  };
  const Case cases[] = {
      {"two frames back to back", frame(kA) + frame(kB), {"a|" + kA, "b|" + kB}},
      {"line feeds only", "Content-Length: 23\n\n" + kA, {"a|" + kA}},
      {"unknown headers skipped", "X-Other: 1\r\nContent-Length: 23\r\nContent-Type: json\r\n\r\n" + kA, {"a|" + kA}},
      {"length 0 then a message", "Content-Length: 0\r\n\r\n" + frame(kB), {"b|" + kB}},
      {"blank lines between messages", "\r\n\n" + frame(kA) + "\r\n\r\n" + frame(kB), {"a|" + kA, "b|" + kB}},
      {"plus sign, spaces, carriage return", "Content-Length:   +23   \r\n\r\n" + kA, {"a|" + kA}},
      {"last length header counts", "Content-Length: 5\r\nContent-Length: 23\r\n\r\n" + kA, {"a|" + kA}},
      {"whitespace-only line ends the block", "Content-Length: 23\r\n \t\r\n" + kA, {"a|" + kA}},
      // Misspelt headers give no length: the body is then read as header lines.
      {"lower-case header", "content-length: 23\r\n\r\n" + kA + "\n\n" + frame(kB), {"b|" + kB}},
      {"no space after colon", "Content-Length:23\r\n\r\n" + kA + "\n\n" + frame(kB), {"b|" + kB}},
      {"unknown command ignored", frame(R"({"command":"pause","seq":1})") + frame(kB), {"b|" + kB}},
      {"command case-sensitive", frame(R"({"command":"A","seq":1})") + frame(kB), {"b|" + kB}},
      {"body kept byte for byte", frame("  {\"seq\" : 1, \"command\":\"a\"}\n"), {"a|  {\"seq\" : 1, \"command\":\"a\"}\n"}},
  };
  for (const auto& c : cases) {
    Loop loop;
    loop.run(c.input);
    EXPECT_EQ(loop.recorder.bodies, c.dispatched) << c.name;
    EXPECT_EQ(loop.log.text_, "") << c.name;
  }
}

TEST(InputLoop, UndispatchableBodiesAreReportedAndTheLoopGoesOn) {
  const std::string bad[] = {"[1,2]", "null", "not json", R"({"seq":1})", R"({"command":7})", "{\"command\":\"a\"",
                             R"({"command":"boom"})", "{\"command\":\"a\"} trailing"};
  for (const auto& body : bad) {
    Loop loop;
    loop.run(frame(body) + frame(kB));
    EXPECT_EQ(loop.log.text_, "JSON dispatch failed!\n") << body;
    ASSERT_FALSE(loop.recorder.bodies.empty());
    EXPECT_EQ(loop.recorder.bodies.back(), "b|" + kB) << body;
  }
}

// Outside input may nest deeply; reading it must not exhaust the stack.
TEST(InputLoop, DeeplyNestedBodyIsDispatched) {
  const size_t depth = 200000;
  std::string body = R"({"command":"a","x":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  Loop loop;
  loop.run(frame(body));
  ASSERT_EQ(loop.recorder.bodies.size(), 1u);
  EXPECT_EQ(loop.log.text_, "");
}

TEST(InputLoop, EndsAtEndOfInputOrACutBodyWithoutDispatching) {
  const std::string inputs[] = {"", "Content-Length: 23\r\n\r\n{\"command\":\"a\"", "Content-Length: 23\r\n",
                                "Content-Length: 23"};
  for (const auto& input : inputs) {
    Loop loop;
    loop.run(input);
    EXPECT_TRUE(loop.recorder.bodies.empty()) << input;
    EXPECT_EQ(loop.log.text_, "") << input;
  }
}

TEST(InputLoop, StopsRightAfterTheDispatchThatSetTheFlag) {
  Loop loop;
  std::string disconnect = R"({"command":"disconnect","seq":3})";
  std::istringstream in(frame(kA) + frame(disconnect) + frame(kB));
  loop.run(in);
  EXPECT_EQ(loop.recorder.bodies, (std::vector<std::string>{"a|" + kA, "disconnect|" + disconnect}));
  std::string rest(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(rest, frame(kB));  // not read
}

TEST(InputLoop, LengthThatIsNotANumberEndsTheLoop) {
  const char* values[] = {"abc", "", "-1", "12x", "4294967296", "+", "1 2"};
  for (const char* value : values) {
    Loop loop;
    loop.run(std::string("Content-Length: ") + value + "\r\n\r\n" + kA + frame(kB));
    EXPECT_TRUE(loop.recorder.bodies.empty()) << value;
    EXPECT_NE(loop.log.text_.find("Invalid Content-Length value"), std::string::npos) << value;
  }
}

// An input stream that announces a body beyond the limit and really sends
// it, generated on the fly, followed by a normal message.
class OversizedInput : public std::streambuf {
 public:
  OversizedInput(uint64_t fill, std::string tail)
      : head_("Content-Length: " + std::to_string(fill) + "\r\n\r\n"), fill_(fill), tail_(std::move(tail)) {
    chunk_.resize(1 << 16, 'x');
  }

 protected:
  int_type underflow() override {
    if (stage_ == 0) {
      stage_ = 1;
      setg(head_.data(), head_.data(), head_.data() + head_.size());
    } else if (stage_ == 1 && fill_ > 0) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(fill_, chunk_.size()));
      fill_ -= n;
      setg(chunk_.data(), chunk_.data(), chunk_.data() + n);
    } else if (stage_ <= 2) {
      stage_ = 3;
      setg(tail_.data(), tail_.data(), tail_.data() + tail_.size());
    } else {
      return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::string head_;
  uint64_t fill_;
  std::string tail_, chunk_;
  int stage_ = 0;
};

TEST(InputLoop, OversizedBodyIsSkippedAndTheNextMessageRead) {
  Loop loop;
  OversizedInput buffer(kMaxContentLength + 1, frame(kB));
  std::istream in(&buffer);
  loop.run(in);
  EXPECT_EQ(loop.recorder.bodies, std::vector<std::string>{"b|" + kB});
  EXPECT_EQ(loop.log.text_, "Content-Length 67108865 exceeds the limit of 67108864 bytes: message skipped.\n");
}

TEST(InputLoop, OversizedBodyCutByEndOfInputEndsTheLoop) {
  Loop loop;
  loop.run("Content-Length: 4294967295\r\n\r\n" + kA);
  EXPECT_TRUE(loop.recorder.bodies.empty());
  EXPECT_NE(loop.log.text_.find("exceeds the limit"), std::string::npos);
}

TEST(ParseContentLength, AcceptsOnlyAnOptionalPlusAndDigitsWithin32Bits) {
  struct Case {
    const char* text;
    std::optional<uint32_t> value;
  };
  const Case cases[] = {
      {"0", 0u},          {"42", 42u},         {"+42", 42u},       {"  +42 \r", 42u},
      {"4294967295", 4294967295u}, {"007", 7u}, {"4294967296", std::nullopt}, {"-1", std::nullopt},
      {"", std::nullopt}, {"+", std::nullopt}, {"++1", std::nullopt}, {"1e3", std::nullopt},
      {"0x10", std::nullopt}, {"1 2", std::nullopt}, {"\xC2\xA0" "1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseContentLength(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace vscode_debug
