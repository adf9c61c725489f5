// Directory entries, listing filters, the name order and tree removal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "lib_base/diskman.h"
#include "tests/support/temp_dir.h"
#include "test_hooks.h"

using testsupport::TempDir;
using testsupport::ReadFile;
using testsupport::Exists;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

namespace {

std::vector<std::string> Names(const tFileList& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.emplace_back(list[i]->getName().Str());
  return names;
}

class DirListTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    tmp.Write("d/a.txt", "12345");
    tmp.Write("d/b.dat", "");
    tmp.Write("d/.hidden", "");
    tmp.MakeDir("d/sub");
    dir = tmp / "d";
  }

  std::vector<std::string> List(const std::string& mask, const char* letters, bool ex = false) {
    tFileList list;
    const int n = ex ? dm.GetDirListEx(mask.c_str(), letters, list, false, false)
                     : dm.GetDirList(mask.c_str(), letters, list, false, false);
    EXPECT_EQ(n, list.Count());
    return Names(list);
  }

  TempDir tmp;
  std::string dir;
  tDiskManLocalAbs dm{"", ""};
};

TEST_F(DirListTest, AttributeLetters) {
  struct Case {
    unsigned short bits;
    const char* letters;
  };
  const Case cases[] = {
      {0x1021, "AROV"}, {0x0010, "D"}, {0x0000, ""}, {0x8000, ""}, {0x0200, "Z"},
      {0xFFFF, "NHSADCREIOPZTV"},
  };
  for (const Case& c : cases) {
    tFileInfo info;
    info.setAttrib(c.bits);
    tString text("old");
    info.GetAttribFile(text);
    EXPECT_STREQ(text.Str(), c.letters) << std::hex << c.bits;
  }
  tFileInfo named;
  named.setName("x");
  named.setName(nullptr);
  EXPECT_STREQ(named.getName().Str(), "");
}

TEST_F(DirListTest, MasksAndFilters) {
  const std::vector<std::string> all = {".", "..", "a.txt", "b.dat", ".hidden", "sub"};
  struct Case {
    std::string mask;
    const char* letters;
    bool ex;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {dir + "/*.*", nullptr, false, all},
      {dir + "/a*.*", "", false, all},  // "*.*" at the end takes every entry
      {dir + "/*", nullptr, false, {"a.txt", "b.dat", "sub"}},
      {dir + "/.*", nullptr, false, {".", "..", ".hidden"}},
      {dir + "/*.txt", nullptr, false, {"a.txt"}},
      {dir + "/*.*", "D", false, {".", "..", "sub"}},
      {dir + "/*.*", "d", false, {".", "..", "sub"}},
      {dir + "/*", "A", false, {"a.txt", "b.dat"}},
      {dir + "/*", "AD", false, {"a.txt", "b.dat", "sub"}},
      {dir + "/*", "DD", false, {"sub"}},
      {dir + "/*", "q", false, {}},
      {"*.txt", nullptr, false, {}},  // no directory part: nothing
      {dir + "/none*", nullptr, false, {}},
      {tmp / "missing/*", nullptr, false, {}},
      {dir + "/*", nullptr, true, {"a.txt", "b.dat"}},
      {dir + "/*", "d", true, {"a.txt", "b.dat", "sub"}},
      {dir + "/*", "hs", true, {"a.txt", "b.dat"}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(List(c.mask, c.letters, c.ex), UnorderedElementsAreArray(c.expected))
        << c.mask << " [" << (c.letters ? c.letters : "null") << "]" << (c.ex ? " ex" : "");
  }
}

TEST_F(DirListTest, EntryFields) {
  tFileList list;
  dm.GetDirList((dir + "/a.txt").c_str(), nullptr, list, false, false);
  ASSERT_EQ(list.Count(), 1);
  struct stat st {};
  stat((dir + "/a.txt").c_str(), &st);
  EXPECT_EQ(list[0]->getSize(), 5);
  EXPECT_EQ(list[0]->getTime(), st.st_mtime);
  EXPECT_EQ(list[0]->getAttrib(), faArchive);
  EXPECT_FALSE(list[0]->getError());

  tFileInfo info;
  tvekDataFind* find = dm.FindFirst((dir + "/sub").c_str(), &info, false, false);
  ASSERT_TRUE(find);
  EXPECT_EQ(info.getAttrib(), faDirectory);
  EXPECT_FALSE(dm.FindNext(find, &info));
  EXPECT_TRUE(dm.FindClose(find));
  EXPECT_TRUE(dm.FindClose(nullptr));
  EXPECT_TRUE(CatchAssert([&] { dm.FindNext(nullptr, &info); }));
}

TEST_F(DirListTest, DevicesAreCharacterDevicesOnly) {
  tFileList devices;
  EXPECT_EQ(dm.GetDeviceList("/dev/nul*", devices, false), 1);
  EXPECT_THAT(Names(devices), ElementsAre("null"));
  EXPECT_EQ(devices[0]->getAttrib(), faCharDevice);
  EXPECT_EQ(dm.GetDeviceList((dir + "/*").c_str(), devices, false), 0);  // files and folders are no devices

  EXPECT_THAT(List("/dev/nul*", nullptr), ElementsAre("null"));
  EXPECT_THAT(List("/dev/nul*", "ADNHSCREIOPXT"), ElementsAre());  // letters never admit 0x8000
}

TEST_F(DirListTest, UnreadableEntriesAreLoggedAndLeftOut) {
  symlink((tmp / "nowhere").c_str(), (dir + "/broken").c_str());
  EXPECT_THAT(List(dir + "/*", nullptr), UnorderedElementsAreArray({"a.txt", "b.dat", "sub"}));
  EXPECT_THAT(testhooks::AllLogText(), HasSubstr("\n[ERROR][SERVER] Error to Read Attributes of file " + dir + "/broken"));
  EXPECT_EQ(dm.FileError(), 161);
  tFileInfo info;
  EXPECT_EQ(dm.FindFirst((dir + "/brok*").c_str(), &info, false, false), nullptr);  // its only match is unreadable
}

TEST_F(DirListTest, SortedByNameIgnoringLetterCase) {
  tFileList list;
  for (const char* n : {"b", "A", "a", "C", "_x"}) {
    auto* info = new tFileInfo;
    info->setName(n);
    list.Add(info);
  }
  OrderbyFileName(list);
  const std::vector<std::string> names = Names(list);
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0], "_x");  // '_' sorts before the lowered letters
  EXPECT_EQ(std::set<std::string>(names.begin() + 1, names.begin() + 3), (std::set<std::string>{"A", "a"}));
  EXPECT_EQ(names[3], "b");
  EXPECT_EQ(names[4], "C");

  // Appending and sorting take the old entries along.
  dm.GetDirList((dir + "/*").c_str(), nullptr, list, false, true);
  EXPECT_EQ(list.Count(), 8);
  for (int i = 0; i + 1 < list.Count(); ++i) {
    std::string x = list[i]->getName().Str(), y = list[i + 1]->getName().Str();
    std::transform(x.begin(), x.end(), x.begin(), ::tolower);
    std::transform(y.begin(), y.end(), y.begin(), ::tolower);
    EXPECT_LE(x, y);
  }
  tFileList none;
  none.Add(new tFileInfo);
  none[0]->setName("z");
  EXPECT_EQ(dm.GetDirList((tmp / "missing/*").c_str(), nullptr, none, false, true), 0);
  EXPECT_EQ(none.Count(), 1);
}

TEST_F(DirListTest, DelTreeRemovesEverythingAndNeverFollowsLinks) {
  const std::string outside = tmp.Write("outside/precious", "keep");
  tmp.Write("d/sub/deep/f", "x");
  tmp.Write("d/.x", "");
  symlink((tmp / "outside").c_str(), (dir + "/link").c_str());
  symlink((tmp / "outside").c_str(), (dir + "/sub/deep/link2").c_str());
  symlink((tmp / "nowhere").c_str(), (dir + "/broken").c_str());
  EXPECT_TRUE(dm.DelTree(dir.c_str(), 0, false));
  EXPECT_FALSE(Exists(dir));
  EXPECT_EQ(ReadFile(outside), "keep");

  EXPECT_FALSE(dm.DelTree((tmp / "outside/precious").c_str(), 0, false));  // no directory
  EXPECT_FALSE(dm.DelTree((tmp / "missing").c_str(), 0, false));

  // A link given as the tree itself: the link goes, the folder it names stays.
  symlink((tmp / "outside").c_str(), (tmp / "alias").c_str());
  EXPECT_TRUE(dm.DelTree((tmp / "alias").c_str(), 0, false));
  EXPECT_FALSE(Exists(tmp / "alias"));
  EXPECT_EQ(ReadFile(outside), "keep");
}

TEST_F(DirListTest, DelTreeStopsAtWhatItCannotRemove) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  tmp.Write("d/sub/locked/f", "x");
  chmod((dir + "/sub/locked").c_str(), 0500);
  EXPECT_FALSE(dm.DelTree(dir.c_str(), 0, false));
  EXPECT_TRUE(Exists(dir + "/sub/locked/f"));
  chmod((dir + "/sub").c_str(), 0);
  EXPECT_FALSE(dm.DelTree((dir + "/sub").c_str(), 0, false));  // unreadable: not reported as removed
  EXPECT_EQ(dm.FileError(), 13);
}

}  // namespace
