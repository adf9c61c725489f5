// Include completion: the item of an include path, the background scan of a
// temporary tree and the files the editor opens.
#include "orvanels/include_complete.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "orvanels/config.h"
#include "orvanels/lsp.h"
#include "orvanels/project.h"
#include "tests/support/temp_dir.h"
#include "text_fingerprint.h"
#include "threaded_child.h"

namespace {

class IncludeCompleteTest : public ::testing::Test {
 protected:
  void SetUp() override { SKIP_UNLESS_THREADED_CHILD(); }
  IncludeCompleteTest() {
    static Config config;
    config = Config();
    g_config = &config;
  }

  // Waits for the scan; a scan that never ends fails the test.
  static void AwaitScan(IncludeComplete& includes) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (includes.scanning) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the scan did not end";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  static const lsCompletionItem* Find(const IncludeComplete& includes, const std::string& includePath) {
    auto it = includes.itemIndexByIncludePath.find(includePath);
    return it == includes.itemIndexByIncludePath.end() ? nullptr : &includes.items[it->second];
  }

  testsupport::TempDir tree_;
  Project project_;
};

}  // namespace

TEST_F(IncludeCompleteTest, LabelsAreCutToTheConfiguredSize) {
  const std::string path = "modules/finance/ledger/entries/posting.h";  // 40 characters
  struct Case {
    int maxSize;
    std::string path;
    std::string label;
  } cases[] = {
      {30, path, "..nce/ledger/entries/posting.h"},
      {30, path.substr(10), path.substr(10)},
      {40, path, path},
      {2, path, ".."},
      {1, path, ".."},
      {0, path, path},
      {-5, path, path},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxSize);
    g_config->completion.includeMaxPathSize = c.maxSize;
    lsCompletionItem item = BuildCompletionItem(c.path, true, false);
    EXPECT_EQ(item.label, c.label);
    EXPECT_EQ(item.detail, c.path);
    ASSERT_TRUE(item.textEdit);
    EXPECT_EQ(item.textEdit->newText, c.path);
    EXPECT_EQ(item.kind, 17);
    EXPECT_EQ(item.priority, 1u);
    EXPECT_TRUE(item.useAngleBrackets);
  }
  lsCompletionItem standard = BuildCompletionItem("vector", false, true);
  EXPECT_EQ(standard.kind, 9);
  EXPECT_EQ(standard.priority, 2u);
  EXPECT_FALSE(standard.useAngleBrackets);
}

TEST_F(IncludeCompleteTest, AScanFindsTheStandardNamesThenTheProjectsFiles) {
  std::string root = tree_.MakeDir("root") + "/";
  tree_.Write("root/a.h");
  tree_.Write("root/sub/b.hpp");
  tree_.Write("root/notes.txt");
  tree_.Write("root/.hidden/x.h");
  tree_.Write("root/string.h");
  tree_.Write("root/shared.h");
  tree_.Write("quote/shared.h");
  tree_.Write("angle/shared.h");
  tree_.Write("angle/only.h");
  tree_.Write("angle/deep/LIB.CH");
  g_config->projectRoot = root;
  project_.quoteIncludeDirectories = {Directory(AbsolutePath(tree_ / "quote"))};
  project_.angleIncludeDirectories = {Directory(AbsolutePath(tree_ / "angle")),
                                      Directory(AbsolutePath(tree_ / "missing"))};

  IncludeComplete includes(&project_);
  includes.Rescan();
  AwaitScan(includes);
  ASSERT_GE(includes.items.size(), 177u);
  std::vector<std::string> standard;
  for (size_t i = 0; i < 177; ++i) standard.push_back(includes.items[i].label);
  EXPECT_EQ(TextFingerprint(standard), 0xb4457a8510cde21ULL);
  EXPECT_EQ(standard.front(), "aio.h");
  EXPECT_EQ(standard.back(), "wordexp.h");

  std::vector<std::string> found;
  for (size_t i = 177; i < includes.items.size(); ++i) found.push_back(includes.items[i].detail);
  std::sort(found.begin(), found.end());
  // Suffixes are exact, so "LIB.CH" is not an include; a project "string.h"
  // stands beside the standard one.
  EXPECT_EQ(found, (std::vector<std::string>{"a.h", "only.h", "shared.h", "string.h", "sub/b.hpp"}));
  EXPECT_FALSE(Find(includes, "shared.h")->useAngleBrackets);  // quotes win
  EXPECT_TRUE(Find(includes, "only.h")->useAngleBrackets);
  EXPECT_EQ(includes.itemIndexByAbsolutePath.count(root + "sub/b.hpp"), 1u);

  // A rescan starts from empty; a filter made by an earlier scan stays.
  g_config->completion.includeBlacklist = {".*/sub/.*"};
  includes.Rescan();
  AwaitScan(includes);
  ASSERT_NE(includes.pathFilter, nullptr);
  EXPECT_EQ(Find(includes, "sub/b.hpp"), nullptr);
  EXPECT_NE(Find(includes, "a.h"), nullptr);
  g_config->completion.includeBlacklist = {};
  includes.Rescan();
  AwaitScan(includes);
  EXPECT_EQ(Find(includes, "sub/b.hpp"), nullptr);
}

TEST_F(IncludeCompleteTest, AnOpenedFileIsCutByTheLongestMatchingFolder) {
  g_config->projectRoot = "/w/";
  project_.quoteIncludeDirectories = {Directory(AbsolutePath("/w/inc")), Directory(AbsolutePath("/w/q"))};
  project_.angleIncludeDirectories = {Directory(AbsolutePath("/w/inc/sys")), Directory(AbsolutePath("/w/abc")),
                                      Directory(AbsolutePath("/w/q"))};
  IncludeComplete includes(&project_);
  struct Case {
    std::string file;
    std::string includePath;  // empty: no item
    bool angle;
  } cases[] = {
      {"/w/inc/sys/x.h", "x.h", true},     // the longer angle folder wins
      {"/w/abc/y.h", "y.h", true},
      {"/w/q/e.h", "e.h", false},          // an angle folder as long as the quote one does not win
      {"/w/inc/z.h", "z.h", false},
      {"/w/top.hh", "top.hh", false},
      {"/elsewhere/e.h", "/elsewhere/e.h", false},
      {"/w/prog.norel", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    includes.AddFile(c.file);
    if (c.includePath.empty()) {
      EXPECT_EQ(includes.itemIndexByAbsolutePath.count(c.file), 0u);
      continue;
    }
    const lsCompletionItem* item = Find(includes, c.includePath);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->useAngleBrackets, c.angle);
  }
  // Already held: no second item, but quotes win.
  size_t count = includes.items.size();
  project_.angleIncludeDirectories = {Directory(AbsolutePath("/other"))};
  project_.quoteIncludeDirectories = {Directory(AbsolutePath("/w/inc/sys"))};
  includes.AddFile("/w/inc/sys/x.h");
  EXPECT_EQ(includes.items.size(), count);
  EXPECT_FALSE(Find(includes, "x.h")->useAngleBrackets);
}

TEST_F(IncludeCompleteTest, ScansEndOverLoopsUnreadableFoldersAndManyFiles) {
  std::string root = tree_.MakeDir("root") + "/";
  for (int folder = 0; folder < 100; ++folder) {
    std::string dir = tree_.MakeDir("root/d" + std::to_string(folder)) + "/";
    for (int file = 0; file < 1000; ++file) close(creat((dir + std::to_string(file) + ".h").c_str(), 0644));
  }
  std::filesystem::create_directory_symlink(root, root + "loop");
  tree_.Write("root/locked/hidden.h");
  chmod((root + "locked").c_str(), 0);
  g_config->projectRoot = root;

  IncludeComplete includes(&project_);
  includes.Rescan();
  includes.Rescan();  // ignored while the first runs
  // Files opened meanwhile go in under the lock.
  for (int i = 0; i < 200; ++i) includes.AddFile(root + "opened" + std::to_string(i) + ".h");
  AwaitScan(includes);
  EXPECT_EQ(includes.items.size(), 177u + 100000u + 200u + (getuid() == 0 ? 1u : 0u));
  EXPECT_NE(Find(includes, "opened199.h"), nullptr);
  EXPECT_NE(Find(includes, "d99/999.h"), nullptr);
}
