#include "bridge/dap/protocol.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace vscode_debug {
namespace {

using nlohmann::json;

// The text of the failure a reader raises, or "" when it reads.
template <typename T>
std::string readFailure(const json& j) {
  try {
    (void)j.get<T>();
    return "";
  } catch (const std::exception& e) {
    return e.what();
  }
}

TEST(Request, IntegersAcceptNumbersAndFlagsOnly) {
  struct Case {
    json seq;
    int32_t value;
    std::string failure;
  };
  const Case cases[] = {
      {7, 7, ""},
      {7.9, 7, ""},
      {-7.9, -7, ""},
      {true, 1, ""},
      {false, 0, ""},
      {2147483647, 2147483647, ""},
      {"7", 0, "[json.exception.type_error.302] type must be number, but is string"},
      {nullptr, 0, "[json.exception.type_error.302] type must be number, but is null"},
      {json::array(), 0, "[json.exception.type_error.302] type must be number, but is array"},
      {2147483648u, 0, "[json.exception.out_of_range.406] number out of 32-bit range: 2147483648"},
      {1e300, 0, "[json.exception.out_of_range.406] number out of 32-bit range: 1e+300"},
  };
  for (const auto& c : cases) {
    json j = {{"seq", c.seq}, {"type", "event"}, {"command", "next"}};
    EXPECT_EQ(readFailure<Request>(j), c.failure) << c.seq;
    if (c.failure.empty()) {
      auto r = j.get<Request>();
      EXPECT_EQ(r.seq, c.value);
      EXPECT_EQ(r.type, "event");  // any type is read as a request
      EXPECT_EQ(r.command, "next");
    }
  }
}

TEST(Request, RequiredKeys) {
  EXPECT_EQ(readFailure<Request>(json{{"seq", 1}, {"type", "request"}}),
            "[json.exception.out_of_range.403] key 'command' not found");
  EXPECT_EQ(readFailure<Request>(json{{"seq", 1}, {"command", "x"}}),
            "[json.exception.out_of_range.403] key 'type' not found");
  EXPECT_EQ(readFailure<Request>(json::array()), "[json.exception.type_error.304] cannot use at() with array");
  EXPECT_EQ(readFailure<Request>(json{{"seq", 1}, {"type", 5}, {"command", "x"}}),
            "[json.exception.type_error.302] type must be string, but is number");
}

TEST(Response, WritesEveryMemberAndTheEmptyMessage) {
  Request request;
  request.seq = 4;
  request.command = "configurationDone";
  Response response;
  response.answer(request);
  EXPECT_EQ(json(response).dump(),
            R"({"command":"configurationDone","message":"","request_seq":4,"seq":4,"success":true,"type":"response"})");
}

TEST(Event, WritesEnvelopeAndName) {
  Event event("terminated");
  event.seq = 5;
  EXPECT_EQ(json(event).dump(), R"({"event":"terminated","seq":5,"type":"event"})");
}

TEST(Source, ReadsItsOptionalMembers) {
  json j = {{"name", "a.gdw"},
            {"path", "/w/a.gdw"},
            {"sourceReference", 3},
            {"presentationHint", "emphasize"},
            {"origin", "here"},
            {"adapterData", "ignored"},
            {"sources", {{{"name", "inner"}}}},
            {"checksums", {{{"algorithm", "CRC"}, {"checksum", "ab"}}}}};
  auto s = j.get<Source>();
  EXPECT_EQ(s.name, "a.gdw");
  EXPECT_EQ(s.path, "/w/a.gdw");
  EXPECT_EQ(s.sourceReference, 3);
  EXPECT_EQ(s.presentationHint, "emphasize");
  EXPECT_EQ(s.origin, "here");
  EXPECT_EQ(s.adapterData, "");
  ASSERT_EQ(s.sources.size(), 1u);
  EXPECT_EQ(s.sources[0].name, "inner");
  EXPECT_EQ(s.sources[0].sourceReference, 0);
  ASSERT_EQ(s.checksums.size(), 1u);
  EXPECT_EQ(s.checksums[0].algorithm, "CRC");
  EXPECT_EQ(s.checksums[0].checksum, "ab");
}

TEST(Source, ValueThatIsNoObjectGivesANewRecord) {
  for (const json& j : {json(nullptr), json(5), json("text"), json::array()}) {
    auto s = j.get<Source>();
    EXPECT_EQ(s.name, "");
    EXPECT_EQ(s.sourceReference, 0);
    EXPECT_TRUE(s.sources.empty());
  }
}

TEST(Source, WrongKindsFail) {
  EXPECT_EQ(readFailure<Source>(json{{"sources", 1}}), "[json.exception.type_error.302] type must be array, but is number");
  EXPECT_EQ(readFailure<Source>(json{{"checksums", nullptr}}),
            "[json.exception.type_error.302] type must be array, but is null");
  EXPECT_EQ(readFailure<Source>(json{{"checksums", {{{"algorithm", "x"}}}}}),
            "[json.exception.out_of_range.403] key 'checksum' not found");
  EXPECT_EQ(readFailure<Source>(json{{"name", 1}}), "[json.exception.type_error.302] type must be string, but is number");
}

TEST(Source, NestingIsBounded) {
  auto nested = [](int depth) {
    json j = {{"name", "leaf"}};
    for (int i = 0; i < depth; ++i) j = {{"sources", json::array({j})}};
    return j;
  };
  EXPECT_EQ(readFailure<Source>(nested(kMaxSourceNesting)), "");
  EXPECT_NE(readFailure<Source>(nested(kMaxSourceNesting + 1)), "");
}

TEST(Source, WritesOnlyWhatIsSet) {
  EXPECT_EQ(json(Source{}).dump(), "{}");
  Source s;
  s.name = "a.gdw";
  s.path = "/w/a.gdw";
  s.sourceReference = 666;
  s.adapterData = "d";
  s.checksums = {{"MD5", "00"}};
  EXPECT_EQ(json(s).dump(),
            R"({"adapterData":"d","checksums":[{"algorithm":"MD5","checksum":"00"}],"name":"a.gdw","path":"/w/a.gdw","sourceReference":666})");
}

}  // namespace
}  // namespace vscode_debug
