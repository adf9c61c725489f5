#include "tests/support/child_process.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(ChildProcess, EchoesFramesAndReportsExit) {
  ChildProcess cat("/bin/cat", std::vector<std::string>{});
  // Two frames in one write, then one split across writes.
  ASSERT_TRUE(cat.Write(Frame("{\"a\":1}") + Frame("{}")));
  std::string third = Frame("{\"split\":true}");
  ASSERT_TRUE(cat.Write(third.substr(0, 10)));
  EXPECT_EQ(cat.ReadFrame(), "{\"a\":1}");
  EXPECT_EQ(cat.ReadFrame(), "{}");
  EXPECT_FALSE(cat.ReadFrame(100ms).has_value());
  ASSERT_TRUE(cat.Write(third.substr(10)));
  EXPECT_EQ(cat.ReadFrame(), "{\"split\":true}");
  cat.CloseStdin();
  EXPECT_EQ(cat.WaitExit(), 0);
}

TEST(ChildProcess, SeparatesStderrAndEnvironment) {
  ChildProcess sh("/bin/sh", {{"-c", "echo out; echo \"err $NOREL_X\" >&2; exit 3"}, {{"NOREL_X", "y"}}, {}, {}});
  EXPECT_EQ(sh.WaitExit(), 3);
  EXPECT_EQ(sh.ReadStdoutToEnd(), "out\n");
  EXPECT_EQ(sh.Stderr(), "err y\n");
}

TEST(ChildProcess, TimesOutOnSilentChild) {
  ChildProcess sleeper("/bin/sleep", std::vector<std::string>{"5"});
  EXPECT_FALSE(sleeper.ReadFrame(50ms).has_value());
  EXPECT_FALSE(sleeper.WaitExit(50ms).has_value());
}
