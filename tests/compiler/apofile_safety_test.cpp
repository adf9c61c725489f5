// The RPO file against crashes, second writers and damaged or hostile files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "apofile_fixture.h"
#include "rpo_forge.h"
#include "self_child.h"

namespace {

using namespace apotest;

// Dies right after its n-th write, rename or delete.
class DyingApoFile : public tApoFile {
 public:
  explicit DyingApoFile(int limit) : tApoFile(eRpoStatusNone, eRpoDefault), limit(limit) {}
  long FileWrite64(int h, const void* data, unsigned long count) override { return Step(tApoFile::FileWrite64(h, data, count)); }
  int FileWrite(int h, const void* data, unsigned count) override { return Step(tApoFile::FileWrite(h, data, count)); }
  int FileRename(const char* a, const char* b, bool x, bool y) override { return Step(tApoFile::FileRename(a, b, x, y)); }
  int FileDelete(const char* name, bool adjust) override { return Step(tApoFile::FileDelete(name, adjust)); }

 private:
  template <class T>
  T Step(T result) {
    if (++done == limit) _exit(7);
    return result;
  }
  int limit;
  int done = 0;
};

using tContents = std::map<std::string, std::string>;

// Every object except the free regions, as a fresh object reads them.
tContents Snapshot(const std::string& path) {
  tContents out;
  tApoFile file(eRpoStatusNone, eRpoDefault);
  tString error;
  if (!file.Open(path.c_str(), false) || !file.ReadIndex(error)) return {{"<unreadable>", error.Str()}};
  for (int i = 0; i < file.GetApoCount(); ++i) {
    tString name;
    int size = 0;
    file.GetApoInfo(i, name, nullptr, nullptr, nullptr, nullptr, nullptr, &size, nullptr);
    if (strncmp(name.Str(), "FREEREG", 7) == 0) continue;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size && !file.ReadApo(name.Str(), size, bytes.data(), nullptr)) bytes = "<failed>";
    out[name.Str()] = bytes;
  }
  return out;
}

class ApoSafetyTest : public ApoFileTest {};

// A child dies after each write of a build in turn; the next open finds the
// old repository or the new one, whole.
TEST_F(ApoSafetyTest, ACrashAfterAnyWriteLeavesTheOldOrTheNewRepository) {
  const std::vector<std::pair<std::string, std::string>> before = {
      {"A", Random(3000, 11)}, {"B", Compressible(5000)}, {"C", "c"}};
  const std::string pristine = Path("pristine.rpo");
  ASSERT_TRUE(Build(pristine, before, true));
  const tContents old = Snapshot(pristine);
  ASSERT_EQ(old.size(), 3u);

  for (const bool full : {false, true}) {
    tContents expected = old;
    expected["A"] = Random(200, 12);       // in place
    expected["B"] = Random(9000, 13);      // grows: a free region and an appended block
    expected["D"] = Compressible(40000);   // new
    expected.erase("C");
    bool finished = false;
    for (int limit = 1; !finished && limit < 200; ++limit) {
      const std::string path = Path();
      std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing);
      const int status = InChild([&] {
        DyingApoFile file(limit);
        tString error;
        if (!file.Open(path.c_str(), false) || !file.ReadIndex(error) || !file.StartBuild(full)) return 1;
        for (const char* name : {"A", "B", "D"}) {
          const std::string& bytes = expected[name];
          file.WriteApo(name, 0, BUILD_USER, eBinProgram, 0, static_cast<int>(bytes.size()), 0,
                        const_cast<char*>(bytes.data()));
        }
        file.DeleteApo("C");
        return file.EndBuild() ? 0 : 2;
      });
      ASSERT_TRUE(status == 0 || status == 7) << "full " << full << " limit " << limit << " status " << status;
      finished = status == 0;
      const tContents now = Snapshot(path);
      EXPECT_TRUE(now == old || now == expected) << "full " << full << " after write " << limit;
      if (!finished) EXPECT_EQ(Snapshot(path), now);  // the roll back is done once and for all
    }
    EXPECT_TRUE(finished);
  }
}

// A journal is only rolled back by an object that has the file open.
TEST_F(ApoSafetyTest, AJournalWaitsForAnObjectWithTheFileOpen) {
  ASSERT_TRUE(Build(Path(), {{"A", Random(3000, 31)}}, true));
  const std::string good = testsupport::ReadFile(Path());
  // A child dies in the middle of an incremental update.
  for (int limit = 3; limit < 6; ++limit) {
    const int status = InChild([&] {
      DyingApoFile file(limit);
      tString error;
      if (!file.Open(Path().c_str(), false) || !file.ReadIndex(error) || !file.StartBuild(0)) return 1;
      const std::string bigger = Random(6000, 32);
      file.WriteApo("A", 0, BUILD_USER, eBinProgram, 0, 6000, 0, const_cast<char*>(bigger.data()));
      return file.EndBuild() ? 0 : 2;
    });
    ASSERT_EQ(status, 7);
    if (testsupport::ReadFile(Path()) != good) break;  // the RPO itself was touched
  }
  ASSERT_TRUE(testsupport::Exists(Path() + "~journal"));
  {
    tApoFile unopened(eRpoStatusNone, eRpoDefault);
    unopened.path = Path().c_str();
    tString error;
    ASSERT_TRUE(unopened.ReadIndex(error));
    EXPECT_TRUE(testsupport::Exists(Path() + "~journal"));
  }
  EXPECT_EQ(Load(Path(), "A"), Random(3000, 31));
  EXPECT_FALSE(testsupport::Exists(Path() + "~journal"));
  EXPECT_EQ(testsupport::ReadFile(Path()), good);
}

// The second process of the two-writer test: its build must be refused.
TEST(ApoSecondWriter, IsRefused) {
  const char* path = getenv("NOREL_APO_SECOND_WRITER");
  if (!path) GTEST_SKIP();
  if (!symTab) symTab = new tSymTab();
  tApoFile file(eRpoStatusNone, eRpoDefault);
  tString error;
  const bool built = file.Open(path, false) && file.ReadIndex(error) && file.StartBuild(0) &&
                     file.WriteApo("X", 0, BUILD_USER, eBinProgram, 0, 1, 0, const_cast<char*>("x")) &&
                     file.EndBuild();
  EXPECT_FALSE(built);
  if (!built) printf("SECOND WRITER REFUSED\n");
}

TEST_F(ApoSafetyTest, TheBuildLockKeepsASecondProcessOut) {
  ASSERT_TRUE(Build(Path(), {{"A", "a"}}, true));
  tApoFile file(eRpoStatusNone, eRpoDefault);
  tString error;
  ASSERT_TRUE(file.Open(Path().c_str(), false) && file.ReadIndex(error) && file.StartBuild(0));
  for (int round = 0; round < 2; ++round) {  // while building, and after EndBuild, which keeps the lock
    const SelfChildRun run = RunSelfInChild("ApoSecondWriter.IsRefused", {{"NOREL_APO_SECOND_WRITER", Path()}});
    ASSERT_TRUE(run.status.has_value());
    EXPECT_EQ(*run.status, 0) << run.output;
    EXPECT_NE(run.output.find("SECOND WRITER REFUSED"), std::string::npos) << run.output;
    ASSERT_TRUE(file.WriteApo("B", 0, BUILD_USER, eBinProgram, 0, 1, 0, const_cast<char*>("b")));
    ASSERT_TRUE(file.EndBuild());
  }
  file.Close();
  EXPECT_EQ(Load(Path(), "B"), "b");
}

TEST_F(ApoSafetyTest, NoBuildWithoutTheIndex) {
  ASSERT_TRUE(Build(Path(), {{"A", "a"}, {"B", "b"}}, true));
  const std::string before = testsupport::ReadFile(Path());
  tApoFile file(eRpoStatusNone, eRpoDefault);
  ASSERT_TRUE(file.Open(Path().c_str(), false));
  EXPECT_FALSE(file.StartBuild(1));
  EXPECT_FALSE(file.WriteApo("C", 0, BUILD_USER, eBinProgram, 0, 1, 0, const_cast<char*>("c")));
  EXPECT_FALSE(file.EndBuild());
  file.Close();
  EXPECT_EQ(testsupport::ReadFile(Path()), before);
}

TEST_F(ApoSafetyTest, AFullBuildFailsOnABlockItCannotRead) {
  ASSERT_TRUE(Build(Path(), {{"A", Random(5000, 21)}, {"B", "b"}}, true));
  tApoFile file(eRpoStatusNone, eRpoDefault);
  tString error;
  ASSERT_TRUE(file.Open(Path().c_str(), false) && file.ReadIndex(error));
  ASSERT_EQ(truncate(Path().c_str(), 100), 0);  // the blocks are gone under the object
  EXPECT_FALSE(file.StartBuild(1));
}

// Every shorter copy of a small repository is refused and leaves the
// object as it was.
TEST_F(ApoSafetyTest, EveryTruncationIsRefused) {
  ASSERT_TRUE(Build(Path("good.rpo"), {{"KEEP", Compressible(300)}}, true));
  const std::string good = testsupport::ReadFile(Path("good.rpo"));
  const std::string cut = Path("cut.rpo");
  WriteBytes(cut, good);
  tApoFile file(eRpoStatusNone, eRpoDefault);
  tString error;
  ASSERT_TRUE(file.Open(Path("good.rpo").c_str(), false) && file.ReadIndex(error));
  int refusedBySignature = 0;
  for (size_t length = good.size() - 1; length >= 1; --length) {
    ASSERT_EQ(truncate(cut.c_str(), static_cast<off_t>(length)), 0);
    ASSERT_TRUE(file.Open(cut.c_str(), false));
    error = "";
    bool read = true;
    auto e = CatchAssert([&] { read = file.ReadIndex(error); });
    ASSERT_TRUE(e || !read) << length;
    if (!read && strcmp(error.Str(), "Invalid RPO signature. Please update your RPO file.") == 0) ++refusedBySignature;
    ASSERT_EQ(file.GetApoCount(), 1) << length;
    ASSERT_STREQ(file.entries[0]->name, "KEEP");
  }
  EXPECT_EQ(refusedBySignature, 20479);  // every non-empty length under the trailer's
}

TEST_F(ApoSafetyTest, ForgedSizesAndOffsetsAreRefused) {
  using rpoforge::Entry;
  const std::string block(64, 'd');
  struct tCase {
    const char* what;
    rpoforge::tForge forge;
    const char* message;
  };
  auto index = [](int count, const std::string& entries) {
    std::string s;
    rpoforge::PutInt(s, count);
    return s + entries;
  };
  std::vector<tCase> cases;
  auto add = [&](const char* what, std::function<void(rpoforge::tForge&)> change,
                 const char* message = "RPO index is damaged. Please update your RPO file.") {
    rpoforge::tForge f;
    f.data = block;
    f.index = index(1, Entry("E", 4, 64, 0, 64));
    change(f);
    cases.push_back({what, f, message});
  };
  add("index offset beyond the file", [](auto& f) { f.indexOffset = 1LL << 40; });
  add("index offset in the trailer", [](auto& f) { f.indexOffset = 100; });
  add("stored index larger than the file", [](auto& f) { f.storedSize = 1 << 30; });
  add("negative index sizes", [](auto& f) { f.plainSize = -5; });
  add("plain index size no compression could give", [](auto& f) {
    f.pack = true;
    f.plainSize = 1 << 30;
  });
  add("count beyond the index", [&](auto& f) { f.index = index(1 << 28, Entry("E", 4, 64, 0, 64)); });
  add("negative count", [&](auto& f) { f.index = index(-1, ""); });
  add("entry beyond the data area", [&](auto& f) { f.index = index(1, Entry("E", 40, 64, 0, 64)); });
  add("entry offset past 2^31", [&](auto& f) { f.index = index(1, Entry("E", 1LL << 33, 64, 0, 64)); });
  add("plain size no compression could give", [&](auto& f) { f.index = index(1, Entry("E", 4, 1 << 30, 10, 64)); });
  add("negative entry size", [&](auto& f) { f.index = index(1, Entry("E", 4, -1, 0, 64)); });
  add("names out of order", [&](auto& f) { f.index = index(2, Entry("F", 4, 8, 0, 8) + Entry("E", 12, 8, 0, 8)); });
  add("index that does not inflate", [&](auto& f) {
    f.pack = true;
    f.plainSize = 2000;
  }, "Impossible to decompress buffer");
  add("another kind tag", [](auto& f) { f.signature = "QBNSRM0419"; },
      "Invalid RPO signature. Please update your RPO file.");

  ASSERT_TRUE(Build(Path("good.rpo"), {{"KEEP", "k"}}, true));
  for (const tCase& c : cases) {
    const std::string path = Path("forged.rpo");
    WriteBytes(path, rpoforge::Forge(c.forge));
    tApoFile file(eRpoStatusNone, eRpoDefault);
    tString error;
    ASSERT_TRUE(file.Open(Path("good.rpo").c_str(), false) && file.ReadIndex(error));
    ASSERT_TRUE(file.Open(path.c_str(), false));
    bool read = true;
    auto e = CatchAssert([&] { read = file.ReadIndex(error); });
    EXPECT_FALSE(e) << c.what << ": " << Message(e);
    EXPECT_FALSE(read) << c.what;
    EXPECT_STREQ(error.Str(), c.message) << c.what;
    EXPECT_EQ(file.GetApoCount(), 1) << c.what;
  }

  // The forge itself makes readable files.
  rpoforge::tForge ok;
  ok.data = "0123456789";
  ok.index = index(1, Entry("E", 4, 10, 0, 10, 7));
  // The block is enciphered with the file's keys, which the forge draws; a
  // well-formed index is what this checks.
  WriteBytes(Path("ok.rpo"), rpoforge::Forge(ok));
  tApoFile file(eRpoStatusNone, eRpoDefault);
  tString error;
  ASSERT_TRUE(file.Open(Path("ok.rpo").c_str(), false));
  EXPECT_TRUE(file.ReadIndex(error)) << error.Str();
  EXPECT_EQ(file.GetApoCount(), 1);
}

TEST_F(ApoSafetyTest, TrailerFieldsThatCannotBe) {
  ASSERT_TRUE(Build(Path(), {{"A", "a"}}, true));
  std::string bytes = testsupport::ReadFile(Path());
  const size_t trailer = bytes.size() - 20480;
  const int32_t tooLong = 20481;
  memcpy(bytes.data() + trailer, &tooLong, 4);
  const std::string path = Path("bad.rpo");
  WriteBytes(path, bytes);
  tApoFile file(eRpoStatusNone, eRpoDefault);
  tString error;
  ASSERT_TRUE(file.Open(path.c_str(), false));
  EXPECT_EQ(Message(CatchAssert([&] { file.ReadIndex(error); })), "invalid crypSz");
  EXPECT_FALSE(file.StartBuild(0));
}

}  // namespace
