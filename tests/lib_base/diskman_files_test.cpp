// Open files, handles, locks, the exclusive-open registry and whole-file
// operations over real temporary folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "lib_base/diskman.h"
#include "lock_holder.h"
#include "self_child.h"
#include "tests/support/temp_dir.h"
#include "test_hooks.h"

using testsupport::TempDir;
using testsupport::ReadFile;
using testsupport::Exists;

using ::testing::HasSubstr;

namespace {

std::string S(const tString& s) { return std::string(s.Str(), static_cast<size_t>(s.Len())); }

class DiskFileTest : public HookedTest {
 protected:
  int Open(const std::string& path, int mode, bool readOnly = false) {
    return dm.FileOpen(path.c_str(), mode, 0, nullptr, false, readOnly);
  }

  TempDir tmp;
  tDiskManLocalAbs dm{"", ""};
};

TEST_F(DiskFileTest, HandlesAreReusedFromOne) {
  const std::string a = tmp.Write("a", "A"), b = tmp.Write("b", "B"), c = tmp.Write("c", "C");
  EXPECT_EQ(Open(a, 0), 1);
  EXPECT_EQ(Open(b, 0), 2);
  EXPECT_TRUE(dm.FileClose(1));
  EXPECT_EQ(Open(c, 0), 1);  // the first free slot
  EXPECT_EQ(S(dm.GetFileName(1)), c);
  EXPECT_EQ(S(dm.GetFileName(2)), b);
  EXPECT_EQ(S(dm.GetFileName(9)), "");
  EXPECT_GE(dm.SystemHandle(1), 0);

  // A handle outside the list is refused quietly with "invalid handle used".
  char buf[4];
  for (int bad : {0, -3, 9}) {
    auto e = CatchAssert([&] { dm.FileRead(bad, buf, 1); });
    ASSERT_TRUE(e) << bad;
    EXPECT_STREQ(e->message, "invalid handle used");
    EXPECT_STREQ(e->file, "diskman");
  }
  EXPECT_TRUE(CatchAssert([&] { dm.GetFileName(0); }));
  EXPECT_TRUE(testhooks::Logs().empty());

  // An empty slot fails without touching the error; closing it is harmless.
  dm.FileClose(2);
  EXPECT_EQ(Open(tmp / "missing", 0), -1);
  EXPECT_EQ(dm.FileError(), 161);
  EXPECT_EQ(dm.FileRead(2, buf, 1), -1);
  EXPECT_EQ(dm.FileError(), 161);
  EXPECT_TRUE(dm.FileClose(2));
  EXPECT_TRUE(dm.FileClose(0));
  EXPECT_TRUE(dm.FileClose(99));
  EXPECT_EQ(dm.FileError(), 0);
}

TEST_F(DiskFileTest, RegistryRefusesConflictsWithinTheProcess) {
  const std::string a = tmp.Write("a", "x");
  tGlbFileExclusiveLinux& reg = glbFileExclLinux();
  const int h1 = Open(a, 0), h2 = Open(a, 0);
  ASSERT_GT(h1, 0);
  ASSERT_GT(h2, 0);
  int type = 0;
  EXPECT_EQ(reg.OpenCount(a.c_str(), &type), 2);
  EXPECT_EQ(type, tGlbFileExclusiveLinux::lockShared);
  EXPECT_EQ(Open(a, vomExclusive), -1);  // exclusive while open shared
  EXPECT_EQ(dm.FileError(), -1);
  dm.FileClose(h1);
  dm.FileClose(h2);
  EXPECT_EQ(reg.OpenCount(a.c_str()), 0);

  tDiskManLocalAbs other("", "");  // another owner in the same process
  const int ex = Open(a, vomExclusive);
  ASSERT_GT(ex, 0);
  EXPECT_EQ(other.FileOpen(a.c_str(), 0, 0, nullptr, false, false), -1);
  EXPECT_EQ(other.FileError(), -1);
  EXPECT_EQ(other.FileOpen(a.c_str(), vomExclusive, 0, nullptr, false, false), -1);
  EXPECT_EQ(reg.OpenCount(a.c_str(), &type), 1);
  EXPECT_EQ(type, tGlbFileExclusiveLinux::lockExclusive);
  dm.FileClose(ex);

  // Two spellings are two entries; the advisory lock then decides.
  const std::string dotted = tmp.path() + "/./a";
  const int shared = Open(dotted, 0);
  ASSERT_GT(shared, 0);
  EXPECT_EQ(reg.OpenCount(dotted.c_str()), 1);
  EXPECT_EQ(reg.OpenCount(a.c_str()), 0);
  EXPECT_EQ(Open(a, vomExclusive), -1);
  EXPECT_EQ(dm.FileError(), 699);
  dm.FileClose(shared);

  // Entries stay sorted: many names, closed in another order.
  std::vector<int> handles;
  for (const char* n : {"m", "b", "z", "c", "a2"}) handles.push_back(Open(tmp.Write(n, n), 0));
  for (const char* n : {"m", "b", "z", "c", "a2"}) EXPECT_EQ(reg.OpenCount((tmp / n).c_str()), 1) << n;
  for (int h : handles) dm.FileClose(h);
  for (const char* n : {"m", "b", "z", "c", "a2"}) EXPECT_EQ(reg.OpenCount((tmp / n).c_str()), 0) << n;
}

TEST_F(DiskFileTest, ALockHeldByAnotherProcessGives699) {
  const std::string a = tmp.Write("a", "keep me");
  LockHolder holder(a, true);
  ASSERT_TRUE(holder.locked());
  EXPECT_EQ(Open(a, 0), -1);
  EXPECT_EQ(dm.FileError(), 699);
  EXPECT_STREQ(dm.FileErrorStr(dm.FileError()), "Unix : Resource temporarily unavailable.");
  EXPECT_EQ(glbFileExclLinux().OpenCount(a.c_str()), 0);

  // Creating over a locked file is refused before anything is truncated.
  EXPECT_EQ(dm.FileCreate(a.c_str(), 0x80, 0, false), -1);
  EXPECT_EQ(dm.FileError(), 699);
  EXPECT_EQ(ReadFile(a), "keep me");

  holder.Release();
  const int h = Open(a, vomExclusive);
  EXPECT_GT(h, 0);
  dm.FileClose(h);
}

TEST_F(DiskFileTest, SharedLocksOfOtherProcessesAllowSharedOpens) {
  const std::string a = tmp.Write("a", "x");
  LockHolder holder(a, false);
  ASSERT_TRUE(holder.locked());
  const int h = Open(a, 0);
  EXPECT_GT(h, 0);
  dm.FileClose(h);
  EXPECT_EQ(Open(a, vomExclusive), -1);
  EXPECT_EQ(dm.FileError(), 699);
}

TEST_F(DiskFileTest, ReadWriteSeekAndLines) {
  const std::string path = tmp / "f";
  const int h = dm.FileCreate(path.c_str(), 0, 0, false);
  ASSERT_EQ(h, 1);
  EXPECT_EQ(dm.FileWriteString(h, "ab\r\ncd"), 6);
  EXPECT_EQ(dm.FileWrite(h, "\nlong line!\n", 12), 12);
  EXPECT_EQ(dm.FileError(), 0);
  EXPECT_EQ(dm.FilePos(h), 18);
  EXPECT_EQ(dm.FileSeek(h, 0, vsFromBeginning), 0);
  EXPECT_EQ(dm.FileSize(h), 18);
  EXPECT_EQ(dm.FilePos(h), 0);  // FileSize keeps the position
  EXPECT_EQ(dm.FileSize64(h), 18);

  char line[100];
  EXPECT_EQ(dm.FileReadLine(h, line, sizeof line), 4);
  EXPECT_STREQ(line, "ab");
  EXPECT_EQ(dm.FilePos(h), 4);
  EXPECT_EQ(dm.FileReadLine(h, line, sizeof line), 3);
  EXPECT_STREQ(line, "cd");
  char small[5];
  EXPECT_EQ(dm.FileReadLine64(h, small, sizeof small), 4);  // a longer line comes in pieces
  EXPECT_STREQ(small, "long");
  EXPECT_EQ(dm.FileReadLine(h, line, sizeof line), 7);
  EXPECT_STREQ(line, " line!");
  EXPECT_EQ(dm.FileReadLine(h, line, sizeof line), 0);
  EXPECT_EQ(dm.FileError(), 0);

  tString text;
  EXPECT_EQ(dm.FileSeek64(h, -6, vsFromEnd), 12);
  EXPECT_EQ(dm.FileReadString(h, text, 100), 6);
  EXPECT_EQ(S(text), "line!\n");
  EXPECT_EQ(dm.FileReadString64(h, text, 100), 0);  // at the end
  EXPECT_EQ(S(text), "");
  EXPECT_EQ(dm.FileError(), -1);
  char buf[8];
  dm.FileSeek(h, 2, vsFromBeginning);
  EXPECT_EQ(dm.FileRead64(h, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "\r\nc");
  EXPECT_EQ(dm.FileSeek(h, -100, vsFromCurrent), -1);
  EXPECT_EQ(dm.FileError(), 160);  // EINVAL
  EXPECT_TRUE(dm.FileClose(h));

  // Creating truncates.
  const int again = dm.FileCreate(path.c_str(), 0, 0, false);
  EXPECT_EQ(dm.FileSize(again), 0);
  dm.FileClose(again);
}

TEST_F(DiskFileTest, ReadOnlyFlagAndPermissions) {
  const std::string ro = tmp.Write("ro", "data");
  const int h = Open(ro, 0, true);
  ASSERT_GT(h, 0);
  char buf[4];
  EXPECT_EQ(dm.FileRead(h, buf, 4), 4);
  EXPECT_EQ(dm.FileWrite(h, "x", 1), 0);
  EXPECT_EQ(dm.FileError(), 4);  // EBADF: opened for reading only
  dm.FileClose(h);
  const int rw = Open(ro, vomReadWrite, true);  // asked for writing: the flag does not apply
  EXPECT_EQ(dm.FileWrite(rw, "D", 1), 1);
  dm.FileClose(rw);
  EXPECT_EQ(ReadFile(ro), "Data");

  chmod(ro.c_str(), 0444);
  time_t t = 0;
  EXPECT_TRUE(dm.FileGetTime(0, &t, ro.c_str(), false));  // the time needs no write permission
  EXPECT_GT(t, 0);
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  EXPECT_EQ(Open(ro, 0), -1);  // mode 0 opens read-write
  EXPECT_EQ(dm.FileError(), 13);
  EXPECT_STREQ(dm.FileErrorStr(13), "Access is denied.");
  EXPECT_GT(Open(ro, 0, true), 0);
}

TEST_F(DiskFileTest, AdjustedNamesFindTheirCase) {
  tmp.Write("d/readme.txt", "lower");
  testhooks::SetCaseSensitive(false);
  const int h = dm.FileOpen((tmp / "d/README.TXT").c_str(), 0, 0, nullptr, true, true);
  ASSERT_GT(h, 0);
  tString text;
  dm.FileReadString(h, text, 10);
  EXPECT_EQ(S(text), "lower");
  dm.FileClose(h);
  testhooks::SetCaseSensitive(true);
  tmp.Write("Mixed/File.txt", "kept");
  const int kept = dm.FileOpen((tmp / "Mixed/file.TXT").c_str(), 0, 0, nullptr, true, true);
  ASSERT_GT(kept, 0);  // a case-keeping host keeps the directories as named
  dm.FileReadString(kept, text, 10);
  EXPECT_EQ(S(text), "kept");
  dm.FileClose(kept);
  // An entry of exactly the name given is the one opened.
  tmp.Write("Mixed/FILE.txt", "exact");
  const int exact = dm.FileOpen((tmp / "Mixed/FILE.txt").c_str(), 0, 0, nullptr, true, true);
  ASSERT_GT(exact, 0);
  dm.FileReadString(exact, text, 10);
  EXPECT_EQ(S(text), "exact");
  dm.FileClose(exact);
}

TEST_F(DiskFileTest, WholeFileOperations) {
  const std::string a = tmp.Write("a", "content"), dir = tmp / "d";
  EXPECT_TRUE(dm.FileExists(("  " + a + " ").c_str(), 0, false));
  EXPECT_FALSE(dm.FileExists((tmp / "none").c_str(), 0, false));
  EXPECT_EQ(dm.FileError(), 161);
  symlink((tmp / "nowhere").c_str(), (tmp / "dangling").c_str());
  EXPECT_TRUE(dm.FileExists((tmp / "dangling").c_str(), 0, false));  // the link itself exists

  EXPECT_EQ(dm.MakeDir(dir.c_str(), false), 0);
  EXPECT_TRUE(dm.ExistDir((dir + "/").c_str()));
  EXPECT_FALSE(dm.ExistDir(a.c_str()));
  EXPECT_EQ(dm.FileError(), 0);
  EXPECT_EQ(dm.MakeDir(dir.c_str(), false), 5);
  EXPECT_EQ(dm.FileError(), 159);
  EXPECT_EQ(dm.MakeDir((tmp / "x/y/z").c_str(), false), 3);
  EXPECT_EQ(dm.FileError(), 161);
  tmp.Write("d/inner", "");
  EXPECT_EQ(dm.RemoveDir(dir.c_str()), -1);
  EXPECT_EQ(dm.FileError(), 118);
  EXPECT_STREQ(dm.FileErrorStr(118), "The directory is not empty.");

  EXPECT_EQ(dm.FileRename(a.c_str(), (tmp / "b").c_str(), false, false), 0);
  EXPECT_EQ(ReadFile(tmp / "b"), "content");
  EXPECT_EQ(dm.FileRename(a.c_str(), (tmp / "c").c_str(), false, false), -1);
  EXPECT_EQ(dm.FileDelete((tmp / "b").c_str(), false), 0);
  EXPECT_FALSE(Exists(tmp / "b"));
  EXPECT_EQ(dm.FileDelete((tmp / "b").c_str(), false), -1);
  EXPECT_EQ(dm.FileError(), 161);

  EXPECT_DOUBLE_EQ(dm.GetFreeDiskSpace(3), -100.0);
  struct statvfs fs {};
  statvfs(tmp.path().c_str(), &fs);
  EXPECT_NEAR(dm.GetFreeDiskSpace(tmp.path().c_str()), double(fs.f_bavail) * double(fs.f_frsize), 64.0 * 1024 * 1024);
  EXPECT_DOUBLE_EQ(dm.GetFreeDiskSpace((tmp / "none").c_str()), -1.0);
}

TEST_F(DiskFileTest, SameFileIsDecidedOnTheFileNotTheSpelling) {
  const std::string a = tmp.Write("sub/a.prw", "x");
  tmp.Write("sub/A.PRW", "x");
  symlink(a.c_str(), (tmp / "link.prw").c_str());
  link(a.c_str(), (tmp / "hard.prw").c_str());
  EXPECT_TRUE(IsSameFile(a.c_str(), (tmp / "sub/../sub/./a.prw").c_str()));
  EXPECT_TRUE(IsSameFile(a.c_str(), (tmp / "link.prw").c_str()));
  EXPECT_TRUE(IsSameFile(a.c_str(), (tmp / "hard.prw").c_str()));
  EXPECT_FALSE(IsSameFile(a.c_str(), (tmp / "sub/A.PRW").c_str()));  // another file, same letters
  EXPECT_FALSE(IsSameFile(a.c_str(), (tmp / "none").c_str()));
  EXPECT_FALSE(IsSameFile(nullptr, a.c_str()));
}

TEST_F(DiskFileTest, CopyTimesAndModes) {
  const std::string src = tmp.Write("src", std::string(3000, 'q') + "end");
  chmod(src.c_str(), 0640);
  const time_t when = 1600000000;
  EXPECT_TRUE(dm.FileSetTime(src.c_str(), &when));
  EXPECT_FALSE(dm.FileSetTime(nullptr, &when));
  EXPECT_FALSE(dm.FileSetTime((tmp / "none").c_str(), &when));
  EXPECT_EQ(dm.FileError(), 161);

  const std::string dst = tmp / "dst";
  ASSERT_TRUE(dm.FileCopy(src.c_str(), dst.c_str(), false, false));
  EXPECT_EQ(ReadFile(dst), ReadFile(src));
  struct stat st {};
  stat(dst.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_mtime, when);
  time_t read = 0;
  EXPECT_TRUE(dm.FileGetTime(0, &read, dst.c_str(), false));
  EXPECT_EQ(read, when);
  EXPECT_EQ(glbFileExclLinux().OpenCount(dst.c_str()), 0);  // closed again

  EXPECT_FALSE(dm.FileCopy((tmp / "none").c_str(), dst.c_str(), false, false));
  EXPECT_EQ(dm.FileError(), 161);
  EXPECT_FALSE(dm.FileCopy(src.c_str(), (tmp / "nodir/x").c_str(), false, false));
  // A copy onto itself is refused instead of emptying the file.
  EXPECT_FALSE(dm.FileCopy(src.c_str(), (tmp.path() + "/./src").c_str(), false, false));
  EXPECT_EQ(ReadFile(src).size(), 3003u);

  EXPECT_TRUE(dm.chmod(dst.c_str(), 0600, 0, false));
  stat(dst.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_FALSE(dm.chmod((tmp / "none").c_str(), 0600, 0, false));
}

TEST_F(DiskFileTest, DestructionClosesOpenHandles) {
  const std::string a = tmp.Write("a", "x");
  {
    tDiskManLocalAbs owner("", "");
    ASSERT_GT(owner.FileOpen(a.c_str(), vomExclusive, 0, nullptr, false, false), 0);
    EXPECT_EQ(glbFileExclLinux().OpenCount(a.c_str()), 1);
  }
  EXPECT_EQ(glbFileExclLinux().OpenCount(a.c_str()), 0);
  const int h = Open(a, vomExclusive);
  EXPECT_GT(h, 0);
  dm.FileClose(h);
}

// The read-only switch is read once per process: the check runs in a child
// process started with ORVANE_READONLY=1 (see ReadOnlySwitchChild below).
TEST_F(DiskFileTest, ReadOnlySwitchInASubprocess) {
  const std::string existing = tmp.Write("existing", "original");
  const SelfChildRun run = RunSelfInChild("ReadOnlySwitchChild.*",
                                          {{"ORVANE_READONLY", "1"}, {"NOREL_READONLY_TEST_DIR", tmp.path()}});
  ASSERT_TRUE(run.status.has_value());
  EXPECT_EQ(*run.status, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("[  PASSED  ] 1 test"));
  EXPECT_EQ(ReadFile(existing), "original");
  EXPECT_FALSE(Exists(tmp / "created"));
}

TEST(ReadOnlySwitchChild, EveryOpenIsReadOnly) {
  const char* dir = getenv("NOREL_READONLY_TEST_DIR");
  if (!dir) GTEST_SKIP() << "runs only as the child of ReadOnlySwitchInASubprocess";
  testhooks::Clear();
  tDiskManLocalAbs dm("", "");
  const std::string existing = std::string(dir) + "/existing";
  EXPECT_EQ(dm.FileCreate((std::string(dir) + "/created").c_str(), 0x80, 0, false), -1);
  EXPECT_EQ(dm.FileError(), 161);
  const int h = dm.FileOpen(existing.c_str(), vomReadWrite | vomCreate, 0, nullptr, false, false);
  ASSERT_GT(h, 0);  // a read-only open of the existing file, not truncated
  EXPECT_EQ(dm.FileWrite(h, "xx", 2), 0);
  EXPECT_EQ(dm.FileError(), 4);
  tString text;
  EXPECT_EQ(dm.FileReadString(h, text, 20), 8);
  dm.FileClose(h);
  const auto prints = testhooks::Prints();
  ASSERT_FALSE(prints.empty());
  EXPECT_EQ(prints.front(), "\n#### ORVANE Read Only\n");
}

}  // namespace
