// Project loading in the running language server: initialize and
// workspace/didChangeConfiguration over real workspaces.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ls_session.h"

namespace {

const char kDidChangeConfiguration[] =
    R"({"jsonrpc":"2.0","method":"workspace/didChangeConfiguration","params":{"settings":{}}})";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

std::string Loaded(size_t files) {
  return "[perf] Loaded compilation entries (" + std::to_string(files) + " files) took ";
}

// Initializes the session on `root` with one indexer and waits until the
// load is over. The reply comes before the load; a large workspace in the
// sanitizer build may take longer than one reply's time limit to load.
void Initialize(LsSession& session, const std::string& root) {
  session.Send(InitializeRequest("1", root, R"({"index":{"threads":1}})"));
  session.Next();  // the "Initializing" log message
  EXPECT_TRUE(Contains(session.Next(), R"("id":1,"result":{"capabilities")"));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (!Contains(session.Log(), "[perf] Loaded compilation entries (") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  session.Sync(900);
}

void Reload(LsSession& session) {
  session.Send(kDidChangeConfiguration);
  session.Sync(901);
}

TEST(NorelsProject, InitializeAndReloadCountTheSourcesBelowARootArgumentsFile) {
  TempDir root, outside;
  root.Write(".dodavi");
  for (const char* name : {"a.c", "b.cpp", "c.cc", "d.m", "e.mm", "f.gdw", "g.GDW", "h.c.gdw", "i.prg", ".hidden/j.gdw",
                           "sub/k.gdw", "sub/deeper/l.GDW"})
    root.Write(name);
  root.Write("sub/.dodavi", "-DSUB\n");
  root.Write("sub/deeper/.dodavi", "# only a comment\n");
  outside.Write("linked.gdw");
  std::filesystem::create_directory_symlink(outside.path(), root / "linked");

  LsSession session;
  Initialize(session, root.path());
  std::string log = session.Log();
  EXPECT_TRUE(Contains(log, Loaded(8))) << log;
  for (const char* file : {".dodavi", "sub/.dodavi", "sub/deeper/.dodavi"})
    EXPECT_EQ(Count(log, "Using .dodavi arguments from " + root / file + "\n"), 1u) << file;

  root.Write("new/m.gdw");
  root.Write("n.mm");
  std::filesystem::remove(root / "a.c");
  Reload(session);
  log = session.Log();
  EXPECT_TRUE(Contains(log, Loaded(9))) << log;
  EXPECT_EQ(Count(log, "Using .dodavi arguments from " + root / "sub/.dodavi\n"), 2u);
}

TEST(NorelsProject, WithoutARootArgumentsFileNothingIsLoadedUntilOneAppears) {
  TempDir root;
  root.Write("a.gdw");
  root.Write("sub/.dodavi");
  root.Write("sub/b.gdw");

  LsSession session;
  Initialize(session, root.path());
  EXPECT_TRUE(Contains(session.Log(), Loaded(0)));
  EXPECT_FALSE(Contains(session.Log(), "Using .dodavi arguments"));

  root.Write(".dodavi");
  Reload(session);
  EXPECT_TRUE(Contains(session.Log(), Loaded(2)));
}

// Files named by the C library: faster than streams for many files.
void Touch(const std::string& path) {
  int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0) << path;
  close(fd);
}

TEST(NorelsProject, OddWorkspacesAreLoadedAndTheNextRequestIsAnswered) {
  TempDir root;
  root.Write(".dodavi");
  // A large workspace: 100,000 sources in 100 folders.
  for (int folder = 0; folder < 100; ++folder) {
    std::string path = root.MakeDir("many/" + std::to_string(folder)) + "/";
    for (int file = 0; file < 1000; ++file) Touch(path + std::to_string(file) + ".gdw");
  }
  root.Write("with blank.gdw");
  root.Write("\xff\xfe latin1 \xe9.gdw");
  root.Write("folder/.dodavi/inside.gdw");  // a folder named like the arguments file
  std::filesystem::create_directory_symlink(root.path(), root / "folder/loop");  // never entered
  std::filesystem::create_symlink("self", root / "self");                        // cannot be examined: logged, skipped
  // A path of more than 4,096 bytes: logged, skipped.
  std::string deep = root.MakeDir("deep");
  while (deep.size() + 201 < 4090)
    deep = root.MakeDir(deep.substr(root.path().size() + 1) + "/" + std::string(200, 'd'));
  std::string tooLong = std::string(4100 - deep.size() - 1 - 4, 'x') + ".gdw";
  int fd = open(deep.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  close(openat(fd, tooLong.c_str(), O_CREAT | O_WRONLY, 0644));
  const size_t expected = 100000 + 3;

  LsSession session;
  Initialize(session, root.path());
  std::string log = session.Log();
  EXPECT_TRUE(Contains(log, Loaded(expected)));
  EXPECT_TRUE(Contains(log, "Unable to read file self when reading directory "));
  EXPECT_TRUE(Contains(log, "Unable to read file " + tooLong + " when reading directory "));
  unlinkat(fd, tooLong.c_str(), 0);  // the folder's clean-up cannot name it
  close(fd);
}

}  // namespace
