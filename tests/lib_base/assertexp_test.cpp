#include "lib_base/assertexp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib_base/logtime.h"
#include "lib_base/stringz.h"
#include "lib_base/threadid.h"
#include "test_hooks.h"

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

namespace {

class AssertTest : public HookedTest {
 protected:
  void TearDown() override { lGlbHaltStack = false; }
};

const char kDateTime[] = "[0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}";

TEST_F(AssertTest, LogsTheFatalLineAndThrows) {
  auto e = CatchAssert([] { DoAssert("misc.cpp", 635, nullptr, 0); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->file, "misc.cpp");
  EXPECT_EQ(e->line, 635u);
  EXPECT_EQ(e->message, nullptr);

  auto logs = testhooks::Logs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].category, "logmsg");
  EXPECT_EQ(logs[0].level, 0);
  const std::string tail =
      "[Thread " + std::to_string(vekThreadId()) + "] [THROW] Assert at file misc.cpp line 635\n";
  EXPECT_THAT(logs[0].text, StartsWith("\n[FATAL][SERVER] "));
  EXPECT_THAT(logs[0].text, ContainsRegex(std::string("^\n\\[FATAL\\]\\[SERVER\\] ") + kDateTime + "\\[Thread "));
  EXPECT_EQ(logs[0].text.substr(logs[0].text.size() - tail.size()), tail);
}

TEST_F(AssertTest, NamesMessageAndFileAndStandsInForNullFile) {
  auto e = CatchAssert([] { DoAssert(nullptr, 7, "broken", 0); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->file, nullptr);
  EXPECT_STREQ(e->message, "broken");
  EXPECT_THAT(testhooks::AllLogText(), HasSubstr("] [THROW] broken at file NULL line 7\n"));
}

TEST_F(AssertTest, QuietLogsNothingButStillThrows) {
  auto e = CatchAssert([] { DoAssert("a.cpp", 3, "quiet one", 1); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->file, "a.cpp");
  EXPECT_STREQ(e->message, "quiet one");
  EXPECT_EQ(e->quiet, 1);
  EXPECT_TRUE(testhooks::Logs().empty());
}

TEST_F(AssertTest, HaltStackAddsTheTrace) {
  lGlbHaltStack = true;
  auto e = CatchAssert([] { DoAssert("b.cpp", 9, "with stack", 0); });
  ASSERT_TRUE(e);
  auto logs = testhooks::Logs();
  ASSERT_EQ(logs.size(), 2u);
  const std::string head = "\n[FATAL][SERVER] [Thread " + std::to_string(vekThreadId()) + "] *** Stack Trace BEGIN ***\n";
  EXPECT_THAT(logs[1].text, StartsWith(head));
  EXPECT_THAT(logs[1].text, HasSubstr("*** Stack Trace END ***\n\n"));
}

TEST_F(AssertTest, AllocationFailureText) {
  auto e = CatchAssert([] { DoAssertAllocFailure("x.cpp", 1, 1234); });
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->message, "Memory Allocation Failure ( 1234 bytes )");
}

TEST_F(AssertTest, StrfatalLogsTwoLinesAndReturns) {
  _strfatal("Cannot update a constant string", "stringz.cpp", 42);
  auto logs = testhooks::Logs();
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].text, "\n[FATAL][SERVER] Cannot update a constant string [stringz.cpp:42]\n");
  EXPECT_THAT(logs[1].text,
              StartsWith("\n[FATAL][SERVER] Thread " + std::to_string(vekThreadId()) + " *** Stack Trace \n"));
}

}  // namespace

// Out of line and exported, so that it shows as its own named frame.
__attribute__((noinline)) tString TraceFromProbe(int depth) {
  tString trace = depth > 0 ? TraceFromProbe(depth - 1) : GetStackTraceCpp();
  asm volatile("");  // no tail call
  return trace;
}

namespace {

TEST(StackTrace, OneNumberedLinePerFrameWithDemangledNames) {
  tString trace = TraceFromProbe(1);
  const std::string text = trace.Str();
  ASSERT_FALSE(text.empty());
  // Frame 0 (the trace function itself) is skipped.
  EXPECT_THAT(text, StartsWith("  [1] "));
  EXPECT_THAT(text, HasSubstr(" : TraceFromProbe(int)+0x"));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_THAT(text.substr(start, end - start), MatchesRegex("  \\[[0-9]+\\] .*"));
    start = end + 1;
  }
}

TEST(LogTime, Formats) {
  tString plain;
  GetCurrentDateTime(plain);
  EXPECT_THAT(plain.Str(), MatchesRegex(kDateTime));
  tString millis;
  const char* returned = GetCurrentDateTimeWithMills(millis);
  EXPECT_EQ(returned, millis.Str());
  EXPECT_THAT(millis.Str(), MatchesRegex(std::string(kDateTime) + "\\.[0-9]{3}"));
}

TEST(FatalStopsDeathTest, TerminateHandlerLogsAndAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        testhooks::SetEcho(true);
        TerminateHalvor();
      },
      "Terminate Handler Called\\. \\* Build Version: 0\\.0\\.0\\.0.*\\*\\*\\* Stack Trace .*"
      "\\*\\*\\* End of Stack Trace.*Calling Abort\\(\\)");
}

TEST(FatalStopsDeathTest, ThrowExceptionRaisesSegv) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(vekThrowException(), "");
}

}  // namespace
