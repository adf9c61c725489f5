#include "orvanels/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "log_capture.h"
#include "orvanels/siphash.h"
#include "tests/support/temp_dir.h"
#include "orvanels/platform.h"

using testsupport::TempDir;

TEST(Utils, TrimAndCharacterClassesAreAsciiOnly) {
  EXPECT_EQ(Trim(" \t\n\v\f\ra b\r\n"), "a b");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");
  EXPECT_FALSE(isUpper('\xC0'));
  EXPECT_FALSE(isAlnum('\xE9'));
  EXPECT_TRUE(isAlnum('7'));
  EXPECT_FALSE(isSpace('\x85'));
}

TEST(Utils, PrefixesSuffixesAndSearches) {
  EXPECT_TRUE(StartsWith("abc", ""));
  EXPECT_FALSE(StartsWith("ab", "abc"));
  EXPECT_TRUE(EndsWith("abc", ""));
  EXPECT_FALSE(EndsWith("c", "bc"));
  EXPECT_FALSE(AnyStartsWith({}, ""));
  EXPECT_TRUE(AnyStartsWith({"x", "abc"}, "ab"));
  EXPECT_TRUE(StartsWithAny("abc", {"z", "ab"}));
  EXPECT_TRUE(EndsWithAny("a.ch", {".h", ".ch"}));
  EXPECT_FALSE(EndsWithAny("a.ch", {}));
  EXPECT_TRUE(FindAnyPartial("abc", {"zz", ""}));
  EXPECT_FALSE(FindAnyPartial("abc", {"zz"}));
}

TEST(Utils, ReplaceAllAndSplitString) {
  EXPECT_EQ(ReplaceAll("x(-1)y(-1)", "(-1)", "(1)"), "x(1)y(1)");
  EXPECT_EQ(ReplaceAll("aaa", "aa", "a"), "aa");  // no rescanning
  EXPECT_EQ(SplitString("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitString("", ","), (std::vector<std::string>{""}));
  EXPECT_EQ(SplitString("a,", ","), (std::vector<std::string>{"a", ""}));
}

TEST(Utils, SipHashMatchesTheReferenceVectors) {
  // Key 00..0f, message 00..0e: the published SipHash-2-4 vectors.
  uint8_t key[16], message[15];
  for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 15; ++i) message[i] = static_cast<uint8_t>(i);
  uint8_t out[8];
  siphash(message, sizeof message, key, out, sizeof out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{0xe5, 0x45, 0xbe, 0x49, 0x61, 0xca, 0x29, 0xa1}));
  uint8_t wide[16];
  siphash(message, 0, key, wide, sizeof wide);
  EXPECT_EQ(std::vector<uint8_t>(wide, wide + 4), (std::vector<uint8_t>{0xa3, 0x81, 0x7f, 0x04}));

  EXPECT_EQ(HashUsr("c:@F@main"), HashUsr("c:@F@main"));
  EXPECT_NE(HashUsr("c:@F@main"), HashUsr("c:@F@mainx"));
}

TEST(Utils, PathPieces) {
  EXPECT_EQ(GetDirName("a/b/"), "a/");
  EXPECT_EQ(GetDirName("a/b"), "a/");
  EXPECT_EQ(GetDirName("file"), "./");
  EXPECT_EQ(GetBaseName("a/b/"), "a/b/");
  EXPECT_EQ(GetBaseName("a/b"), "b");
  EXPECT_EQ(GetBaseName("b"), "b");
  EXPECT_EQ(EscapeFileName("/home/u/proj/"), "@home@u@proj");
  EXPECT_EQ(EscapeFileName("c:\\x/y"), "c@@x@y");
  std::string path;
  EnsureEndsInSlash(path);
  EXPECT_EQ(path, "/");
  path = "/a/";
  EnsureEndsInSlash(path);
  EXPECT_EQ(path, "/a/");
}

TEST(Utils, IsAbsolutePath) {
  struct Case {
    const char* path;
    bool absolute;
  } cases[] = {
      {"/", true}, {"c:/", false}, {"c:/x", true}, {"C:\\x", true}, {"1:/x", false},
      {"", false}, {"c:x/", false}, {"rel/a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
}

TEST(Utils, IsDirectoryReportsUnreadablePaths) {
  TempDir tree;
  EXPECT_TRUE(IsDirectory(tree.path()));
  EXPECT_FALSE(IsDirectory(tree.Write("f")));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(IsDirectory((tree / "missing")));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot access path: No such file or directory\n");
}

TEST(Utils, PathsNextToTheExecutable) {
  std::string exe = GetExecutablePath().path;
  std::string dir = exe.substr(0, exe.rfind('/') + 1);
  EXPECT_EQ(GetExecutablePathNextToDodaviBinary("x/../y").path, dir + "x/../y");
  auto resources = GetDefaultResourceDirectory();
  ASSERT_TRUE(resources);
  EXPECT_EQ(resources->path, std::filesystem::current_path().string() + "/DEFAULT_RESOURCE_DIRECTORY");
}

TEST(Utils, FolderWalkIsBreadthFirstAndSkipsHiddenEntries) {
  TempDir tree;
  tree.Write(".git/config");
  tree.Write(".dodavi");
  tree.Write("x.gdw");
  tree.Write("sub/y.gdw");
  tree.Write("sub/deeper/z.gdw");
  std::filesystem::create_directory_symlink((tree / "sub"), (tree / "linked"));

  auto walk = [&](bool recursive, bool addFolder) {
    std::vector<std::string> files;
    GetFilesAndDirectoriesInFolder(tree.path(), recursive, addFolder, [&](const std::string& f) { files.push_back(f); });
    return files;
  };
  std::vector<std::string> files = walk(true, false);
  ASSERT_EQ(files.size(), 4u);
  // Files of the folder (in listing order) come before those of subfolders.
  std::vector<std::string> top(files.begin(), files.begin() + 2);
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{".dodavi", "x.gdw"}));
  EXPECT_EQ(files[2], "sub/y.gdw");
  EXPECT_EQ(files[3], "sub/deeper/z.gdw");

  files = walk(false, true);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{tree.path() + "/.dodavi", tree.path() + "/x.gdw"}));

  LogCapture log;
  walk(true, false);
  GetFilesAndDirectoriesInFolder((tree / "missing"), true, false, [](const std::string&) { FAIL(); });
  EXPECT_EQ(log.Text(), "Unable to open directory " + (tree / "missing") + "/\n");
}

TEST(Utils, ReadingFiles) {
  TempDir tree;
  std::string ab = tree.Write("ab", "a\nb");
  std::string empty = tree.Write("empty");
  EXPECT_EQ(ReadContent(AbsolutePath(ab)), "a\nb");
  EXPECT_EQ(ReadContent(AbsolutePath((tree / "missing"))), "");
  EXPECT_TRUE(FileExists(ab));
  EXPECT_FALSE(FileExists((tree / "missing")));

  EXPECT_EQ(ReadLinesWithEnding(AbsolutePath(ab)), (std::vector<std::string>{"a\n", "b", ""}));
  EXPECT_EQ(ReadLinesWithEnding(AbsolutePath(empty)), (std::vector<std::string>{""}));
  EXPECT_EQ(ReadLinesWithEnding(AbsolutePath((tree / "missing"))), std::vector<std::string>{});

  std::istringstream stream("x\ny");
  std::string line;
  SafeGetline(stream, line);
  EXPECT_EQ(line, "x\n");
  SafeGetline(stream, line);
  EXPECT_EQ(line, "y");
  EXPECT_TRUE(stream.good());
  SafeGetline(stream, line);
  EXPECT_EQ(line, "");
  EXPECT_TRUE(stream.eof());
}

TEST(Utils, ToLines) {
  EXPECT_EQ(ToLines("a\r\nb", false), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ToLines("  a  \n\tb\r\n", true), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ToLines("a\n\n", false), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(ToLines("", false), std::vector<std::string>{});
}

TEST(Utils, WriteToFile) {
  TempDir tree;
  std::string path = tree.Write("f", "old content");
  WriteToFile(path, "new");
  EXPECT_EQ(ReadContent(AbsolutePath(path)), "new");
  LogCapture log;
  WriteToFile((tree / "no/such/f"), "x");
  EXPECT_EQ(log.Text(), "Cannot write to " + (tree / "no/such/f") + "\n");
}

TEST(Conversion, PassesThroughUntilACodePageIsSet) {
  // Each test sets its own code page on the one process-wide converter.
  Conversion& conversion = Conversion::instance();
  LogCapture log;
  EXPECT_FALSE(conversion.setCode("no-such-code-page"));
  std::string out;
  EXPECT_TRUE(conversion.fromUtf8ToCode("\xE2\x82\xAC", out));
  EXPECT_EQ(out, "\xE2\x82\xAC");
  EXPECT_TRUE(conversion.fromCodeToUtf8("\x80", out));
  EXPECT_EQ(out, "\x80");
}

TEST(Conversion, ConvertsWholeTextsOrReportsFailure) {
  Conversion& conversion = Conversion::instance();
  ASSERT_TRUE(conversion.setCode("cp1252"));
  std::string out;
  EXPECT_TRUE(conversion.fromCodeToUtf8("\x80", out));
  EXPECT_EQ(out, "\xE2\x82\xAC");
  EXPECT_TRUE(conversion.fromCodeToUtf8(std::string(300, '\x80'), out));
  EXPECT_EQ(out.size(), 900u);
  EXPECT_TRUE(conversion.fromUtf8ToCode("caf\xC3\xA9", out));
  EXPECT_EQ(out, "caf\xE9");

  // A character that cp1252 lacks, and a malformed sequence: no shortened text.
  EXPECT_FALSE(conversion.fromUtf8ToCode("ab\xD0\x96" "cd", out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(conversion.fromUtf8ToCode("ab\xC3", out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(conversion.fromCodeToUtf8("a\x81" "b", out));  // 0x81 is unassigned in cp1252

  ASSERT_TRUE(conversion.setCode("cp1251"));
  EXPECT_TRUE(conversion.fromUtf8ToCode("\xD0\x96", out));
  EXPECT_EQ(out, "\xC6");
  LogCapture log;
  conversion.setCode("no-such-code-page");
}
