#include "bridge/dap/msg_variables.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vscode_debug {
namespace {

using nlohmann::json;

VariablesArguments read(const std::string& arguments) {
  return json::parse(R"({"seq":1,"type":"request","command":"variables","arguments":)" + arguments + "}")
      .get<VariablesRequest>()
      .arguments;
}

TEST(VariablesRequest, ReadsArgumentsWithDefaults) {
  auto a = read(R"({"variablesReference":7})");
  EXPECT_EQ(a.variablesReference, 7);
  EXPECT_EQ(a.filter, "");
  EXPECT_EQ(a.start, -1);
  EXPECT_EQ(a.count, -1);
  EXPECT_FALSE(a.format.hex);

  auto b = read(R"({"variablesReference":7,"filter":"named","start":2,"count":5,"format":{"hex":true}})");
  EXPECT_EQ(b.filter, "named");
  EXPECT_EQ(b.start, 2);
  EXPECT_EQ(b.count, 5);
  EXPECT_TRUE(b.format.hex);

  EXPECT_FALSE(read(R"({"variablesReference":7,"format":"hex"})").format.hex);
  EXPECT_THROW(read("{}"), json::out_of_range);
  EXPECT_THROW(read(R"({"variablesReference":7,"filter":1})"), json::type_error);
  EXPECT_THROW(read(R"({"variablesReference":7,"format":{"hex":1}})"), json::type_error);
}

TEST(Variable, AlwaysWritesTypeAndReference) {
  Variable v;
  v.name = "nTotal";
  v.value = "3";
  EXPECT_EQ(json(v).dump(), R"({"name":"nTotal","type":"","value":"3","variablesReference":0})");

  v.presentationHint.attributes = {"readOnly"};  // no kind: no hint
  v.namedVariables = 0;
  v.indexedVariables = 4;
  v.evaluateName = "nTotal";
  EXPECT_EQ(json(v).dump(),
            R"({"evaluateName":"nTotal","indexedVariables":4,"name":"nTotal","type":"","value":"3","variablesReference":0})");

  v.presentationHint = {"property", {}, ""};
  EXPECT_EQ(json(v)["presentationHint"].dump(), R"({"attributes":[],"kind":"property"})");
  v.presentationHint.visibility = "private";
  EXPECT_EQ(json(v)["presentationHint"].dump(), R"({"attributes":[],"kind":"property","visibility":"private"})");

  VariablesResponse r;
  EXPECT_EQ(json(r)["body"].dump(), R"({"variables":[]})");
}

}  // namespace
}  // namespace vscode_debug
