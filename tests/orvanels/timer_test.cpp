#include "orvanels/timer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "log_capture.h"

using namespace std::chrono_literals;

TEST(Timer, PrintsLabelAndMillisecondsThenRestarts) {
  LogCapture log;
  Timer timer;
  std::this_thread::sleep_for(2ms);
  timer.ResetAndPrint("indexing");
  long ms = -1, us = -1;
  char fraction[16] = {};
  std::string text = log.Text();
  ASSERT_EQ(std::sscanf(text.c_str(), "indexing took %ld.%15[0-9] ms\n", &ms, fraction), 2) << text;
  us = std::stol(fraction);
  EXPECT_EQ(text, "indexing took " + std::to_string(ms) + "." + std::to_string(us) + " ms\n");
  EXPECT_GE(ms, 2);
  EXPECT_LT(us, 1000);
  EXPECT_LT(timer.ElapsedMicroseconds(), 2000);
}

TEST(Timer, PausedTimeIsNotCounted) {
  Timer timer;
  std::this_thread::sleep_for(2ms);
  timer.Pause();
  int64_t paused = timer.ElapsedMicroseconds();
  EXPECT_GE(paused, 2000);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(timer.ElapsedMicroseconds(), paused);
  timer.Resume();
  std::this_thread::sleep_for(1ms);
  EXPECT_GE(timer.ElapsedMicroseconds(), paused + 1000);
  EXPECT_LT(timer.ElapsedMicroseconds(), paused + 150000);
}

TEST(Timer, ScopedTimerLogsWhenItEnds) {
  LogCapture log;
  { ScopedPerfTimer timer("scope"); }
  long ms = -1, us = -1;
  EXPECT_EQ(std::sscanf(log.Text().c_str(), "scope took %ld.%ld ms", &ms, &us), 2) << log.Text();
}

TEST(Timer, NothingIsFormattedWhenInformationLinesAreOff) {
  // Default log: warnings and above only.
  testing::internal::CaptureStderr();
  Timer().ResetAndPrint("quiet");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
