#include "orvanels/lsp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "log_capture.h"
#include "orvanels/json.h"
#include "orvanels/utils.h"

namespace {

// Feeds `bytes` one character at a time, then reports the end of input.
std::optional<std::string> ReadFrom(const std::string& bytes) {
  size_t pos = 0;
  return ReadJsonRpcContentFrom([&]() -> std::optional<char> {
    if (pos == bytes.size()) return std::nullopt;
    return bytes[pos++];
  });
}

struct In_TestOpen : public NotificationInMessage {
  MethodType GetMethodType() const override { return "$test/open"; }
  struct Params {
    struct TextDocument {
      lsDocumentUri uri;
      int version = 0;
    } textDocument;
    std::vector<lsPosition> positions;
  } params;
};
REFLECT_STRUCT(In_TestOpen::Params::TextDocument, uri, version)
REFLECT_STRUCT(In_TestOpen::Params, textDocument, positions)
REFLECT_STRUCT(In_TestOpen, params)
REGISTER_IN_MESSAGE(In_TestOpen)

struct In_TestRequest : public RequestInMessage {
  MethodType GetMethodType() const override { return "$test/request"; }
  struct Params {
    std::string name;
    int count = 0;
  } params;
};
REFLECT_STRUCT(In_TestRequest::Params, name, count)
REFLECT_STRUCT(In_TestRequest, id, params)
REGISTER_IN_MESSAGE(In_TestRequest)

struct Out_TestReply : public lsOutMessage<Out_TestReply> {
  lsRequestId id;
  std::string result;
};
REFLECT_STRUCT(Out_TestReply, jsonrpc, id, result)

struct Parsed {
  std::optional<std::string> error;
  std::unique_ptr<InMessage> message;
};

Parsed ParseJson(const std::string& json) {
  rapidjson::Document document;
  document.Parse(json.c_str());
  EXPECT_FALSE(document.HasParseError());
  JsonReader reader(&document);
  Parsed parsed;
  parsed.error = MessageRegistry::instance()->Parse(reader, &parsed.message);
  return parsed;
}

}  // namespace

TEST(Framing, HeaderRules) {
  struct Case {
    const char* name;
    std::string input;
    std::optional<std::string> body;
  } cases[] = {
      {"plain", "Content-Length: 5\r\n\r\nhello", "hello"},
      {"body cut short", "Content-Length: 5\r\n\r\nhell", std::nullopt},
      {"content type ignored", "Content-Length: 2\r\nContent-Type: utf8\r\n\r\n{}", "{}"},
      {"other header ends the read", "Content-Length: 2\r\nX-Other: 1\r\n\r\n{}", std::nullopt},
      {"header names are case-sensitive", "content-length: 2\r\n\r\n{}", std::nullopt},
      {"last length wins", "Content-Length: 9\r\nContent-Length: 3\r\n\r\nabcdef", "abc"},
      {"bare line feeds never end a line", "Content-Length: 2\n\n{}", std::nullopt},
      {"a bare line feed does not end a line", "X: 1\nContent-Length: 2\r\n\r\n{}", std::nullopt},
      {"a bare line feed stays in the line", "Content-Length: 2\n\r\n\r\n{}", "{}"},
      {"second carriage return is kept in the line", "Content-Length: 2\r\r\n\r\n{}", "{}"},
      {"no length", "\r\n{}", std::nullopt},
      {"length -1", "Content-Length: -1\r\n\r\n{}", std::nullopt},
      {"negative length reads no body", "Content-Length: -4\r\n\r\n{}", ""},
      {"non-numeric length reads as 0", "Content-Length: abc\r\n\r\n{}", ""},
      {"digits up to the first other byte", "Content-Length:  2x\r\n\r\n{}", "{}"},
      {"end of input in the header", "Content-Length: 2\r\n", std::nullopt},
      {"empty input", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadFrom(c.input), c.body) << c.name;
}

TEST(Framing, ReadsConsecutiveMessagesFromOneStream) {
  std::string stream = "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]";
  size_t pos = 0;
  auto next = [&]() -> std::optional<char> {
    if (pos == stream.size()) return std::nullopt;
    return stream[pos++];
  };
  EXPECT_EQ(ReadJsonRpcContentFrom(next), "{}");
  EXPECT_EQ(ReadJsonRpcContentFrom(next), "[1]");
  EXPECT_EQ(ReadJsonRpcContentFrom(next), std::nullopt);
}

TEST(Framing, DebugTraceMasksCredentials) {
  LogCapture log;
  orvane_lsp::debugLog = true;
  std::string body = R"({"params":{"user":"ana","password":"hunter2"}})";
  EXPECT_EQ(ReadFrom("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body), body);
  orvane_lsp::debugLog = false;
  EXPECT_EQ(log.Text(), "ReadJsonRpcContentFrom: [{\"params\":{\"user\":\"ana\",\"password\":\"********\"}}]\n");
}

TEST(Framing, WritesLengthHeaderAndCompactJsonInDeclaredOrder) {
  Out_TestReply reply;
  reply.id.type = lsRequestId::kInt;
  reply.id.value = 1;
  reply.result = "hello world";
  std::string body = R"({"jsonrpc":"2.0","id":1,"result":"hello world"})";
  std::ostringstream out;
  reply.Write(out);
  EXPECT_EQ(out.str(), "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  // Multi-byte text counts in bytes.
  reply.result = "\xC3\xA9";
  EXPECT_EQ(reply.Framed(), "Content-Length: 38\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":\"\xC3\xA9\"}");
}

TEST(OutMessages, ErrorAndShowLogMessageForms) {
  Out_Error error;
  error.id.type = lsRequestId::kString;
  error.id.text = "abc";
  error.error.code = -32602;
  error.error.message = "bad";
  EXPECT_EQ(ToJson(error), R"({"jsonrpc":"2.0","id":"abc","error":{"code":-32602,"message":"bad"}})");

  Out_ShowLogMessage message;
  message.params.type = lsMessageType::Warning;
  message.params.message = "m";
  message.displayType = Out_ShowLogMessage::DisplayType::Log;
  EXPECT_EQ(ToJson(message), R"({"jsonrpc":"2.0","method":"window/logMessage","params":{"type":2,"message":"m"}})");
  message.displayType = Out_ShowLogMessage::DisplayType::Show;
  EXPECT_EQ(ToJson(message), R"({"jsonrpc":"2.0","method":"window/showMessage","params":{"type":2,"message":"m"}})");
  message.displayType = static_cast<Out_ShowLogMessage::DisplayType>(7);
  EXPECT_EQ(message.method(), "window/showMessage");
}

TEST(RequestId, EchoedExactlyAsReceived) {
  struct Case {
    const char* id;
    const char* written;
  } cases[] = {
      {"7", "7"},
      {"-3", "-3"},
      {"4294967296", "4294967296"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551615", "18446744073709551615"},
      {"\"17\"", "\"17\""},
      {"\"abc\"", "\"abc\""},
      {"\"\"", "\"\""},
      {"1.5", "null"},
      {"null", "null"},
      {"{}", "null"},
  };
  for (const Case& c : cases) {
    Parsed parsed = ParseJson(std::string(R"({"jsonrpc":"2.0","method":"$test/request","id":)") + c.id + "}");
    ASSERT_FALSE(parsed.error) << *parsed.error;
    lsRequestId id = parsed.message->GetRequestId();
    EXPECT_EQ(ToJson(id), c.written) << c.id;
  }
  // An absent id is none.
  Parsed parsed = ParseJson(R"({"jsonrpc":"2.0","method":"$test/request"})");
  EXPECT_FALSE(parsed.message->GetRequestId().HasValue());
}

TEST(Registry, ParsesRegisteredRecords) {
  Parsed parsed = ParseJson(
      R"({"jsonrpc":"2.0","method":"$test/open","params":{"textDocument":{"uri":"file:///a","version":3},)"
      R"("positions":[{"line":1,"character":2}]}})");
  ASSERT_FALSE(parsed.error) << *parsed.error;
  auto* open = dynamic_cast<In_TestOpen*>(parsed.message.get());
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->GetMethodType(), std::string("$test/open"));
  EXPECT_EQ(open->params.textDocument.uri.uriText, "file:///a");
  EXPECT_EQ(open->params.textDocument.version, 3);
  ASSERT_EQ(open->params.positions.size(), 1u);
  EXPECT_EQ(open->params.positions[0].character, 2);
  EXPECT_FALSE(open->GetRequestId().HasValue());
}

TEST(Registry, ErrorTexts) {
  struct Case {
    std::string json;
    std::string error;
    bool hasRecord;
  } cases[] = {
      {R"({"jsonrpc":"2.0","method":"nope","id":1})", "Unable to find registered handler for method 'nope'", true},
      {R"({"jsonrpc":"2.0","method":"nope"})", "Unable to find registered handler for method 'nope'", false},
      {R"({"jsonrpc":"2.0","id":1})", "Unable to find registered handler for method ''", false},
      {R"({"jsonrpc":"2.0","method":5})", "Unable to find registered handler for method ''", false},
      {R"({"jsonrpc":"2.0","method":"$test/open","params":{"textDocument":{"uri":5}}})",
       "Fail to parse '$test/open' /params/textDocument/uri, expected std::string", true},
      {R"({"jsonrpc":"2.0","method":"$test/open","params":{"textDocument":{"version":"3"}}})",
       "Fail to parse '$test/open' /params/textDocument/version, expected int", true},
      {R"({"jsonrpc":"2.0","method":"$test/open","params":{"positions":[{"line":"x"}]}})",
       "Fail to parse '$test/open' /params/positions/0/line, expected int", true},
      {R"({"jsonrpc":"2.0","method":"$test/open","params":{"positions":{}}})",
       "Fail to parse '$test/open' /params/positions, expected array", true},
  };
  for (const Case& c : cases) {
    Parsed parsed = ParseJson(c.json);
    EXPECT_EQ(parsed.error.value_or("<none>"), c.error) << c.json;
    EXPECT_EQ(parsed.message != nullptr, c.hasRecord) << c.json;
  }
}

TEST(Registry, AnUnknownMethodKeepsTheIdOfItsRequest) {
  Parsed parsed = ParseJson(R"({"jsonrpc":"2.0","method":"nope","id":"q","params":{"a":1}})");
  ASSERT_NE(parsed.message, nullptr);
  EXPECT_EQ(parsed.message->GetMethodType(), kMethodType_Unknown);
  EXPECT_EQ(ToJson(parsed.message->GetRequestId()), "\"q\"");
}

TEST(Registry, PartlyReadRecordKeepsItsId) {
  Parsed parsed = ParseJson(R"({"jsonrpc":"2.0","method":"$test/request","id":"r-9","params":{"name":1}})");
  EXPECT_EQ(parsed.error, "Fail to parse '$test/request' /params/name, expected std::string");
  ASSERT_NE(parsed.message, nullptr);
  EXPECT_EQ(ToJson(parsed.message->GetRequestId()), "\"r-9\"");
}

// The process ends with status 1 on input that is not JSON-RPC 2.0.
class RegistryExit : public ::testing::TestWithParam<const char*> {};

TEST_P(RegistryExit, EndsTheProcessWithStatusOne) {
  std::string input = GetParam();
  EXPECT_EXIT(
      {
        FILE* file = std::tmpfile();
        std::fwrite(input.data(), 1, input.size(), file);
        std::rewind(file);
        dup2(fileno(file), 0);
        std::unique_ptr<InMessage> message;
        MessageRegistry::instance()->ReadMessageFromStdin(&message);
        std::exit(message ? 0 : 42);
      },
      ::testing::ExitedWithCode(1), "");
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, RegistryExit,
    ::testing::Values("", "Content-Length: 5\r\n\r\n{}", "Content-Length: 5\r\n\r\n{oops", "Content-Length: 2\r\n\r\n[]",
                      "Content-Length: 2\r\n\r\n{}", "Content-Length: 35\r\n\r\n{\"jsonrpc\":\"1.0\",\"method\":\"exit\"}  ",
                      "Content-Length: 31\r\n\r\n{\"jsonrpc\":2,\"method\":\"exit\"} ",
                      "Content-Length: 0\r\n\r\n"));

TEST(Registry, ReadsAMessageFromStandardInputWithAByteOrderMark) {
  EXPECT_EXIT(
      {
        std::string body = "\xEF\xBB\xBF{\"jsonrpc\":\"2.0\",\"method\":\"$test/request\",\"id\":5}";
        std::string input = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        FILE* file = std::tmpfile();
        std::fwrite(input.data(), 1, input.size(), file);
        std::rewind(file);
        dup2(fileno(file), 0);
        std::unique_ptr<InMessage> message;
        auto error = MessageRegistry::instance()->ReadMessageFromStdin(&message);
        std::exit(!error && message && message->GetRequestId().value == 5 ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(DocumentUri, FromPathEscapesReservedAndHighBytes) {
  Conversion::instance().setCode("utf-8");
  struct Case {
    const char* path;
    const char* uri;
  } cases[] = {
      {"/work/src/my file.gdw", "file:///work/src/my%20file.gdw"},
      {"c:/src", "file://c%3A/src"},
      {"/a:b", "file:///a:b"},
      {"/x#$&()+,;?@y", "file:///x%23%24%26%28%29%2B%2C%3B%3F%40y"},
      {"/keep/%'*:-_.~", "file:///keep/%'*:-_.~"},
      {"/caf\xC3\xA9", "file:///caf%C3%A9"},
  };
  for (const Case& c : cases) EXPECT_EQ(lsDocumentUri::FromPath(AbsolutePath(c.path)).uriText, c.uri) << c.path;
}

TEST(DocumentUri, RawPathDecodes) {
  Conversion::instance().setCode("utf-8");
  struct Case {
    const char* uri;
    const char* path;
  } cases[] = {
      {"file:///tmp/a%20b", "/tmp/a b"},
      {"file:///tmp/%c3%A9", "/tmp/\xC3\xA9"},
      {"file://c%3A/src", "file://c%3A/src"},  // not "file:///": unchanged
      {"untitled:Untitled-1", "untitled:Untitled-1"},
      {"file:///a%2", "/a%2"},
      {"file:///a%", "/a%"},
      {"file:///a%zz", "/a%zz"},
      {"file:///c:\\src\\x", "/c:/src/x"},
  };
  for (const Case& c : cases) {
    lsDocumentUri uri;
    uri.uriText = c.uri;
    EXPECT_EQ(uri.GetRawPath(), c.path) << c.uri;
  }
}

TEST(DocumentUri, RoundTripsThroughTheFileSystemCodePage) {
  ASSERT_TRUE(Conversion::instance().setCode("cp1252"));
  std::string path = "/src/caf\xE9 x.gdw";  // cp1252 bytes on disk
  lsDocumentUri uri = lsDocumentUri::FromPath(AbsolutePath(path));
  EXPECT_EQ(uri.uriText, "file:///src/caf%C3%A9%20x.gdw");
  EXPECT_EQ(uri.GetRawPath(), path);
  EXPECT_EQ(uri.GetAbsolutePath().path, path);

  // A name the code page cannot carry keeps its bytes whole.
  LogCapture log;
  lsDocumentUri cyrillic;
  cyrillic.uriText = "file:///src/%D0%96.gdw";
  EXPECT_EQ(cyrillic.GetRawPath(), "/src/\xD0\x96.gdw");
  Conversion::instance().setCode("utf-8");
}

TEST(DocumentUri, AbsolutePathIsNormalised) {
  lsDocumentUri uri;
  uri.uriText = "file:///a/./b/../c";
  EXPECT_EQ(uri.GetAbsolutePath().path, "/a/c");
}

TEST(ProtocolRecords, LocationOrderAndEquality) {
  auto at = [](const char* uri, int sl, int sc, int el, int ec) {
    lsLocation l;
    l.uri.uriText = uri;
    l.range = lsRange{lsPosition{sl, sc}, lsPosition{el, ec}};
    return l;
  };
  EXPECT_LT(at("file:///a", 9, 9, 9, 9), at("file:///ab", 0, 0, 0, 0));
  EXPECT_LT(at("file:///a", 1, 9, 9, 9), at("file:///a", 2, 0, 0, 0));
  EXPECT_LT(at("file:///a", 1, 1, 9, 9), at("file:///a", 1, 2, 0, 0));
  EXPECT_LT(at("file:///a", 1, 1, 1, 9), at("file:///a", 1, 1, 2, 0));
  EXPECT_LT(at("file:///a", 1, 1, 1, 1), at("file:///a", 1, 1, 1, 2));
  EXPECT_EQ(at("file:///a", 1, 2, 3, 4), at("file:///a", 1, 2, 3, 4));
  EXPECT_FALSE(at("file:///a", 1, 2, 3, 4) == at("file:///A", 1, 2, 3, 4));
  EXPECT_EQ(ToJson(at("file:///a", 1, 2, 3, 4)),
            R"({"uri":"file:///a","range":{"start":{"line":1,"character":2},"end":{"line":3,"character":4}}})");
}

TEST(ProtocolRecords, SmallRecordForms) {
  EXPECT_EQ(Directory(AbsolutePath("/a")).path, "/a/");
  EXPECT_EQ(Directory(AbsolutePath("/a/")).path, "/a/");

  lsMarkedString marked;
  marked.value = "text";
  EXPECT_EQ(ToJson(marked), R"("text")");
  marked.language = "norel";
  EXPECT_EQ(ToJson(marked), R"({"language":"norel","value":"text"})");

  lsDataError error{12, "x"};
  EXPECT_EQ(ToJson(error), R"({"error_number":12,"data":"x"})");
}
