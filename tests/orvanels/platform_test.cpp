#include "orvanels/platform.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "orvanels/log.h"
#include "orvanels/utils.h"
#include "temp_tree.h"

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
  TempTree tree;
  std::string cwd = std::filesystem::canonical(tree.root());
  struct Case {
    const char* path;
    std::string normalized;
  } cases[] = {
      {"/a/./b/../c/", "/a/c"}, {"/..", "/"},      {"//x", "/x"},         {"/", "/"},
      {"a", cwd + "/a"},        {"./a/../b", cwd + "/b"}, {"/a/b/../../..", "/"}, {"/A/B", "/A/B"},
  };
  for (const Case& c : cases) {
    auto result = InDirectory(tree.root(), [&] { return NormalizePath(c.path, false, true); });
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
  TempTree tree;
  std::string file = tree.File("dir/file.gdw", "x");
  tree.Folder("dir/sub");
  std::filesystem::create_symlink(tree.Path("dir/sub"), tree.Path("link"));
  std::string root = tree.root();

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
  TempTree tree;
  EXPECT_TRUE(StartsWith(tree.root(), "/tmp/dodavi-"));
  EXPECT_EQ(tree.root().size(), std::string("/tmp/dodavi-XXXXXX").size());
  EXPECT_TRUE(std::filesystem::is_directory(tree.root()));

  std::string file = tree.File("f");
  std::filesystem::create_symlink(file, tree.Path("l"));
  std::filesystem::create_symlink(tree.Path("gone"), tree.Path("dangling"));
  EXPECT_TRUE(IsSymLink(tree.Path("l")));
  EXPECT_TRUE(IsSymLink(tree.Path("dangling")));
  EXPECT_FALSE(IsSymLink(file));
  EXPECT_FALSE(IsSymLink(tree.Path("none")));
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
