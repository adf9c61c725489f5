#include "vm/server/runcommand.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "lib_base/sockets.h"
#include "test_hooks.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

class RunCommandTest : public HookedTest {
 protected:
  int Run(const std::string& command, const char* folder = nullptr) {
    return RunCommandLinux(tString(command.c_str()), folder);
  }
  TempDir dir;
};

TEST_F(RunCommandTest, ReturnsTheShellStatus) {
  EXPECT_EQ(Run("exit 3"), 768);
  EXPECT_EQ(Run("true"), 0);
  EXPECT_TRUE(testhooks::Logs().empty());
}

TEST_F(RunCommandTest, AnUnknownCommandIsMinusOneAndWarns) {
  EXPECT_EQ(Run("no-such-command-anywhere-here"), -1);
  ASSERT_EQ(testhooks::Logs().size(), 1u);
  const std::string line = testhooks::Logs()[0].text;
  EXPECT_EQ(line.rfind("\n[WARN ][SERVER] [Thread ", 0), 0u) << line;
  EXPECT_NE(line.find("] System Call Failed, Errno: "), std::string::npos);
  EXPECT_NE(line.find(" Description: "), std::string::npos);
  EXPECT_EQ(line.substr(line.size() - 2), " \n");
}

TEST_F(RunCommandTest, ALongCommandRunsWhole) {
  // printf of 12,000 characters, then the marker: the end of the line must arrive.
  const std::string text(12000, 'x');
  const std::string out = dir / "long";
  EXPECT_EQ(Run("printf '%s' '" + text + "' > '" + out + "' && printf END >> '" + out + "'"), 0);
  EXPECT_EQ(ReadFile(out), text + "END");
}

// The folder reaches cd as one word: the command runs there and nothing
// hidden in the name runs anywhere.
TEST_F(RunCommandTest, FoldersAreOneWord) {
  const std::string names[] = {
      "with blank",
      "it's",
      "a;touch pwned;b",
      "$(touch pwned)",
      "`touch pwned`",
      "%s%n%s",
      "line\ntouch pwned",
      "-P",
      "-",
      "x' && touch pwned && '",
      "\\'; touch pwned",
      "*",
  };
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());  // relative folders, and a place for a stray "pwned"
  for (const std::string& name : names) {
    const std::string folder = dir.MakeDir(name);
    std::filesystem::remove(dir / "where");
    for (const std::string& given : {name, folder}) {
      EXPECT_EQ(Run("pwd > '" + (dir / "where") + "'", given.c_str()), 0) << given;
      EXPECT_EQ(ReadFile(dir / "where"), folder + "\n") << given;
    }
  }
  std::filesystem::current_path(before);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    EXPECT_NE(entry.path().filename(), "pwned") << entry.path();
}

TEST_F(RunCommandTest, AFolderThatCannotBeEnteredRunsNothing) {
  const std::string out = dir / "ran";
  const int status = Run("touch '" + out + "'", (dir / "missing").c_str());
  EXPECT_NE(status, 0);
  EXPECT_NE(status, -1);
  EXPECT_FALSE(testsupport::Exists(out));
  // Empty means no folder.
  EXPECT_EQ(Run("touch '" + out + "'", ""), 0);
  EXPECT_TRUE(testsupport::Exists(out));
}

TEST_F(RunCommandTest, ASecondCallerWaitsForTheFirst) {
  const std::string go = dir / "go";
  const std::string started = dir / "started";
  const std::string order = dir / "order";
  int first = -1, second = -1;
  std::thread a([&] {
    first =
        Run("touch '" + started + "'; while [ ! -e '" + go + "' ]; do sleep 0.01; done; echo first >> '" + order + "'");
  });
  while (!testsupport::Exists(started)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::thread b([&] { second = Run("echo second >> '" + order + "'"); });
  // Had the second run not waited, it would be written before the first.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  dir.Write("go");
  a.join();
  b.join();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(ReadFile(order), "first\nsecond\n");
}

TEST_F(RunCommandTest, OtherThreadsKeepTheirChildren) {
  const std::string go = dir / "go";
  int theirs = -1;
  std::thread other([&] {
    const std::string line = "while [ ! -e '" + go + "' ]; do sleep 0.01; done; exit 5";
    char sh[] = "/bin/sh";
    char c[] = "-c";
    char* argv[] = {sh, c, const_cast<char*>(line.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, sh, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) theirs = status;
  });
  EXPECT_EQ(Run("exit 3"), 768);
  EXPECT_EQ(Run("touch '" + go + "'"), 0);
  other.join();
  EXPECT_EQ(theirs, 5 << 8);
}

TEST_F(RunCommandTest, TheShellInheritsNoSocket) {
  tSocket listener("127.0.0.1", 0, SOCK_STREAM);
  ASSERT_TRUE(listener.Bind());
  ASSERT_TRUE(listener.Listen(1));
  tSocket client("127.0.0.1", listener.GetPort(), SOCK_STREAM);
  ASSERT_TRUE(client.Connect());
  std::unique_ptr<tSocket> accepted(listener.Accept());
  ASSERT_TRUE(accepted);
  const std::string out = dir / "fds";
  ASSERT_EQ(Run("ls /proc/$$/fd > '" + out + "'"), 0);
  std::string listed = "\n" + ReadFile(out);
  EXPECT_NE(listed.find("\n0\n"), std::string::npos) << listed;
  for (int fd : {listener.Handle(), client.Handle(), accepted->Handle()})
    EXPECT_EQ(listed.find("\n" + std::to_string(fd) + "\n"), std::string::npos) << fd << " in" << listed;
}

}  // namespace
