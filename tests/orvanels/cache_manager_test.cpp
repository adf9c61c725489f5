#include "orvanels/cache_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "log_capture.h"
#include "scoped_config.h"
#include "tests/support/temp_dir.h"

using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

TEST(CacheManager, GetCachePathGivesEachRootAFolderAndEachSourceOneName) {
  ScopedConfig config;
  struct Case {
    std::string cacheDirectory;
    std::string root;
    std::string source;
    std::string expected;
  } cases[] = {
      {"/c/", "/w/proj/", "/w/proj/a.gdw", "/c/@w@proj/a.gdw"},
      {"/c/", "/w/proj/", "/w/proj/src/a.gdw", "/c/@w@proj/src@a.gdw"},
      {"/c/", "/w/proj/", "/x.gdw", "/c/@@w@proj/@x.gdw"},
      {"/c/", "/w/proj/", "/w/project/a.gdw", "/c/@@w@proj/@w@project@a.gdw"},
      {"/c/", "C:/w/", "C:/w/a\\b:c.gdw", "/c/C@@w/a@b@c.gdw"},
      {"/c", "/w/proj/", "/w/proj/a.gdw", "/c@w@proj/a.gdw"},  // used as given
      {"", "/w/proj/", "/w/proj/a.gdw", "@w@proj/a.gdw"},
  };
  for (const Case& c : cases) {
    config->cacheDirectory = c.cacheDirectory;
    config->projectRoot = c.root;
    EXPECT_EQ(ICacheManager::Make()->GetCachePath(c.source), c.expected) << c.source;
  }
}

class CacheFilesTest : public ::testing::Test {
 protected:
  CacheFilesTest() : source_(dir_.Write("proj/src/a.gdw", "current text")) {
    config_->projectRoot = dir_ / "proj/";
    config_->cacheDirectory = dir_ / "cache/";
    cachePath_ = cache_->GetCachePath(source_);
  }

  IndexFile Index() const {
    IndexFile file{AbsolutePath(source_)};
    file.language = LanguageId::Norel;
    file.dependencies = {"/w/a.ch"};
    file.fileContents = std::string("indexed\0text", 12);
    return file;
  }

  LogCapture log_;
  TempDir dir_;
  ScopedConfig config_;
  std::string source_;
  std::shared_ptr<ICacheManager> cache_ = ICacheManager::Make();
  std::string cachePath_;
};

TEST_F(CacheFilesTest, WritesTheTextAndTheIndexAndLoadsThemBack) {
  std::filesystem::create_directories(std::filesystem::path(cachePath_).parent_path());
  IndexFile file = Index();
  cache_->WriteToCache(file);
  EXPECT_EQ(ReadFile(cachePath_), file.fileContents);
  EXPECT_EQ(ReadFile(cachePath_ + ".json"), Serialize(SerializeFormat::Json, file));

  std::unique_ptr<IndexFile> loaded = cache_->RawCacheLoad(source_);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->path.path, source_);
  EXPECT_EQ(loaded->fileContents, file.fileContents);
  EXPECT_EQ(loaded->dependencies, file.dependencies);
  EXPECT_EQ(loaded->language, LanguageId::Norel);
}

TEST_F(CacheFilesTest, RawCacheLoadNeedsBothFilesAndTheCurrentVersion) {
  std::filesystem::create_directories(std::filesystem::path(cachePath_).parent_path());
  IndexFile file = Index();
  std::string serialized = Serialize(SerializeFormat::Json, file);
  std::string json = serialized.substr(serialized.find('\n'));
  struct Case {
    const char* what;
    std::optional<std::string> text;
    std::optional<std::string> index;
    bool loads;
  } cases[] = {
      {"both", "t", serialized, true},
      {"an empty text is still a text", "", serialized, true},
      {"no text", std::nullopt, serialized, false},
      {"no index", "t", std::nullopt, false},
      {"another major version", "t", "15" + json, false},
      {"a truncated index", "t", serialized.substr(0, serialized.size() - 1), false},
      {"not JSON", "t", "16\n\x01\x02", false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(cachePath_);
    std::filesystem::remove(cachePath_ + ".json");
    if (c.text) dir_.Write(cachePath_.substr(dir_.path().size() + 1), *c.text);
    if (c.index) dir_.Write(cachePath_.substr(dir_.path().size() + 1) + ".json", *c.index);
    EXPECT_EQ(cache_->RawCacheLoad(source_) != nullptr, c.loads) << c.what;
  }
  // A folder in place of the text file cannot be read.
  std::filesystem::remove(cachePath_);
  std::filesystem::create_directory(cachePath_);
  EXPECT_FALSE(cache_->RawCacheLoad(source_));
}

TEST_F(CacheFilesTest, AMissingCacheFolderIsNeitherMadeNorFatal) {
  IndexFile file = Index();
  cache_->WriteToCache(file);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "cache"));
  EXPECT_NE(log_.Text().find("Cannot write to " + cachePath_ + "\n"), std::string::npos);
  EXPECT_NE(log_.Text().find("Cannot write to " + cachePath_ + ".json\n"), std::string::npos);
  EXPECT_FALSE(cache_->RawCacheLoad(source_));
}

TEST_F(CacheFilesTest, LoadCachedFileContentsReadsTheFileItself) {
  std::filesystem::create_directories(std::filesystem::path(cachePath_).parent_path());
  IndexFile file = Index();
  cache_->WriteToCache(file);
  EXPECT_EQ(cache_->LoadCachedFileContents(source_), "current text");
  dir_.Write("proj/empty.gdw");
  EXPECT_EQ(cache_->LoadCachedFileContents(dir_ / "proj/empty.gdw"), "");
  EXPECT_EQ(cache_->LoadCachedFileContents(dir_ / "proj/missing.gdw"), std::nullopt);
  EXPECT_EQ(cache_->LoadCachedFileContents(dir_ / "proj"), std::nullopt);
}

}  // namespace
