#include "bridge/dap/msg_source.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vscode_debug {
namespace {

using nlohmann::json;

TEST(SourceRequest, ReferenceRequiredSourceOptional) {
  auto read = [](const std::string& arguments) {
    return json::parse(R"({"seq":1,"type":"request","command":"source","arguments":)" + arguments + "}")
        .get<SourceRequest>()
        .arguments;
  };
  auto a = read(R"({"sourceReference":3})");
  EXPECT_EQ(a.sourceReference, 3);
  EXPECT_EQ(a.source.name, "");
  auto b = read(R"({"sourceReference":666,"source":{"name":"x.gdw","sourceReference":666}})");
  EXPECT_EQ(b.source.name, "x.gdw");
  EXPECT_THROW(read(R"({"source":{}})"), json::out_of_range);
  EXPECT_THROW(read(R"({"sourceReference":"3"})"), json::type_error);
  EXPECT_THROW(read(R"({"sourceReference":3,"source":{"path":1}})"), json::type_error);
}

TEST(SourceResponse, MimeTypeOnlyWhenSet) {
  SourceResponse r;
  r.body.content = "Source not found";
  EXPECT_EQ(json(r)["body"].dump(), R"({"content":"Source not found"})");
  r.body.mimeType = "text/plain";
  EXPECT_EQ(json(r)["body"].dump(), R"({"content":"Source not found","mimeType":"text/plain"})");
}

}  // namespace
}  // namespace vscode_debug
