// Path, platform and server-name functions.
#include <arpa/inet.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "lib_base/pathname.h"
#include "lib_base/platform.h"
#include "lib_base/servername.h"
#include "lib_base/stringz.h"
#include "lib_base/threadtype.h"
#include "test_hooks.h"

namespace {

class PathTest : public HookedTest {};

TEST_F(PathTest, AdjFileName) {
  struct Case {
    const char* name;
    unsigned char lower;
    bool caseSensitive;
    const char* result;
  };
  const Case cases[] = {
      {"C:\\Dir\\A\xE7\xC3o.TXT", 1, true, "C:/Dir/A\xE7\xE3o.TXT"},  // accents lowered, ASCII kept
      {"C:\\Dir\\A\xE7\xC3o.TXT", 1, false, "c:/dir/a\xE7\xE3o.txt"},
      {"C:\\Dir\\\xC9.TXT", 0, false, "C:/Dir/\xC9.TXT"},
      {"\xC7\xC1\xC9\xCD\xD3\xDA\xD1\xDC", 1, true, "\xE7\xE1\xE9\xED\xF3\xFA\xF1\xFC"},
      {"a/b", 1, true, "a/b"},
  };
  for (const Case& c : cases) {
    testhooks::SetCaseSensitive(c.caseSensitive);
    tString name(c.name);
    tString other(name);  // changes are made on a private copy
    adjFileName(name, c.lower);
    EXPECT_STREQ(name.Str(), c.result) << c.name;
    EXPECT_STREQ(other.Str(), c.name);
  }
  tString win("dir/sub/file.txt");
  adjFileName2Win(win, 1);
  EXPECT_STREQ(win.Str(), "DIR\\SUB\\FILE.TXT");
  tString keep("dir/a");
  adjFileName2Win(keep, 0);
  EXPECT_STREQ(keep.Str(), "dir\\a");
}

TEST_F(PathTest, IsFullPath) {
  struct Case {
    const char* path;
    bool full;
  };
  const Case cases[] = {
      {"c:x", true},         {"lpt1", true},   {"LPT5", false},    {"serverlpt2", false}, {"COM", false},
      {"/usr/bin", false},   {"com4x", true},  {"SERVERCOM9", false}, {"SERVERCOM", false}, {"", false},
      {"relative", false},   {"x:", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsFullPath(c.path), c.full) << c.path;
  EXPECT_FALSE(IsFullPath(nullptr));
}

TEST_F(PathTest, BinPath) {
  char exe[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  std::string dir(exe);
  dir.erase(dir.rfind('/'));
  tString out;
  getBinPath(&out);
  EXPECT_EQ(std::string(out.Str()), dir);
  EXPECT_TRUE(testhooks::Logs().empty());
}

TEST(Platform, ErrnoTextsByLinuxNumber) {
  struct Case {
    int error;
    const char* text;
  };
  const Case cases[] = {
      {0, "Success"},
      {ENOENT, "No such file or directory"},
      {EAGAIN, "Operation would block"},
      {EDEADLK, "Resource deadlock would occur"},
      {ETIMEDOUT, "Connection timed out"},
      {ECONNREFUSED, "Connection refused"},
      {EADDRINUSE, "Address already in use"},
      {ENOTEMPTY, "Directory not empty"},
      {ENOSYS, "Function not implemented"},
      {EOVERFLOW, "Value too large for defined data type"},
      {EOPNOTSUPP, "Operation not supported on transport endpoint"},
      {ETIME, "Timer expired"},
      {ECANCELED, "UNKNOW ERROR (APPLE)"},  // no entry of its own
      {200, "UNKNOW ERROR (APPLE)"},
      {-1, "UNKNOW ERROR (APPLE)"},
  };
  for (const Case& c : cases) EXPECT_STREQ(GetOSerrnoStr(c.error), c.text) << c.error;
}

TEST(Platform, ThreadTypeNames) {
  EXPECT_STREQ(ThreadTypeStr(ttThread), "Thread");
  EXPECT_STREQ(ThreadTypeStr(tt4GLJobThread), "4GLJobThread");
  EXPECT_STREQ(ThreadTypeStr(static_cast<eThreadType>(43)), "RestServerThread");
  EXPECT_STREQ(ThreadTypeStr(static_cast<eThreadType>(44)), "*** UNKNOW ***");
  EXPECT_STREQ(ThreadTypeStr(static_cast<eThreadType>(255)), "*** UNKNOW ***");
}

TEST(Platform, SmallFunctions) {
  EXPECT_LT(_stricmp("abc", "ABD"), 0);
  EXPECT_EQ(_stricmp("abc", "ABC"), 0);
  EXPECT_GT(_stricmp("abcd", "ABC"), 0);

  EXPECT_EQ(OsType(), 5);
  EXPECT_STREQ(OsName(), "Linux");
  EXPECT_EQ(threadIDtoVEKInt(4294967295u), -1);
  EXPECT_EQ(threadIDtoVEKInt(1234u), 1234);

  in_addr address{};
  inet_pton(AF_INET, "192.168.1.20", &address);
  tString text;
  vekinet_ntoa(address.s_addr, text);
  EXPECT_STREQ(text.Str(), "192.168.1.20");
  char buffer[32];
  EXPECT_STREQ(vekinet_ntop(AF_INET, &address, buffer, sizeof buffer), "192.168.1.20");

  time_t epoch = 86400 + 3661;
  struct tm t {};
  EXPECT_EQ(vekgmtime(&epoch, &t), &t);
  EXPECT_EQ(t.tm_mday, 2);
  EXPECT_EQ(t.tm_hour, 1);
  EXPECT_EQ(t.tm_sec, 1);
  struct tm local {};
  EXPECT_EQ(veklocaltime(&epoch, &local), &local);
  EXPECT_EQ(local.tm_sec, 1);

  char host[256];
  unsigned long size = sizeof host;
  VEKGetComputerName(host, &size);
  char expected[256] = {};
  gethostname(expected, sizeof expected);
  EXPECT_STREQ(host, expected);
  char tiny[4];
  size = sizeof tiny;
  VEKGetComputerName(tiny, &size);
  EXPECT_EQ(tiny[3], '\0');

  char words[] = "a b  c";
  char* state = nullptr;
  EXPECT_STREQ(vekstrtok(words, " ", &state), "a");
  EXPECT_STREQ(vekstrtok(nullptr, " ", &state), "b");
  EXPECT_STREQ(vekstrtok(nullptr, " ", &state), "c");
  EXPECT_EQ(vekstrtok(nullptr, " ", &state), nullptr);
}

TEST(ServerName, DefaultsBeforeTheVersionIsSet) {
  EXPECT_STREQ(getDefaultServerTitle(), "Application Server");
}

// Each letter needs a fresh process: the naming is set once.
TEST(ServerNameDeathTest, DerivedNamesByLetter) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    char letter;
    const char* ini;
    const char* prefix;
    const char* display;
  };
  const Case cases[] = {
      {'5', "qb5srv.ini", "QB5", "QB5"},          {'6', "qb6srv.ini", "QB6", "QB6"},
      {'7', "re7srv.ini", "RE7", "RE7"},          {'8', "qj8srv.ini", "QJ8", "QJ8"},
      {'p', "halvor.ini", "Tamrix", "ORVANE"},    {'T', "orvanehalvor.ini", "ORVANE", "ORVANE"},
      {'x', "orvanehalvor.ini", "ORV", "ORV"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          const bool before = getQBversion() == 0 && strcmp(getQBPrefix(), "RE7") == 0 &&
                              strcmp(getDisplayPrefix(), "RE7") == 0 && getQBIniName()[0] == 0;
          setQBversion(c.letter);
          setQBversion('5');  // a second call changes nothing
          const bool after = getQBversion() == toupper(c.letter) && strcmp(getQBIniName(), c.ini) == 0 &&
                             strcmp(getQBPrefix(), c.prefix) == 0 && strcmp(getDisplayPrefix(), c.display) == 0;
          _exit(before && after ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.letter;
  }
}

}  // namespace
