#include "bridge/dap/events.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vscode_debug {
namespace {

using nlohmann::json;

TEST(Events, InitializedAndTerminatedHaveNoBody) {
  InitializedEvent i;
  i.seq = 2;
  TerminatedEvent t;
  t.seq = 3;
  EXPECT_EQ(json(i).dump(), R"({"event":"initialized","seq":2,"type":"event"})");
  EXPECT_EQ(json(t).dump(), R"({"event":"terminated","seq":3,"type":"event"})");
}

TEST(StoppedEvent, OptionalMembersOnlyWhenSet) {
  struct Case {
    int32_t threadId;
    std::string description, text, body;
  };
  const Case cases[] = {
      {0, "", "", R"({"allThreadsStopped":false,"reason":"step"})"},
      {-4, "", "", R"({"allThreadsStopped":false,"reason":"step"})"},
      {4, "", "", R"({"allThreadsStopped":false,"reason":"step","threadId":4})"},
      {4, "d", "boom", R"({"allThreadsStopped":false,"description":"d","reason":"step","text":"boom","threadId":4})"},
  };
  for (const auto& c : cases) {
    StoppedEvent e;
    e.body.reason = "step";
    e.body.threadId = c.threadId;
    e.body.description = c.description;
    e.body.text = c.text;
    json j = e;
    EXPECT_EQ(j["event"], "stopped");
    EXPECT_EQ(j["body"].dump(), c.body);
  }
}

TEST(OutputEvent, OptionalMembersOnlyWhenSet) {
  OutputEvent e;
  e.body.category = "stderr";
  e.body.output = "failed\n";
  EXPECT_EQ(json(e)["body"].dump(), R"({"category":"stderr","output":"failed\n"})");

  e.body.line = 0;
  e.body.source.path = "/w/a.gdw";  // no name: no source
  EXPECT_EQ(json(e)["body"].dump(), R"({"category":"stderr","line":0,"output":"failed\n"})");

  e.body.category.clear();
  e.body.source.name = "a.gdw";
  e.body.variablesReference = 0;
  e.body.column = 5;
  e.body.data = "x";
  EXPECT_EQ(json(e)["body"].dump(),
            R"({"column":5,"data":"x","line":0,"output":"failed\n","source":{"name":"a.gdw","path":"/w/a.gdw"},"variablesReference":0})");
}

}  // namespace
}  // namespace vscode_debug
