#include "bridge/log_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/temp_dir.h"

namespace quorin {
namespace {

// 2030-06-15 at the given local hour.
std::time_t at(int day, int hour, int minute = 0) {
  std::tm t{};
  t.tm_year = 130;
  t.tm_mon = 5;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(LogFile, AppendsOwnerOnlyAndRotatesBySize) {
  testsupport::TempDir dir;
  {
    std::ofstream(dir.path() + "/NorelDebugBridgeC_0.log") << "old\n";
    chmod((dir.path() + "/NorelDebugBridgeC_0.log").c_str(), 0644);
  }
  LogFile log(dir.path(), 20);
  log.write("first", at(15, 9));         // 4 + 6 bytes
  log.write("second line", at(15, 9));   // would reach 20: a new file
  log.write("x", at(15, 9));
  EXPECT_EQ(testsupport::ReadFile(log.fileName(0)), "old\nfirst\n");
  EXPECT_EQ(testsupport::ReadFile(log.fileName(1)), "second line\nx\n");
  for (unsigned n : {0u, 1u}) {
    struct stat st{};
    ASSERT_EQ(stat(log.fileName(n).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << n;
  }
}

TEST(LogFile, RotatesAtNoonEveryDay) {
  testsupport::TempDir dir;
  LogFile log(dir.path(), 1 << 20);
  log.write("a", at(15, 11, 59));
  log.write("b", at(15, 12, 0));
  log.write("c", at(15, 18));
  log.write("d", at(16, 11));
  log.write("e", at(16, 12, 1));
  EXPECT_EQ(testsupport::ReadFile(log.fileName(0)), "a\n");
  EXPECT_EQ(testsupport::ReadFile(log.fileName(1)), "b\nc\nd\n");
  EXPECT_EQ(testsupport::ReadFile(log.fileName(2)), "e\n");
}

TEST(LogFile, NeverFollowsAPlantedLink) {
  testsupport::TempDir dir;
  std::string target = dir.path() + "/victim";
  std::ofstream(target) << "precious\n";
  std::filesystem::create_symlink(target, dir.path() + "/NorelDebugBridgeC_0.log");
  LogFile log(dir.path(), 1 << 20);
  log.write("attack", at(15, 9));
  EXPECT_EQ(testsupport::ReadFile(target), "precious\n");
  struct stat st{};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & 0777, 0600u);  // the target was not made owner-only either
}

TEST(LogFile, RefusesAFileWithMoreThanOneLink) {
  testsupport::TempDir dir;
  std::string target = dir.path() + "/other";
  std::ofstream(target) << "keep\n";
  ASSERT_EQ(link(target.c_str(), (dir.path() + "/NorelDebugBridgeC_0.log").c_str()), 0);
  LogFile log(dir.path(), 1 << 20);
  log.write("attack", at(15, 9));
  EXPECT_EQ(testsupport::ReadFile(target), "keep\n");
}

TEST(LogFile, MissingFolderIsHarmless) {
  LogFile log("/nonexistent/folder", 1 << 20);
  log.write("lost", at(15, 9));
  log.write("lost", at(16, 13));
}

TEST(LogFile, TemporaryFolderOrder) {
  const char* names[] = {"TMPDIR", "TMP", "TEMP", "TEMPDIR"};
  std::vector<std::pair<std::string, std::string>> saved;
  for (const char* n : names) {
    if (const char* v = std::getenv(n)) saved.emplace_back(n, v);
    unsetenv(n);
  }
  EXPECT_EQ(LogFile::temporaryFolder(), "/tmp");
  setenv("TEMPDIR", "/d", 1);
  EXPECT_EQ(LogFile::temporaryFolder(), "/d");
  setenv("TMP", "/b", 1);
  EXPECT_EQ(LogFile::temporaryFolder(), "/b");
  setenv("TMPDIR", "/a/", 1);
  EXPECT_EQ(LogFile::temporaryFolder(), "/a/");
  EXPECT_EQ(LogFile("/a/", 1).fileName(3), "/a//NorelDebugBridgeC_3.log");
  for (const char* n : names) unsetenv(n);
  for (auto& [n, v] : saved) setenv(n.c_str(), v.c_str(), 1);
}

}  // namespace
}  // namespace quorin
