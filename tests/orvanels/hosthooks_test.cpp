#include "lib_base/hosthooks.h"

#include <gtest/gtest.h>

// The language server carries the engine silently: the hooks print nothing
// and answer neutrally.
TEST(HostHooks, AreSilentWithNeutralAnswers) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(veklogmsg("logmsg", 1, 2, -1, nullptr, 0, 0, "[ERROR][SERVER] %s %d", "x", 5), 0);
  EXPECT_EQ(vekprintf("%s\n", "console"), 0);
  EXPECT_EQ(vekPrintLatencyLog("%d", 1), 0);
  TerminateAll(1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(caseSensitive());
  EXPECT_EQ(GetOSMemoryLimit(), 0.0);
  EXPECT_EQ(GetAPPMemoryInfo(), 0.0);
  EXPECT_EQ(GetVMAMemoryInfo(), 0.0);
}
