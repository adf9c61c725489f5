// The `files` option of the compiler driver: single files, list files,
// folders, the generated lists and their removal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "norelc_fixture.h"

namespace {

using norelctest::DriverTest;
using norelctest::Lines;
using norelctest::RecordingSession;
using Strings = std::vector<std::string>;

class NorelcListsTest : public DriverTest {
 protected:
  // A folder "src" with sources, a resource, a sub-folder and what is never
  // collected.
  void MakeTree() {
    for (const char* name : {"src/a.gdw", "src/b.yelk", "src/c.txt", "src/x/d.gdw", "src/.git/e.gdw",
                             "src/a.ppo", "src/a.errgdw"})
      dir.Write(name, "x := 1\n");
  }
  // The generated lists lie next to the temporary list, in the parent folder.
  Strings GeneratedFiles() const {
    Strings names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (name.find("generated") != std::string::npos || name.rfind("tmp", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(NorelcListsTest, AFolderIsExpandedRecursively) {
  MakeTree();
  tNorelc& d = Driver({});
  EXPECT_EQ(d.doParameter("files", Path("src").c_str()), 0);
  const std::string src = Path("src");
  EXPECT_EQ(Lines(d.files), (Strings{src + "/a.gdw", src + "/b.yelk", src + "/c.txt", src + "/x/d.gdw"}));
  // Its temporary list is gone; the two generated lists stay until the run
  // clears them.
  const Strings generated = GeneratedFiles();
  ASSERT_EQ(generated.size(), 2u);
  EXPECT_NE(generated[0].find("_generated.lst"), std::string::npos);
  EXPECT_NE(generated[1].find("_generated_qbpre_generated.lst"), std::string::npos);
  EXPECT_EQ(testsupport::ReadFile(Path(generated[0])),
            src + "/a.gdw;" + src + "/b.yelk;" + src + "/c.txt;" + src + "/x/d.gdw");
  EXPECT_EQ(testsupport::ReadFile(Path(generated[1])), src + "/a.gdw;" + src + "/b.yelk;" + src + "/x/d.gdw");
  EXPECT_EQ(std::string(d.qbpreSource.Str()), Path(generated[1]));
  EXPECT_EQ(std::string(d.qbpreArgs.Str()), "@L" + Path(generated[1]) + " ");
  // Collected sources lose the pre-compiler's files.
  EXPECT_FALSE(testsupport::Exists(Path("src/a.ppo")));
  EXPECT_FALSE(testsupport::Exists(Path("src/a.errgdw")));
}

TEST_F(NorelcListsTest, SubFoldersAndExclusions) {
  struct Case {
    const char* option;
    const char* value;
    Strings names;  // below src/
  } const cases[] = {
      {"ignoresubdirs", "", {"a.gdw", "b.yelk", "c.txt"}},
      {"exclude", "^b", {"a.gdw", "c.txt", "x/d.gdw"}},
      {"exclude", "\\.gdw$", {"b.yelk", "c.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    MakeTree();
    tNorelc& d = Driver({});
    EXPECT_EQ(d.doParameter(c.option, c.value), 0);
    EXPECT_EQ(d.doParameter("files", Path("src").c_str()), 0);
    Strings expected;
    for (const std::string& name : c.names) expected.push_back(Path("src/" + name));
    EXPECT_EQ(Lines(d.files), expected);
    for (const std::string& name : GeneratedFiles()) std::filesystem::remove(Path(name));
  }
}

TEST_F(NorelcListsTest, AListFileAndItsGeneratedLists) {
  dir.Write("a.gdw", "x := 1\n");
  dir.Write("b.gdw", "x := 2\n");
  dir.Write("proj.lst", Path("a.gdw") + ";" + Path("b.gdw") + "\r\n");
  EXPECT_EQ(Run({"-files={dir}/proj.lst", "-env=Linter", "-nodelfiles"}), 0);
  EXPECT_EQ(Lines(driver->files), (Strings{Path("a.gdw"), Path("b.gdw")}));
  EXPECT_EQ(std::string(driver->listFile.Str()), Path("proj_generated.lst"));
  EXPECT_EQ(std::string(driver->qbpreSource.Str()), Path("proj_generated_qbpre_generated.lst"));
  EXPECT_EQ(GeneratedFiles(), (Strings{"proj_generated.lst", "proj_generated_qbpre_generated.lst"}));
  // Without "nodelfiles" the run removes both.
  EXPECT_EQ(Run({"-files={dir}/proj.lst", "-env=Linter"}), 0);
  EXPECT_TRUE(GeneratedFiles().empty());
  EXPECT_TRUE(testsupport::Exists(Path("proj.lst")));
}

TEST_F(NorelcListsTest, ListFileTexts) {
  struct Case {
    const char* text;
    int result;
    Strings files;
  } const cases[] = {
      {";a.gdw;b.gdw", 0, {";a.gdw;b.gdw"}},
      {"a.gdw; b.gdw \n", 0, {"a.gdw", "b.gdw"}},
      {"", 58, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testhooks::Clear();
    dir.Write("list.lst", c.text);
    tNorelc& d = Driver({});
    EXPECT_EQ(d.doParameter("files", Path("list.lst").c_str()), c.result);
    EXPECT_EQ(Lines(d.files), c.files);
    if (c.result == 58) {
      EXPECT_NE(Printed().find("ERROR 58: Lst File is Empty."), std::string::npos);
    }
  }
}

TEST_F(NorelcListsTest, MissingEntries) {
  dir.Write("list.lst", Path("gone.gdw") + ";rel.gdw;" + Path("gone.bmp"));
  tNorelc& d = Driver({});
  EXPECT_EQ(d.doParameter("files", Path("list.lst").c_str()), 0);
  EXPECT_EQ(Lines(d.files), Strings{"rel.gdw"});
  EXPECT_NE(Printed().find("WARNING - File [" + Path("gone.gdw") + "] not found. Ignored."), std::string::npos);
  EXPECT_NE(Printed().find("WARNING - File [" + Path("gone.bmp") + "] not found. Ignored."), std::string::npos);
}

TEST_F(NorelcListsTest, SingleFilesAndSplitLists) {
  dir.Write("my prog.gdw", "x := 1\n");
  tNorelc& d = Driver({});
  EXPECT_EQ(d.doParameter("files", Path("my prog.gdw").c_str()), 0);
  EXPECT_EQ(std::string(d.qbpreArgs.Str()), "@F\"" + Path("my prog.gdw") + "\" ");
  EXPECT_EQ(std::string(d.qbpreSource.Str()), Path("my prog.gdw"));

  tNorelc& patch = Driver({});
  EXPECT_EQ(patch.doParameter("genpatch", ""), 0);
  EXPECT_EQ(patch.doParameter("files", "a.gdw;b.gdw"), 0);
  EXPECT_EQ(Lines(patch.files), (Strings{"a.gdw", "b.gdw"}));
  EXPECT_EQ(patch.qbpreArgCount, 0);

  tNorelc& apply = Driver({});
  EXPECT_EQ(apply.doParameter("applypatch", ""), 0);
  EXPECT_EQ(apply.doParameter("files", Path("none.ptm").c_str()), 60);
  EXPECT_NE(Printed().find("ERROR 60: Patch [" + Path("none.ptm") + "] does not exist."), std::string::npos);
}

TEST_F(NorelcListsTest, AGeneratedListThatCannotBeWrittenFails) {
  dir.Write("proj.lst", "a.gdw");
  // A folder where the generated list would go.
  std::filesystem::create_directory(Path("proj_generated.lst"));
  tNorelc& d = Driver({});
  EXPECT_EQ(d.doParameter("files", Path("proj.lst").c_str()), 58);
  EXPECT_NE(Printed().find("ERROR 58: Error in generating of temporary .LST file."), std::string::npos);
}

TEST_F(NorelcListsTest, AFolderLinkedBackIntoItselfEnds) {
  dir.Write("src/a.gdw", "x := 1\n");
  ASSERT_EQ(symlink(Path("src").c_str(), Path("src/again").c_str()), 0);
  tNorelc& d = Driver({});
  EXPECT_EQ(d.doParameter("files", Path("src").c_str()), 0);
  EXPECT_EQ(Lines(d.files), Strings{Path("src/a.gdw")});
}

}  // namespace
