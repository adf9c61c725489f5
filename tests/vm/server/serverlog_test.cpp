#include "vm/server/serverlog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "test_hooks.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "vm/server/initglbs.h"
#include "vm/env/publicenvabs.h"

namespace {

std::string Record(const std::string& text) {
  return std::string(73, '*') + "\r\n" + GetQBBuild() + text + "\r\n";
}

class ServerLogTest : public HookedTest {
 protected:
  testsupport::TempDir dir;
};

TEST_F(ServerLogTest, BuildText) {
  // The build date is the engine's own compile date; this test may be compiled on another day (the
  // compiler cache keeps objects across days), so only its form is checked: YYYYMMDD of a real date.
  const std::string build = GetQBBuild();
  const std::string prefix = "7.00.210324P-";
  ASSERT_EQ(build.size(), prefix.size() + 8) << build;
  EXPECT_EQ(build.compare(0, prefix.size(), prefix), 0) << build;
  const std::string date = build.substr(prefix.size());
  ASSERT_EQ(date.find_first_not_of("0123456789"), std::string::npos) << build;
  const int year = std::stoi(date.substr(0, 4)), month = std::stoi(date.substr(4, 2)), day = std::stoi(date.substr(6, 2));
  EXPECT_GE(year, 2020) << build;
  EXPECT_TRUE(month >= 1 && month <= 12) << build;
  EXPECT_TRUE(day >= 1 && day <= 31) << build;
  EXPECT_EQ(GetQBBuild(), GetQBBuild());
}

TEST_F(ServerLogTest, RecordsAndRotation) {
  const std::string log = dir / "error.log";
  ASSERT_TRUE(LogError(log.c_str(), "first", false, 0));
  ASSERT_TRUE(LogError(log.c_str(), "second", false, 0));
  EXPECT_EQ(testsupport::ReadFile(log), Record("first") + Record("second"));

  // At exactly the limit the file moves aside before the record is written.
  const int limit = static_cast<int>(testsupport::ReadFile(log).size());
  ASSERT_TRUE(LogError(log.c_str(), "third", false, limit));
  EXPECT_EQ(testsupport::ReadFile(log), Record("third"));
  EXPECT_EQ(testsupport::ReadFile(dir / "error.bak"), Record("first") + Record("second"));
  ASSERT_TRUE(LogError(log.c_str(), "fourth", false, limit - 1));  // below: appended
  ASSERT_TRUE(LogError(log.c_str(), "fifth", false, 1));           // rotates again: only the newest backup
  EXPECT_EQ(testsupport::ReadFile(dir / "error.bak"), Record("third") + Record("fourth"));
  EXPECT_EQ(testsupport::ReadFile(log), Record("fifth"));

  ASSERT_TRUE(LogError(log.c_str(), "fresh", true, 0));
  EXPECT_EQ(testsupport::ReadFile(log), Record("fresh"));

  const std::string bare = dir / "trace";
  ASSERT_TRUE(LogError(bare.c_str(), "a", false, 0));
  ASSERT_TRUE(LogError(bare.c_str(), "b", false, 1));
  EXPECT_EQ(testsupport::ReadFile(dir / "trace.bak"), Record("a"));
}

TEST_F(ServerLogTest, AFileThatCannotMoveAsideKeepsItsRecords) {
  const std::string log = dir / "error.log";
  dir.Write("error.bak/keep", "x");  // a folder where the backup would go
  ASSERT_TRUE(LogError(log.c_str(), "one", false, 1));
  ASSERT_TRUE(LogError(log.c_str(), "two", false, 1));
  EXPECT_EQ(testsupport::ReadFile(log), Record("one") + Record("two"));
}

TEST_F(ServerLogTest, AFileThatCannotBeOpenedIsReported) {
  const std::string log = dir / "missing/error.log";
  EXPECT_FALSE(LogError(log.c_str(), "lost", false, 0));
  const std::string text = testhooks::AllLogText();
  EXPECT_NE(text.find("\n[ERROR][SERVER] [Thread "), std::string::npos);
  EXPECT_NE(text.find("] **** Could not write " + log + ". ("), std::string::npos);
}

class FakeEnv : public tPublicEnvAbs {
 public:
  const char* ComputerName() override { return "HOST"; }
  const char* UserName() override { return nullptr; }
  bool IsDeleting() override { return deleting; }
  bool isTraceStack() override { return true; }
  void GetEnvStack(tString& out) override { out += "\n<stack>"; }
  bool deleting = false;
};

TEST_F(ServerLogTest, TraceBlocks) {
  LogTrace("nothing", nullptr, false);
  EXPECT_TRUE(testhooks::Prints().empty());
  LogTrace("plain", nullptr, true);
  FakeEnv env;
  LogTrace("named", &env, true);
  env.deleting = true;
  LogTrace("ending", &env, true);
  const auto prints = testhooks::Prints();
  ASSERT_EQ(prints.size(), 3u);
  EXPECT_EQ(prints[0], "\n" + std::string(63, '*') + "\nplain\n");
  EXPECT_EQ(prints[1], "\n************************ (HOST,) ************************\nnamed\n<stack>\n");
  EXPECT_EQ(prints[2], "\n" + std::string(63, '*') + "\nending\n<stack>\n");
}

TEST_F(ServerLogTest, ProcessSettings) {
  InitGlbs init;
  EXPECT_FALSE(init.keepReplayLogFile());
  EXPECT_EQ(GetRemoteServerPort(), 0);
  EXPECT_FALSE(GetRemoteServerPortSSL());
  init.setJobDebugProfiler(true);
  EXPECT_TRUE(init.lJobDebugProfiler);
  EXPECT_EQ(IniName(), IniName());
}

}  // namespace
