#include "bridge/dap/msg_evaluate.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vscode_debug {
namespace {

using nlohmann::json;

TEST(EvaluateRequest, ReadsArgumentsWithDefaults) {
  auto read = [](const std::string& arguments) {
    return json::parse(R"({"seq":1,"type":"request","command":"evaluate","arguments":)" + arguments + "}")
        .get<EvaluateRequest>()
        .arguments;
  };
  auto a = read(R"({"expression":"x"})");
  EXPECT_EQ(a.expression, "x");
  EXPECT_EQ(a.frameId, -1);
  EXPECT_EQ(a.context, "");
  auto b = read(R"({"expression":"x","frameId":1002,"context":"watch","format":{"hex":true}})");
  EXPECT_EQ(b.frameId, 1002);
  EXPECT_EQ(b.context, "watch");
  EXPECT_TRUE(b.format.hex);
  EXPECT_THROW(read(R"({"frameId":1})"), json::out_of_range);
  EXPECT_THROW(read(R"({"expression":5})"), json::type_error);
}

TEST(EvaluateResponse, TypeAndReferenceOnlyWhenSet) {
  EvaluateResponse r;
  r.body.result = "3";
  EXPECT_EQ(json(r)["body"].dump(), R"({"result":"3"})");
  r.body.variablesReference = 0;
  r.body.namedVariables = 0;
  EXPECT_EQ(json(r)["body"].dump(), R"({"result":"3"})");
  r.body.type = "N";
  r.body.variablesReference = 1005;
  r.body.indexedVariables = 2;
  r.body.presentationHint.kind = "data";
  EXPECT_EQ(json(r)["body"].dump(),
            R"({"indexedVariables":2,"presentationHint":{"attributes":[],"kind":"data"},"result":"3","type":"N","variablesReference":1005})");
}

}  // namespace
}  // namespace vscode_debug
