#include "bridge/operations/compile_messages.h"

#include <gtest/gtest.h>

namespace quorin {
namespace {

TEST(CompileMessages, RendersTheMessagesDocument) {
  EXPECT_EQ(CompileMessages().toJson(), R"({"msgs":[]})");

  CompileMessages one;
  one.add("NOSOURCE", {-1, 0, 0, "error in environment, check environment names.", ""});
  EXPECT_EQ(one.toJson(),
            R"({"msgs":[{"Key":"NOSOURCE","Value":[{"Line":-1,"Column":0,"Type":0,"Message":"error in environment, check environment names."}]}]})");

  CompileMessages two;
  two.add("/w/a \"x\".gdw", {3, 7, 1, "line\nbreak \\ \x01", "not shown"});
  two.add("/w/a \"x\".gdw", {4, 0, 2, "ok", ""});
  EXPECT_EQ(two.toJson(),
            R"({"msgs":[{"Key":"/w/a \"x\".gdw","Value":[{"Line":3,"Column":7,"Type":1,"Message":"line\nbreak \\ \u0001"},{"Line":4,"Column":0,"Type":2,"Message":"ok"}]}]})");
}

}  // namespace
}  // namespace quorin
