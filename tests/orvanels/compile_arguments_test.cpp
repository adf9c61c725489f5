#include "orvanels/compile_arguments.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "log_capture.h"
#include "orvanels/utils.h"
#include "scoped_config.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

// "{W}" stands for the workspace folder, with its "/".
std::string At(const std::string& folder, const std::string& text) { return ReplaceAll(text, "{W}", folder); }

std::vector<std::string> At(const std::string& folder, const std::vector<std::string>& texts) {
  std::vector<std::string> result;
  for (const std::string& text : texts) result.push_back(At(folder, text));
  return result;
}

std::vector<std::string> Sorted(const std::unordered_set<Directory>& folders) {
  std::vector<std::string> paths;
  for (const Directory& folder : folders) paths.push_back(folder.path);
  std::sort(paths.begin(), paths.end());
  return paths;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class CompileArgumentsTest : public ::testing::Test {
 protected:
  CompileArgumentsTest() : w_(dir_.path() + "/") {
    dir_.MakeDir("inc");
    dir_.MakeDir("sys");
    dir_.MakeDir("tools");
    dir_.Write("a.gdw");
    dir_.Write("src/a.gdw");
    dir_.Write("gcc.exe");
  }

  LogCapture log_;  // keeps the expected warnings off the test output
  TempDir dir_;
  std::string w_;
  ScopedConfig config_;
};

TEST(SourceFileLanguage, DecidesByTheCaseSensitiveSuffix) {
  struct Case {
    const char* path;
    LanguageId language;
  } cases[] = {
      {"/w/x.c", LanguageId::C},          {"/w/x.cpp", LanguageId::Cpp},     {"/w/x.cc", LanguageId::Cpp},
      {"/w/x.mm", LanguageId::ObjCpp},    {"/w/x.m", LanguageId::ObjC},      {"/w/x.gdw", LanguageId::Norel},
      {"/w/x.c.gdw", LanguageId::Norel},  {"/w/x.GDW", LanguageId::Unknown}, {"/w/x.C", LanguageId::Unknown},
      {"/w/x.gdx", LanguageId::Unknown},  {"/w/x.prg", LanguageId::Unknown}, {"/w/x.4gl", LanguageId::Unknown},
      {"/w/x.yelk", LanguageId::Unknown}, {"/w/gdw", LanguageId::Unknown},   {"", LanguageId::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(SourceFileLanguage(c.path), c.language) << c.path;
}

TEST_F(CompileArgumentsTest, ConvertsOneCommand) {
  const std::vector<std::string> kAdded = {"-Wno-unknown-warning-option", "-fparse-all-comments"};
  struct Case {
    const char* what;
    std::string file = "{W}a.gdw";
    std::vector<std::string> arguments;
    std::vector<std::string> expected;  // before the added arguments
    bool added = true;                  // followed by kAdded
    std::vector<std::string> angle;
    std::vector<std::string> quote;
    ProjectMode mode = ProjectMode::DirectoryListing;
  } cases[] = {
      {.what = "separate -I: the folder is collected, the value kept as written",
       .arguments = {"%norellang", "-I", "inc", "a.gdw"},
       .expected = {"norellang", "-working-directory={W}", "-I", "inc", "{W}a.gdw"},
       .angle = {"{W}inc/"}},
      {.what = "joined -I stays, --sysroot= is always rewritten",
       .arguments = {"gcc", "-I{W}inc", "--sysroot=sys", "a.gdw"},
       .expected = {"gcc", "-working-directory={W}", "-I{W}inc", "--sysroot={W}sys", "{W}a.gdw"},
       .angle = {"{W}inc/"}},
      {.what = "quote and angle folders; a missing folder is collected unnormalised",
       .arguments = {"gcc", "-iquote", "inc", "-isystem{W}sys", "-Imissing", "/Iinc", "a.gdw"},
       .expected = {"gcc", "-working-directory={W}", "-iquote", "inc", "-isystem{W}sys", "-Imissing", "/Iinc",
                    "{W}a.gdw"},
       .angle = {"{W}inc/", "{W}missing/", "{W}sys/"},
       .quote = {"{W}inc/"}},
      {.what = "-o drops its argument, and so does -objc-arc, which begins with -o",
       .arguments = {"gcc", "-o", "out.o", "-objc-arc", "x", "a.gdw"},
       .expected = {"gcc", "-working-directory={W}", "{W}a.gdw"}},
      {.what = "the single and the paired blacklists",
       .arguments = {"gcc", "-c", "-MD", "-MMD", "-MF", "dep.d", "-march=native", "/Yuhdr.h", "-Xnorellang", "-x",
                     "-DKEEP", "a.gdw"},
       .expected = {"gcc", "-working-directory={W}", "-DKEEP", "{W}a.gdw"}},
      {.what = "archives and objects go; a path ending in the file's name is resolved",
       .arguments = {"gcc", "lib.a", "obj.o", "src/a.gdw"},
       .expected = {"gcc", "-working-directory={W}", "{W}src/a.gdw"}},
      {.what = "a paired blacklist item as the last argument",
       .arguments = {"gcc", "a.gdw", "-MF"},
       .expected = {"gcc", "-working-directory={W}", "{W}a.gdw"}},
      {.what = "%c items belong to C files",
       .file = "{W}x.c",
       .arguments = {"%norellang", "%c -std=c99", "%cpp -std=c++17"},
       .expected = {"norellang", "-working-directory={W}", "-std=c99"}},
      {.what = "%cpp items belong to C++ files, where %norellang is the C++ driver",
       .file = "{W}x.cpp",
       .arguments = {"%norellang", "%c -std=c99", "%cpp -std=c++17"},
       .expected = {"norellang++", "-working-directory={W}", "-std=c++17"}},
      {.what = "neither for a Norel file",
       .arguments = {"%norellang", "%c -std=c99", "%cpp -std=c++17"},
       .expected = {"norellang", "-working-directory={W}"}},
      {.what = "a launcher chain keeps the last word, resolved when it is a path",
       .arguments = {"ccache", "tools/../gcc.exe", "-c", "a.gdw"},
       .expected = {"{W}gcc.exe", "-working-directory={W}", "{W}a.gdw"}},
      {.what = "a versioned word extends the compiler command; a name with a short suffix ends it",
       .arguments = {"ccache", "g++-7.2", "other.c", "a.gdw"},
       .expected = {"g++-7.2", "-working-directory={W}", "other.c", "{W}a.gdw"}},
      {.what = "the source file itself ends the compiler command",
       .arguments = {"ccache", "{W}a.gdw"},
       .expected = {"ccache", "-working-directory={W}", "{W}a.gdw"}},
      {.what = "with a database command the compiler is the first word alone",
       .arguments = {"ccache", "gcc", "a.gdw"},
       .expected = {"ccache", "-working-directory={W}", "gcc", "{W}a.gdw"},
       .mode = ProjectMode::CompilationDatabase},
      {.what = "cl style from the first word, any letter case: values resolved, nothing added",
       .arguments = {"C:\\Tools\\CL.EXE", "/I", "inc", "-Iinc", "-DX", "a.gdw"},
       .expected = {"C:\\Tools\\CL.EXE", "/I", "{W}inc", "-I{W}inc", "-DX", "{W}a.gdw"},
       .added = false,
       .angle = {"{W}inc/"}},
      {.what = "the last --driver-mode= decides: g++",
       .arguments = {"norellang", "--driver-mode=cl", "--driver-mode=g++", "a.gdw"},
       .expected = {"norellang", "-working-directory={W}", "--driver-mode=cl", "--driver-mode=g++", "{W}a.gdw"}},
      {.what = "the last --driver-mode= decides: cl",
       .arguments = {"norellang", "--driver-mode=g++", "--driver-mode=cl", "a.gdw"},
       .expected = {"norellang", "--driver-mode=g++", "--driver-mode=cl", "{W}a.gdw"},
       .added = false},
      {.what = "an existing -working-directory and added arguments are not doubled",
       .arguments = {"gcc", "-working-directory=x", "-Wno-unknown-warning-option", "-fparse-all-comments", "a.gdw"},
       .expected = {"gcc", "-working-directory=x", "-Wno-unknown-warning-option", "-fparse-all-comments", "{W}a.gdw"},
       .added = false},
      {.what = "an entry of the project listing",
       .arguments = {"{W}a.gdw"},
       .expected = {"{W}a.gdw", "-working-directory={W}"}},
      {.what = "no arguments: the path alone", .arguments = {}, .expected = {}, .added = false},
  };
  for (const Case& c : cases) {
    ProjectConfig config;
    config.mode = c.mode;
    Project::Entry entry =
        GetCompilationEntryFromCompileCommandEntry(&config, {w_, At(w_, c.file), "", At(w_, c.arguments)});
    std::vector<std::string> expected = At(w_, c.expected);
    if (c.added) expected.insert(expected.end(), kAdded.begin(), kAdded.end());
    EXPECT_EQ(entry.path.path, At(w_, c.file)) << c.what;
    EXPECT_FALSE(entry.isInferred) << c.what;
    EXPECT_EQ(entry.arguments, expected) << c.what;
    EXPECT_EQ(Sorted(config.angleDirectories), At(w_, c.angle)) << c.what;
    EXPECT_EQ(Sorted(config.quoteDirectories), At(w_, c.quote)) << c.what;
  }
}

TEST_F(CompileArgumentsTest, AddsTheExtraArgumentsTheResourceFolderAndCommentsBySetting) {
  struct Case {
    int comments;
    std::string resource;
    std::vector<std::string> expected;
  } cases[] = {
      {2, "/res", {"-DX", "-resource-dir=/res", "-Wno-unknown-warning-option", "-fparse-all-comments"}},
      {1, "/res", {"-DX", "-resource-dir=/res", "-Wno-unknown-warning-option"}},
      {3, "", {"-DX", "-Wno-unknown-warning-option", "-fparse-all-comments"}},
  };
  for (const Case& c : cases) {
    config_->index.comments = c.comments;
    ProjectConfig config;
    config.extraArguments = {"-DX"};
    config.resourceDirectory = c.resource;
    Project::Entry entry = GetCompilationEntryFromCompileCommandEntry(&config, {w_, w_ + "a.gdw", "", {"gcc"}});
    std::vector<std::string> expected = {"gcc", "-working-directory=" + w_};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(entry.arguments, expected) << c.comments << " " << c.resource;
  }
}

TEST_F(CompileArgumentsTest, NormalisationCacheWarnsOncePerTextAndLoad) {
  LogCapture log;
  NormalizationCache cache;
  EXPECT_EQ(cache.Get(w_ + "src/../a.gdw").path, w_ + "a.gdw");
  EXPECT_EQ(cache.Get(w_ + "missing").path, w_ + "missing");
  EXPECT_EQ(cache.Get(w_ + "missing").path, w_ + "missing");
  EXPECT_EQ(Count(log.Text(), "Failed to normalize " + w_ + "missing\n"), 1u);

  // The next load looks afresh.
  NormalizationCache nextLoad;
  EXPECT_EQ(nextLoad.Get(w_ + "missing").path, w_ + "missing");
  EXPECT_EQ(Count(log.Text(), "Failed to normalize " + w_ + "missing\n"), 2u);
}

}  // namespace
