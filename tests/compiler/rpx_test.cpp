// RPX update files: the marked copy of a repository, and its installation
// in the place of another repository with a backup of the old file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "patch_fixture.h"
#include "tests/support/files.h"

namespace {

using namespace patchtest;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
bool Exists(const std::string& path) { return std::filesystem::exists(path); }

class RpxTest : public PatchTest {
 protected:
  void SetUp() override {
    PatchTest::SetUp();
    Store(Repository(), {{"A.PRG", "first build"}});
  }
  // An application with its repositories opened for use.
  tPublicEnv& OpenForUse() {
    tPublicEnv& app = NewApp();
    auto* set = new Set("ENV");
    app.rpoManager = set;
    tString err;
    EXPECT_EQ(set->loadrpos(&app, err, 1, 0, 0, eRpoNone), 0) << err.Str();
    return app;
  }
  std::string Apply(tPublicEnv& app, const char* name) {
    tString error;
    return MapOf(app).ApplyRPX(&app, name, error) ? "ok" : error.Str();
  }
};

TEST_F(RpxTest, TheRpxIsTheRepositoryWithTheMarkInItsTrailer) {
  tPublicEnv& app = OpenForUse();
  const std::string repository = Slurp(Repository());
  const struct {
    const char* folder;
    std::string path;
  } cases[] = {{"out", dir / "out/tttm120.rpx"}, {"out/", dir / "out/tttm120.rpx"}, {nullptr, dir / "tttm120.rpx"}};
  for (const auto& c : cases) {
    remove(c.path.c_str());
    testhooks::Clear();
    ASSERT_TRUE(MapOf(app).GenRPX(&app, c.folder)) << (c.folder ? c.folder : "null");
    EXPECT_EQ(testhooks::Prints().back(), "RPX file OK.\n");
    const std::string rpx = Slurp(c.path);
    ASSERT_EQ(rpx.size(), repository.size());
    int differing = 0;
    for (size_t i = 0; i < rpx.size(); ++i) differing += rpx[i] != repository[i];
    EXPECT_LE(differing, 10);
    EXPECT_EQ(rpx.substr(rpx.size() - 42, 10), "QBNSRM0418");
    EXPECT_EQ(rpx.substr(rpx.size() - 34, 10), "18NSRM0421");
    EXPECT_EQ(rpx.substr(0, rpx.size() - 42), repository.substr(0, repository.size() - 42));
  }
  // A folder leaving ROOTPATH is refused.
  for (const char* folder : {"../elsewhere", "/tmp", "out/../../x"}) {
    testhooks::Clear();
    EXPECT_FALSE(MapOf(app).GenRPX(&app, folder)) << folder;
    EXPECT_EQ(testhooks::Prints().back(), "RPX file failed.\n");
  }
}

TEST_F(RpxTest, ApplyInstallsTheRpxAndKeepsTheOldFileUnderTheNextBackupName) {
  // The RPX is made from another build of the repository.
  const std::string before = Slurp(Repository());
  const std::string other = dir / "other.rpo";
  Store(other, {{"B.PRG", "second build"}});
  std::string rpx = Slurp(other);
  // A lower-case mark is accepted.
  rpx.replace(rpx.size() - 42, 10, "qbnsrm0418");
  apotest::WriteBytes(dir / "out/new.rpx", rpx);
  apotest::WriteBytes(Repository() + "bak", "older");
  apotest::WriteBytes(Repository() + "bak0", "older still");

  tPublicEnv& app = OpenForUse();
  ASSERT_EQ(Apply(app, "out/new.rpx"), "ok");
  EXPECT_FALSE(Exists(dir / "out/new.rpx"));
  EXPECT_EQ(Slurp(Repository() + "bak1"), before);
  EXPECT_EQ(Slurp(Repository() + "bak"), "older");
  const std::string installed = Slurp(Repository());
  EXPECT_EQ(installed.substr(installed.size() - 42, 10), "QBNSRM0418");
  EXPECT_EQ(installed.substr(0, installed.size() - 42), rpx.substr(0, rpx.size() - 42));
  // The map lets go of its file object; opened again it reads the new file.
  EXPECT_EQ(MapOf(app).apoFile, nullptr);
  tString err;
  ASSERT_TRUE(MapOf(app).OpenApo(0, 0, err, 0, 0) && MapOf(app).ReadIndex(err, 0)) << err.Str();
  EXPECT_TRUE(MapOf(app).GetApoInfo("B.PRG", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(MapOf(app).GetApoInfo("A.PRG", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));

  // The installed file keeps the mark: a second RPX is refused until a build.
  apotest::WriteBytes(dir / "out/again.rpx", rpx);
  EXPECT_EQ(Apply(app, "out/again.rpx"), "Invalid RPO signature. Please update your RPO file.");
  EXPECT_TRUE(Exists(dir / "out/again.rpx"));
  EXPECT_FALSE(Exists(Repository() + "bak2"));
}

TEST_F(RpxTest, ARefusedRpxLeavesTheFilesAsTheyWere) {
  const std::string before = Slurp(Repository());
  std::string marked(30000, 'x');
  marked.replace(marked.size() - 42, 10, "QBNSRM0418");
  // A whole repository of another kind, marked.
  Store(dir / "yelk.rpo", {{"Y.PRG", "y"}}, 44000, eRpoYelk);
  std::string foreign = Slurp(dir / "yelk.rpo");
  foreign.replace(foreign.size() - 42, 10, "QBNSRM0418");
  apotest::WriteBytes(dir / "empty.rpx", "");
  apotest::WriteBytes(dir / "plain.rpx", before);
  apotest::WriteBytes(dir / "junk.rpx", marked);
  apotest::WriteBytes(dir / "foreign.rpx", foreign);
  const std::string badRpx = "Invalid RPX signature. Please update your RPX/BIN file.";
  const struct {
    const char* name;
    std::string error;
  } cases[] = {
      {"empty.rpx", "Invalid RPX file size."},
      {"plain.rpx", badRpx},
      {"junk.rpx", badRpx},
      {"foreign.rpx", badRpx},
      {"missing.rpx", "Cannot open " + (dir / "missing.rpx") + "."},
      {"../outside.rpx", "Cannot open " + (dir / "../outside.rpx") + "."},
      {"/etc/hostname", "Cannot open " + (dir / "/etc/hostname") + "."},
  };
  tPublicEnv& app = OpenForUse();
  for (const auto& c : cases) {
    EXPECT_EQ(Apply(app, c.name), c.error) << c.name;
    EXPECT_EQ(Slurp(Repository()), before) << c.name;
    EXPECT_FALSE(Exists(Repository() + "bak")) << c.name;
  }
  EXPECT_TRUE(Exists(dir / "junk.rpx"));

  // Not while another environment uses the repository.
  Store(dir / "other.rpo", {{"B.PRG", "b"}});
  std::string rpx = Slurp(dir / "other.rpo");
  rpx.replace(rpx.size() - 42, 10, "QBNSRM0418");
  apotest::WriteBytes(dir / "good.rpx", rpx);
  tPublicEnv& second = OpenForUse();
  EXPECT_EQ(Apply(app, "good.rpx").rfind("SYMTAB in use for ApplyRPX", 0), 0u);
  EXPECT_EQ(Slurp(Repository()), before);
  Close(second);
  EXPECT_EQ(Apply(app, "good.rpx"), "ok");
}

}  // namespace
