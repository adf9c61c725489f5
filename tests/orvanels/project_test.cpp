#include "orvanels/project.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "log_capture.h"
#include "orvanels/utils.h"
#include "scoped_config.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

using Arguments = std::vector<std::string>;

// A project holding these loaded entries, as Load would leave them.
void Fill(Project* project, const std::vector<std::pair<std::string, Arguments>>& loaded) {
  for (const auto& [path, arguments] : loaded) {
    project->entryIndexByPath[AbsolutePath(path)] = static_cast<int>(project->entries.size());
    project->entries.push_back(Project::Entry{AbsolutePath(path), arguments, false});
  }
}

std::vector<std::string> SortedPaths(const Project& project) {
  std::vector<std::string> paths;
  for (const Project::Entry& entry : project.entries) paths.push_back(entry.path.path);
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Every index value points at an entry of that path.
void ExpectIndexConsistent(const Project& project) {
  for (const auto& [path, position] : project.entryIndexByPath) {
    ASSERT_GE(position, 0);
    ASSERT_LT(position, static_cast<int>(project.entries.size()));
    EXPECT_EQ(project.entries[position].path, path);
  }
}

TEST(Project, FindCompilationEntryForFileReturnsTheKnownEntryOrGuessesFromTheClosestPath) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, Arguments>> loaded;
    std::string asked;
    Arguments expected;
    bool inferred = true;
  } cases[] = {
      {"an empty project", {}, "/w/a.gdw", {"%norellang", "/w/a.gdw"}},
      {"a known path, unchanged",
       {{"/w/src/a.gdw", {"norellang", "/w/src/a.gdw", "-DA"}}},
       "/w/src/a.gdw",
       {"norellang", "/w/src/a.gdw", "-DA"},
       false},
      {"the known file's path becomes the asked one",
       {{"/w/src/a.gdw", {"/w/src/a.gdw", "-working-directory=/w/"}}},
       "/w/src/b.gdw",
       {"/w/src/b.gdw", "-working-directory=/w/"}},
      {"one folder level apart beats two, whatever the order",
       {{"/w/lib/a.gdw", {"-DLIB"}}, {"/w/src/x/a.gdw", {"-DSRC"}}},
       "/w/src/b.gdw",
       {"-DSRC"}},
      {"equal scores keep the earlier entry",
       {{"/w/a/x.gdw", {"-DA"}}, {"/w/b/x.gdw", {"-DB"}}},
       "/w/c/x.gdw",
       {"-DA"}},
      {"the common suffix breaks a tie of prefixes",
       {{"/w/a/x.gdw", {"-DA"}}, {"/w/b/y.prg", {"-DB"}}},
       "/w/c/y.prg",
       {"-DB"}},
      {"every argument with the known file's base name is replaced",
       {{"/w/a.gdw", {"norellang", "other/a.gdw", "/w/a.gdw", "-DA", "a.gdwx"}}},
       "/w/b.gdw",
       {"norellang", "/w/b.gdw", "/w/b.gdw", "-DA", "a.gdwx"}},
  };
  for (const Case& c : cases) {
    Project project;
    Fill(&project, c.loaded);
    Project::Entry entry = project.FindCompilationEntryForFile(AbsolutePath(c.asked));
    EXPECT_EQ(entry.path.path, c.asked) << c.what;
    EXPECT_EQ(entry.arguments, c.expected) << c.what;
    EXPECT_EQ(entry.isInferred, c.inferred) << c.what;
    EXPECT_EQ(project.entries.size(), c.loaded.size()) << c.what << ": an inferred entry is never stored";
  }
}

TEST(Project, SetFlagsForFileReplacesALoadedEntryOrAddsOneThatOnlyGuessingSees) {
  Project project;
  Fill(&project, {{"/w/lib/z.gdw", {"-DZ"}}});
  project.SetFlagsForFile({"-DZZ"}, AbsolutePath("/w/lib/z.gdw"));
  EXPECT_EQ(project.entries.size(), 1u);
  EXPECT_EQ(project.FindCompilationEntryForFile(AbsolutePath("/w/lib/z.gdw")).arguments, Arguments{"-DZZ"});

  project.SetFlagsForFile({"-DSET", "/w/src/a.gdw"}, AbsolutePath("/w/src/a.gdw"));
  project.SetFlagsForFile({"-DSET2", "/w/src/a.gdw"}, AbsolutePath("/w/src/a.gdw"));
  ASSERT_EQ(project.entries.size(), 3u);
  EXPECT_EQ(project.entryIndexByPath.count(AbsolutePath("/w/src/a.gdw")), 0u);

  // Still inferred, from the first of its own two entries (equal scores).
  Project::Entry same = project.FindCompilationEntryForFile(AbsolutePath("/w/src/a.gdw"));
  EXPECT_TRUE(same.isInferred);
  EXPECT_EQ(same.arguments, (Arguments{"-DSET", "/w/src/a.gdw"}));
  Project::Entry sibling = project.FindCompilationEntryForFile(AbsolutePath("/w/src/b.gdw"));
  EXPECT_EQ(sibling.arguments, (Arguments{"-DSET", "/w/src/b.gdw"}));
}

class ProjectLoadTest : public ::testing::Test {
 protected:
  ProjectLoadTest() : root_(dir_.path() + "/") { config_->resourceDirectory = "/res"; }

  void Load() { project_.Load(AbsolutePath(root_)); }

  // The arguments of a loaded file: its own path, never ".dodavi" lines.
  Arguments LoadedArguments(const std::string& path) const {
    return {path, "-working-directory=" + root_, "-resource-dir=/res", "-Wno-unknown-warning-option",
            "-fparse-all-comments"};
  }

  LogCapture log_;
  TempDir dir_;
  std::string root_;
  ScopedConfig config_;
  Project project_;
};

TEST_F(ProjectLoadTest, WithoutARootArgumentsFileNothingIsLoaded) {
  dir_.Write("a.gdw");
  dir_.Write("sub/.dodavi", "-DX\n");
  for (std::string command : {"", "make-database"}) {
    config_->compilationDatabaseCommand = command;
    Load();
    EXPECT_TRUE(project_.entries.empty()) << command;
    EXPECT_TRUE(project_.entryIndexByPath.empty());
    EXPECT_EQ(project_.FindCompilationEntryForFile(AbsolutePath(root_ + "a.gdw")).arguments,
              (Arguments{"%norellang", root_ + "a.gdw"}));
  }
  EXPECT_NE(log_.Text().find("compile_commands.json norellang time took "), std::string::npos);
  EXPECT_NE(log_.Text().find("compile_commands.json our time took "), std::string::npos);
  EXPECT_EQ(log_.Text().find("Using .dodavi arguments"), std::string::npos);
}

TEST_F(ProjectLoadTest, ARootArgumentsFileMakesEverySourceBelowItAnEntry) {
  dir_.Write(".dodavi");
  for (const char* name : {"a.c", "b.cpp", "c.cc", "d.m", "e.mm", "f.gdw", "g.GDW", "h.c.gdw", "i.prg", "j.4gl",
                           ".hidden/k.gdw", ".l.gdw", "sub/m.gdw", "sub/deeper/n.cc", "with blank.gdw", "\xff\xfe.gdw"})
    dir_.Write(name);
  dir_.Write("sub/.dodavi", "  -DSUB  \n# comment\n\n-Iinc\n");
  dir_.Write("sub/deeper/.dodavi", "-DDEEP\n");
  TempDir outside;
  outside.Write("o.gdw");
  std::filesystem::create_directory_symlink(outside.path(), dir_ / "linked");
  std::filesystem::create_directory_symlink(dir_.path(), dir_ / "sub/loop");
  std::filesystem::create_symlink("self", dir_ / "self");  // a link to itself cannot be examined

  Load();

  std::vector<std::string> expected;
  for (const char* name : {"a.c", "b.cpp", "c.cc", "d.m", "e.mm", "f.gdw", "h.c.gdw", "sub/m.gdw", "sub/deeper/n.cc",
                           "with blank.gdw", "\xff\xfe.gdw"})
    expected.push_back(root_ + name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SortedPaths(project_), expected);
  ExpectIndexConsistent(project_);
  EXPECT_EQ(project_.entryIndexByPath.size(), expected.size());
  for (const Project::Entry& entry : project_.entries) {
    EXPECT_FALSE(entry.isInferred);
    EXPECT_EQ(entry.arguments, LoadedArguments(entry.path.path));
  }
  EXPECT_TRUE(project_.quoteIncludeDirectories.empty());
  EXPECT_TRUE(project_.angleIncludeDirectories.empty());

  std::string log = log_.Text();
  for (const char* file : {".dodavi", "sub/.dodavi", "sub/deeper/.dodavi"})
    EXPECT_NE(log.find("Using .dodavi arguments from " + root_ + file + "\n"), std::string::npos) << file;
  EXPECT_NE(log.find("Unable to read file self when reading directory " + root_), std::string::npos);
}

TEST_F(ProjectLoadTest, AReloadReplacesEverythingTheLastLoadAndTheClientLeft) {
  dir_.Write(".dodavi");
  for (const char* name : {"a.gdw", "b.gdw", "c.gdw"}) dir_.Write(name);
  Load();
  ASSERT_EQ(project_.entries.size(), 3u);
  project_.SetFlagsForFile({"-DSET"}, AbsolutePath(root_ + "a.gdw"));
  project_.SetFlagsForFile({"-DNEW"}, AbsolutePath(root_ + "new.gdw"));
  ASSERT_EQ(project_.entries.size(), 4u);

  std::filesystem::remove(dir_ / "a.gdw");
  std::filesystem::remove(dir_ / "c.gdw");
  dir_.Write("d/e.gdw");
  Load();
  EXPECT_EQ(SortedPaths(project_), (std::vector<std::string>{root_ + "b.gdw", root_ + "d/e.gdw"}));
  ExpectIndexConsistent(project_);
  EXPECT_EQ(project_.entryIndexByPath.size(), 2u);

  std::filesystem::remove(dir_ / ".dodavi");
  Load();
  EXPECT_TRUE(project_.entries.empty());
  EXPECT_TRUE(project_.entryIndexByPath.empty());
}

TEST_F(ProjectLoadTest, OddEntriesAreSkippedAndTheLoadCompletes) {
  dir_.Write(".dodavi");
  dir_.Write("a.gdw");
  // A folder named ".dodavi" is listed like any other folder.
  dir_.Write("sub/.dodavi/in.gdw");
  // Paths of 4,096 bytes or more are not listed. Folders are made one level
  // at a time, each below the last, as the whole path is too long to name.
  std::string name(200, 'n');
  int fd = open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  size_t length = root_.size();
  while (length + name.size() + 1 < 4096 - 10) {
    ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
    int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    length += name.size() + 1;
  }
  std::string shortName = std::string(4096 - 10 - length, 's') + ".gdw";  // a path just below the limit
  std::string longName = std::string(4096 - length, 'l') + ".gdw";        // and one just over it
  for (const std::string& file : {shortName, longName}) close(openat(fd, file.c_str(), O_CREAT | O_WRONLY, 0644));

  Load();
  // Removed here: the folder's clean-up cannot name it.
  unlinkat(fd, longName.c_str(), 0);
  close(fd);
  std::vector<std::string> paths = SortedPaths(project_);
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0], root_ + "a.gdw");
  EXPECT_EQ(GetBaseName(paths[1]), shortName);
  EXPECT_EQ(paths[2], root_ + "sub/.dodavi/in.gdw");
  EXPECT_NE(log_.Text().find("Unable to read file " + longName), std::string::npos);
}

TEST_F(ProjectLoadTest, ARootArgumentsFolderIsOpenedLikeTheFile) {
  // A folder can be opened for reading, so it passes the root test; its
  // files are listed like any other folder's.
  dir_.Write(".dodavi/in.gdw");
  dir_.Write("a.gdw");
  Load();
  EXPECT_EQ(SortedPaths(project_), (std::vector<std::string>{root_ + ".dodavi/in.gdw", root_ + "a.gdw"}));
  EXPECT_EQ(log_.Text().find("Using .dodavi arguments"), std::string::npos);
}

TEST_F(ProjectLoadTest, UnreadableFoldersAndArgumentsFilesAreSkipped) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for the superuser";
  dir_.Write(".dodavi");
  dir_.Write("a.gdw");
  dir_.Write("closed/b.gdw");
  dir_.Write("sub/.dodavi", "-DX\n");
  ASSERT_EQ(chmod((dir_ / "sub/.dodavi").c_str(), 0), 0);
  ASSERT_EQ(chmod((dir_ / "closed").c_str(), 0), 0);
  Load();
  EXPECT_EQ(SortedPaths(project_), (std::vector<std::string>{root_ + "a.gdw"}));
  EXPECT_NE(log_.Text().find("Using .dodavi arguments from " + root_ + "sub/.dodavi"), std::string::npos);
}

TEST_F(ProjectLoadTest, LookupsOnOtherThreadsSeeOneWholeLoadOrTheNext) {
  dir_.Write(".dodavi");
  for (int i = 0; i < 200; ++i) dir_.Write("f" + std::to_string(i) + ".gdw");
  Load();
  std::atomic<bool> done{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!done) {
      for (int i = 0; i < 200; i += 17) {
        AbsolutePath path(root_ + "f" + std::to_string(i) + ".gdw");
        Project::Entry entry = project_.FindCompilationEntryForFile(path);
        // Known or inferred, the entry always speaks of the asked file.
        if (entry.path != path || entry.arguments.empty() || entry.arguments[0] != path.path) ++bad;
      }
    }
  });
  for (int round = 0; round < 30; ++round) {
    if (round % 2) {
      std::filesystem::remove(dir_ / ("f" + std::to_string(round) + ".gdw"));
    } else {
      dir_.Write("g" + std::to_string(round) + ".gdw");
    }
    Load();
  }
  done = true;
  reader.join();
  EXPECT_EQ(bad, 0);
  ExpectIndexConsistent(project_);
}

}  // namespace
