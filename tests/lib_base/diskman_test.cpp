// Paths, root and current directory, the working directory, temporary files
// and the forwarding file system.
#include "lib_base/diskman.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "lib_base/stringlist.h"
#include "tests/support/temp_dir.h"
#include "test_hooks.h"

using testsupport::TempDir;
using testsupport::ReadFile;
using testsupport::Exists;

using ::testing::HasSubstr;

namespace {

std::string S(const tString& s) { return std::string(s.Str(), static_cast<size_t>(s.Len())); }

// Sets an environment variable for the scope (unset when value is null).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) previous_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (previous_)
      setenv(name_.c_str(), previous_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

class DiskPathTest : public HookedTest {};

TEST_F(DiskPathTest, SplitPath) {
  struct Case {
    const char* path;
    bool adjust;
    const char *drive, *dir, *name, *ext;
  };
  const Case cases[] = {
      {"C:/a/b.txt", false, "C:", "/a/", "b", ".txt"},
      {"./x", false, "", "", "x", ""},
      {"/x", false, "", "/", "x", ""},
      {"", false, "", "", "", ""},
      {"a\\b.c", true, "", "a/", "b", ".c"},
      {"a\\b.c", false, "", "", "a\\b", ".c"},
      {"dir/.profile", false, "", "dir/", ".profile", ".profile"},  // its only dot starts it
      {"dir/a.b.c", false, "", "dir/", "a.b", ".c"},
      {"a.d/name", false, "", "a.d/", "name", ""},
      {"x:", false, "x:", "", "", ""},
      {"../up/f", false, "", "../up/", "f", ""},
  };
  for (const Case& c : cases) {
    char drive[kMaxPathBuffer], dir[kMaxPathBuffer], name[kMaxPathBuffer], ext[kMaxPathBuffer];
    SplitPath(c.path, drive, dir, name, ext, c.adjust, false);
    EXPECT_STREQ(drive, c.drive) << c.path;
    EXPECT_STREQ(dir, c.dir) << c.path;
    EXPECT_STREQ(name, c.name) << c.path;
    EXPECT_STREQ(ext, c.ext) << c.path;
  }
  char name[kMaxPathBuffer];
  SplitPath("/a/b.c", nullptr, nullptr, name, nullptr, false, false);  // any output may be null
  EXPECT_STREQ(name, "b");
  // A longer name is cut to the buffer, terminated.
  const std::string longName(kMaxPathBuffer + 10, 'n');
  SplitPath(longName.c_str(), nullptr, nullptr, name, nullptr, false, false);
  EXPECT_EQ(strlen(name), static_cast<size_t>(kMaxPathBuffer - 1));
  // The text form keeps every part whole.
  tString d, f, n, e;
  const std::string longPath = "/" + std::string(kMaxPathBuffer, 'd') + "/" + longName + ".ext";
  SplitPath(longPath.c_str(), d, f, n, e, false, false);
  EXPECT_EQ(f.Len(), kMaxPathBuffer + 2);
  EXPECT_EQ(n.Len(), kMaxPathBuffer + 10);
  EXPECT_STREQ(e.Str(), ".ext");
}

TEST_F(DiskPathTest, MakePath) {
  struct Case {
    const char *drive, *dir, *name, *ext;
    bool adjust;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, "/a/", "b", ".txt", false, "/a/b.txt"},
      {"C:", "x", "b", ".txt", false, "C:/x/b.txt"},
      {"", "", "b", "", false, "/b"},
      {nullptr, "a\\\\b", "c", nullptr, true, "/a//b/c"},  // collapsed before the adjustment
      {nullptr, "///a", nullptr, nullptr, false, "/a"},
  };
  for (const Case& c : cases) {
    char out[kMaxPathBuffer];
    MakePath(out, c.drive, c.dir, c.name, c.ext, c.adjust);
    EXPECT_STREQ(out, c.expected);
  }
}

class RootedTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    root = tmp.MakeDir("r");
    tmp.MakeDir("r/sub/deep");
    tmp.MakeDir("r/d");
    tmp.MakeDir("rx");
    dm = std::make_unique<tDiskManLocalAbs>("/sub", root.c_str());
  }

  std::optional<std::string> Expand(const char* path) {
    tString out("stale");
    if (!dm->ExpandPath(path, out, 0, false)) {
      EXPECT_EQ(out.Len(), 0) << path;
      return std::nullopt;
    }
    return S(out);
  }

  TempDir tmp;
  std::string root;
  std::unique_ptr<tDiskManLocalAbs> dm;
};

TEST_F(RootedTest, ExpandPathPlacesProgramPathsUnderTheRoot) {
  ASSERT_STREQ(dm->GetRootDir(), root.c_str());
  ASSERT_STREQ(dm->GetCurDir(), "/sub");
  std::string upper = root;
  for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string path;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"f.txt", root + "/sub/f.txt"},
      {"  f.txt  ", root + "/sub/f.txt"},
      {"d/f.txt", root + "/d/f.txt"},  // a directory part counts from the root
      {"/x", root + "/x"},
      {upper + "/x", upper + "/x"},  // already expanded (letters compared ignoring case)
      {root + "/d/f", root + "/d/f"},
      {"/", root + "/"},
      {"servercom2", std::string("servercom2")},
      {"servercom7", root + "/sub/servercom7"},
      {"LPT1", std::string("LPT1")},
      {"", std::string("")},
      // Dots are resolved, and nothing climbs out of the root.
      {"./f", root + "/sub/f"},
      {"/a/../b", root + "/b"},
      {"d/./e/..", root + "/d"},
      {"..", root + "/"},
      {"../x", std::nullopt},  // a directory part counts from the root
      {"../../x", std::nullopt},
      {"/../x", std::nullopt},
      {"d/../../x", std::nullopt},
      {root + "/../rx/f", std::nullopt},
      {"//etc/passwd", std::nullopt},
      {"c:/../../x", std::nullopt},
      {"c:/x", std::string("c:/x")},
      {root + "x/f", root + root + "x/f"},  // a sibling folder is no prefix of the root
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.path.c_str()), c.expected) << c.path;
  tString ignored;
  EXPECT_FALSE(dm->ExpandPath("../../x", ignored, 0, false));
  EXPECT_EQ(dm->FileError(), 13);
}

TEST_F(RootedTest, CurrentDirectory) {
  EXPECT_EQ(dm->SetCurDir("deep", false), 0);
  EXPECT_STREQ(dm->GetCurDir(), "/sub/deep");
  EXPECT_EQ(dm->SetCurDir("..", false), 0);
  EXPECT_STREQ(dm->GetCurDir(), "/sub");
  EXPECT_EQ(dm->SetCurDir("nope", false), -1);
  EXPECT_STREQ(dm->GetCurDir(), "/sub");
  EXPECT_EQ(dm->SetCurDir("/d", false), 0);
  EXPECT_STREQ(dm->GetCurDir(), "/d");
  EXPECT_EQ(dm->SetCurDir("/sub/deep/", false), 0);
  EXPECT_EQ(dm->SetCurDir("..", false), 0);
  EXPECT_STREQ(dm->GetCurDir(), "/sub");
  EXPECT_EQ(dm->SetCurDir("..", false), 0);
  EXPECT_STREQ(dm->GetCurDir(), "/");
  EXPECT_EQ(dm->SetCurDir("..", false), 0);  // never above the root, never a failure
  EXPECT_STREQ(dm->GetCurDir(), "/");
  EXPECT_EQ(dm->SetCurDir("sub/deep/..", false), 0);
  EXPECT_STREQ(dm->GetCurDir(), "/sub");
  EXPECT_EQ(dm->SetCurDir("../..", false), -1);
  EXPECT_EQ(dm->SetCurDir("../../rx", false), -1);
  EXPECT_STREQ(dm->GetCurDir(), "/sub");

  tString out;
  EXPECT_TRUE(dm->MakePath(out, "x"));
  EXPECT_EQ(S(out), "x");
  dm->SetCurDir("/sub/", false);
  dm->MakePath(out, "/x");
  EXPECT_EQ(S(out), "/sub/x");

  tString odd("a/\\/b/\\/c");
  EXPECT_TRUE(dm->CorrectPath(odd));
  EXPECT_EQ(S(odd), "abc");
}

TEST_F(RootedTest, RootDirectory) {
  EXPECT_FALSE(dm->SetRootDir((tmp / "missing").c_str(), false));
  EXPECT_STREQ(dm->GetRootDir(), root.c_str());
  EXPECT_FALSE(dm->SetRootDir("/", false));  // the trailing "/" goes first, leaving no name
  EXPECT_TRUE(dm->SetRootDir((tmp / "rx/").c_str(), false));
  EXPECT_EQ(std::string(dm->GetRootDir()), tmp / "rx");
  EXPECT_STREQ(dm->GetCurDir(), "/");

  tDiskManLocalAbs missingCurrent("/nope", root.c_str());
  EXPECT_STREQ(missingCurrent.GetCurDir(), "/");
  tDiskManLocalAbs noRoot("", "");
  EXPECT_STREQ(noRoot.GetRootDir(), "");
  EXPECT_STREQ(noRoot.GetCurDir(), "");
  tString out;
  EXPECT_TRUE(noRoot.ExpandPath("a/../../b", out, 0, false));  // host paths: nothing to protect
  EXPECT_EQ(S(out), "a/../../b");
}

TEST_F(DiskPathTest, FileNameCaseCorrection) {
  TempDir tmp;
  tmp.Write("d/readme.txt", "lower");
  tString path((tmp / "d/README.TXT").c_str());
  EXPECT_EQ(GetFileNameCorrect(path), 0);
  EXPECT_EQ(S(path), tmp / "d/readme.txt");
  tmp.Write("d/README.TXT", "upper");
  path = (tmp / "d/README.TXT").c_str();
  GetFileNameCorrect(path);
  EXPECT_EQ(S(path), tmp / "d/README.TXT");  // an exact match wins
  path = (tmp / "nodir/x").c_str();
  EXPECT_EQ(GetFileNameCorrect(path), ENOENT);
  EXPECT_EQ(S(path), tmp / "nodir/x");
}

TEST_F(DiskPathTest, WorkingDirectory) {
  TempDir tmp;
  tDiskManLocalAbs dm("", "");
  tString previous, now;
  ASSERT_TRUE(dm.ChangeDir(tmp.path().c_str(), previous));
  ASSERT_TRUE(dm.GetDir(now));
  EXPECT_EQ(S(now), std::filesystem::canonical(tmp.path()).string());
  EXPECT_FALSE(dm.ChangeDir(tString((tmp / "missing").c_str())));
  EXPECT_EQ(dm.FileError(), 161);
  EXPECT_TRUE(dm.ChangeDir(previous));
  EXPECT_EQ(dm.FileError(), 0);
}

TEST_F(DiskPathTest, TemporaryFilesGoToTheSystemTemporaryFolder) {
  TempDir cwd, tmpdir, tmp2;
  tDiskManLocalAbs dm("", "");
  tString previous;
  ASSERT_TRUE(dm.ChangeDir(cwd.path().c_str(), previous));
  {
    ScopedEnv a("TMPDIR", (tmpdir.path() + "/").c_str());
    tString out;
    EXPECT_EQ(dm.getTempPath(out), static_cast<int>(tmpdir.path().size()));
    EXPECT_EQ(S(out), tmpdir.path());

    EXPECT_TRUE(dm.getTempFileName("ignored", "abc", false, out));
    const std::filesystem::path made(S(out));
    EXPECT_EQ(made.parent_path().string(), tmpdir.path());
    EXPECT_EQ(made.filename().string().substr(0, 3), "abc");
    EXPECT_EQ(made.filename().string().size(), 9u);
    EXPECT_TRUE(Exists(made.string()));
    EXPECT_EQ(ReadFile(made.string()), "");

    EXPECT_TRUE(dm.getTempFileName(nullptr, "abcd", false, out));  // a longer prefix is dropped
    EXPECT_EQ(std::filesystem::path(S(out)).filename().string().size(), 6u);
  }
  {
    ScopedEnv a("TMPDIR", ""), b("TMP", tmp2.path().c_str());
    tString out;
    dm.getTempPath(out);
    EXPECT_EQ(S(out), tmp2.path());
  }
  {
    ScopedEnv a("TMPDIR", nullptr), b("TMP", nullptr), c("TEMP", nullptr);
    tString out;
    EXPECT_EQ(dm.getTempPath(out), 4);
    EXPECT_EQ(S(out), "/tmp");
  }
  {
    ScopedEnv a("TMPDIR", (cwd / "missing").c_str());
    tString out("kept");
    EXPECT_EQ(dm.getTempPath(out), 0);
    EXPECT_EQ(S(out), "kept");
    EXPECT_THAT(testhooks::AllLogText(), HasSubstr("\n[ERROR][SERVER] Fail to get temp name."));
    EXPECT_FALSE(dm.getTempFileName(nullptr, "x", false, out));
  }
  EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));  // never the working directory
  dm.ChangeDir(previous);
}

TEST_F(DiskPathTest, ServerArchivesAreNotSupportedLocally) {
  tDiskManLocalAbs dm("", "");
  tStringList files;
  auto zip = CatchAssert([&] { dm.ZipServerFiles("a", "b", files, false); });
  ASSERT_TRUE(zip);
  EXPECT_STREQ(zip->message, "ZipServerFiles not supported on tDiskManLocalAbs");
  auto unzip = CatchAssert([&] { dm.UnzipServerFile("a", "b", "c", false); });
  ASSERT_TRUE(unzip);
  EXPECT_STREQ(unzip->message, "UnzipServerFile not supported on tDiskManLocalAbs");
  EXPECT_TRUE(testhooks::Logs().empty());  // no fatal line
  time_t t = 5;
  EXPECT_EQ(dm.FileGetTimeEx("x", &t, &t, &t), 0);
  EXPECT_EQ(t, 5);
}

int gMade = 0;
tDiskManAbs* CountingFactory(const char* current, const char* root) {
  ++gMade;
  return __getNewDMLocal(current, root);
}

TEST_F(DiskPathTest, ProxyMakesItsFileSystemOnFirstUse) {
  TempDir tmp;
  tmp.MakeDir("sub");
  const tNewDMFunc saved = getNewDM;
  getNewDM = CountingFactory;
  gMade = 0;
  {
    tDiskManLocal proxy("/sub", tmp.path().c_str());
    EXPECT_EQ(gMade, 0);
    EXPECT_STREQ(proxy.GetCurDir(), "/sub");
    EXPECT_STREQ(proxy.GetRootDir(), tmp.path().c_str());
    tString out;
    EXPECT_TRUE(proxy.ExpandPath("f", out, 0, false));
    EXPECT_EQ(S(out), tmp / "sub/f");
    EXPECT_EQ(proxy.FileOpen((tmp / "missing").c_str(), 0, 0, nullptr, false, true), -1);
    EXPECT_EQ(proxy.FileError(), 161);
    EXPECT_EQ(gMade, 1);
  }
  getNewDM = saved;
}

}  // namespace
