#include "orvanels/platform.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <thread>

#include "orvanels/log.h"
#include "orvanels/utils.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

// Runs `fn` with `dir` as the working directory.
template <typename Fn>
auto InDirectory(const std::string& dir, Fn fn) {
  auto saved = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  auto result = fn();
  std::filesystem::current_path(saved);
  return result;
}

}  // namespace

TEST(NormalizePath, FoldsComponentsWithoutCheckingExistence) {
  TempDir tree;
  std::string cwd = std::filesystem::canonical(tree.path());
  struct Case {
    const char* path;
    std::string normalized;
  } cases[] = {
      {"/a/./b/../c/", "/a/c"}, {"/..", "/"},      {"//x", "/x"},         {"/", "/"},
      {"a", cwd + "/a"},        {"./a/../b", cwd + "/b"}, {"/a/b/../../..", "/"}, {"/A/B", "/A/B"},
  };
  for (const Case& c : cases) {
    auto result = InDirectory(tree.path(), [&] { return NormalizePath(c.path, false, true); });
    ASSERT_TRUE(result) << c.path;
    EXPECT_EQ(result->path, c.normalized) << c.path;
  }
}

TEST(NormalizePath, EmptyPathsFail) {
  errno = 0;
  EXPECT_FALSE(NormalizePath("", false));
  EXPECT_EQ(errno, EINVAL);
  EXPECT_FALSE(NormalizePath(std::string("\0a", 2), false));
  EXPECT_EQ(errno, ENOENT);
}

TEST(NormalizePath, ChecksExistenceAgainstARealTree) {
  TempDir tree;
  std::string file = tree.Write("dir/file.gdw", "x");
  tree.MakeDir("dir/sub");
  std::filesystem::create_symlink((tree / "dir/sub"), (tree / "link"));
  std::string root = tree.path();

  EXPECT_EQ(NormalizePath(root + "/dir/./sub/../file.gdw", true)->path, file);
  EXPECT_EQ(NormalizePath(root + "/link/", true)->path, root + "/link");  // links are kept

  errno = 0;
  EXPECT_FALSE(NormalizePath(root + "/dir/file.gdw/x", true));
  EXPECT_EQ(errno, ENOTDIR);
  errno = 0;
  EXPECT_FALSE(NormalizePath(root + "/dir/missing", true));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(NormalizePath(root + "/missing/..", true));
  // Without the check the same paths fold.
  EXPECT_EQ(NormalizePath(root + "/missing/../dir", false)->path, root + "/dir");
}

TEST(Platform, SymbolicLinksAndTemporaryFolders) {
  std::optional<AbsolutePath> made = TryMakeTempDirectory();
  ASSERT_TRUE(made.has_value());
  EXPECT_TRUE(StartsWith(made->path, "/tmp/dodavi-"));
  EXPECT_EQ(made->path.size(), std::string("/tmp/dodavi-XXXXXX").size());
  EXPECT_TRUE(std::filesystem::is_directory(made->path));
  std::filesystem::remove(made->path);

  TempDir tree;

  std::string file = tree.Write("f");
  std::filesystem::create_symlink(file, (tree / "l"));
  std::filesystem::create_symlink((tree / "gone"), (tree / "dangling"));
  EXPECT_TRUE(IsSymLink((tree / "l")));
  EXPECT_TRUE(IsSymLink((tree / "dangling")));
  EXPECT_FALSE(IsSymLink(file));
  EXPECT_FALSE(IsSymLink((tree / "none")));
}

TEST(Platform, ExecutablePathIsResolved) {
  std::string path = GetExecutablePath().path;
  EXPECT_EQ(path, std::filesystem::canonical("/proc/self/exe").string());
  EXPECT_TRUE(EndsWith(path, "/test_orvanels"));
}

TEST(Platform, ThreadNamesReachTheLogAndTheSystem) {
  std::string systemName, logName;
  std::thread([&] {
    SetCurrentThreadName("indexer0");
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    systemName = name;
    logName = lslog::ThreadName();
    // A name too long for the system is still the log's.
    SetCurrentThreadName("a-name-longer-than-fifteen");
    logName += "|" + lslog::ThreadName();
  }).join();
  EXPECT_EQ(systemName, "indexer0");
  EXPECT_EQ(logName, "indexer0|a-name-longer-than-fifteen");
}

TEST(Platform, TraceMeStopsOnlyWhenAsked) {
  // The stop is observed from the parent: the child reports itself stopped.
  for (bool set : {false, true}) {
    pid_t pid = fork();
    if (pid == 0) {
      // Its own process group, so that the group is not orphaned (the system
      // drops terminal stops sent to orphaned groups).
      setpgid(0, 0);
      if (set)
        setenv("DODAVI_TRACEME", "", 1);
      else
        unsetenv("DODAVI_TRACEME");
      TraceMe();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, WUNTRACED);
    EXPECT_EQ(WIFSTOPPED(status), set);
    if (WIFSTOPPED(status)) {
      kill(pid, SIGCONT);
      waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}
