// The patch writer: the objects it chooses by list or by comparison with a
// master repository, the update list it keeps, and the bytes it writes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "patch_fixture.h"

namespace {

using namespace patchtest;
using apotest::tCursor;

// The patch stream as the test reads it.
struct Stream {
  std::string baseName, origin, signature, reserved;
  double created = 0, rpoDate = 0;
  int kind = 0, status = 0;
  std::vector<std::string> deletes;
  struct Record {
    std::string name;
    int build = 0, binary = 0, plain = 0, packed = 0, length = 0;
    std::string bytes;
  };
  std::vector<Record> records;
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Record& r : records) out.push_back(r.name);
    return out;
  }
};

std::string PatchInfo(const std::string& path) {
  tApoFile file(eRpoStatusNone, eRpoAux);
  tString error;
  if (!file.Open(path.c_str(), false) || !file.ReadIndex(error)) return "";
  int size = 0;
  if (!file.GetApoInfo("patchinfo", nullptr, nullptr, nullptr, nullptr, nullptr, &size, nullptr) || size <= 0)
    return "";
  std::string out(static_cast<size_t>(size), '\0');
  return file.ReadApo("patchinfo", size, out.data(), nullptr) ? out : "";
}

Stream Read(const std::string& path) {
  const std::string bytes = PatchInfo(path);
  Stream s;
  if (bytes.empty()) {
    ADD_FAILURE() << "no patchinfo in " << path;
    return s;
  }
  tCursor c{bytes};
  s.baseName = c.Text();
  s.created = c.Date();
  s.origin = c.Text();
  s.kind = c.Int();
  s.status = c.Int();
  s.signature = c.Text();
  s.rpoDate = c.Date();
  s.reserved = c.Text();
  for (int n = c.Int(); n > 0; --n) s.deletes.push_back(c.Text());
  for (int n = c.Int(); n > 0; --n) {
    Stream::Record r;
    EXPECT_EQ(c.Int(), 0);
    // The source-information entry nothing fills: empty.
    EXPECT_EQ(c.Text(), "");
    EXPECT_EQ(c.Int(), 0);
    EXPECT_EQ(c.Text(), "");
    EXPECT_EQ(c.Int(), 0);
    r.name = c.Text();
    c.Date();
    r.build = c.Int();
    r.binary = c.Int();
    c.Int();
    c.Int();
    r.plain = c.Int();
    r.packed = c.Int();
    r.length = c.Int();
    r.bytes = bytes.substr(c.at, static_cast<size_t>(r.length));
    c.at += static_cast<size_t>(r.length);
    s.records.push_back(r);
  }
  EXPECT_EQ(c.at, bytes.size());
  return s;
}

std::vector<std::string> UpdateList(const std::string& repository) {
  tApoFile file(eRpoStatusNone, eRpoDefault);
  tString error;
  std::vector<std::string> out;
  if (!file.Open(repository.c_str(), false) || !file.ReadIndex(error)) return out;
  int size = 0;
  if (!file.GetApoInfo("pelm.upd", nullptr, nullptr, nullptr, nullptr, nullptr, &size, nullptr)) return out;
  std::string bytes(static_cast<size_t>(size), '\0');
  file.ReadApo("pelm.upd", size, bytes.data(), nullptr);
  tCursor c{bytes};
  for (int n = c.Int(); n > 0; --n) out.push_back(c.Text());
  return out;
}

using Names = std::vector<std::string>;

class PatchWriterTest : public PatchTest {};

TEST_F(PatchWriterTest, AListChoosesTheStoredNamesAndLeavesTheOthersOut) {
  const std::string big = apotest::Compressible(5000);
  Store(Repository(), {{"A.PRG", "plain bytes"}, {"B.PRG", big}, {"C.PRG", "c"}});
  tPublicEnv& app = OpenForBuild();
  const std::string path = dir / "out/tttm120.upd";
  testhooks::Clear();
  ASSERT_EQ(Patch(app, path, 1, {" b.prg ", "NOPE.PRG", "a.prg", "A.PRG"}), "");
  bool reported = false;
  for (const std::string& line : testhooks::Prints())
    reported |= line == " file not found or not accessible NOPE.PRG \n";
  EXPECT_TRUE(reported);

  const Stream s = Read(path);
  EXPECT_EQ(s.baseName, "tttm120");
  EXPECT_EQ(s.origin, "host1");
  EXPECT_EQ(s.kind, 1);
  EXPECT_EQ(s.signature, "QBNSRM0421");
  EXPECT_EQ(s.rpoDate, 44000);
  EXPECT_EQ(s.created, static_cast<double>(static_cast<long long>(s.created)));  // no time of day
  EXPECT_EQ(s.deletes, (Names{"A.PRG", "B.PRG"}));
  ASSERT_EQ(s.Names(), (Names{"A.PRG", "B.PRG"}));
  // Plain bytes travel as they are, compressed ones compressed.
  EXPECT_EQ(s.records[0].packed, 0);
  EXPECT_EQ(s.records[0].length, s.records[0].plain);
  EXPECT_EQ(s.records[0].bytes, "plain bytes");
  EXPECT_EQ(s.records[1].plain, 5000);
  EXPECT_GT(s.records[1].packed, 0);
  EXPECT_EQ(s.records[1].length, s.records[1].packed);
  std::string inflated(5000, '\0');
  unsigned capacity = 5000;
  ASSERT_EQ(qb_uncompress(inflated.data(), &capacity, s.records[1].bytes.data(),
                          static_cast<unsigned>(s.records[1].bytes.size())),
            0);
  EXPECT_EQ(inflated, big);

  // A list of unknown names has nothing to insert.
  EXPECT_EQ(Patch(app, dir / "out/none.upd", 1, {"NOPE.PRG"}), "No files found to generate a patch file...\n");
  Close(app);
  // A list never touches the update list.
  EXPECT_EQ(UpdateList(Repository()), Names{});
}

TEST_F(PatchWriterTest, AComparisonSendsWhatChangedAndKeepsTheUpdateList) {
  Store(Master(), {{"GONE.PRG", "g"},
                   {"SAME.PRG", "s", 1, BUILD_FULL, 5},
                   {"ZERO.PRG", "z", 1, BUILD_FULL, 0},
                   {"USER.PRG", "u", 1, BUILD_USER, 5},
                   {"OLD.PATCH.INFO", "p"},
                   {"X.MAP", "master map"}});
  Store(Repository(), {{"SAME.PRG", "s2", 2, BUILD_FULL, 5},
                       {"ZERO.PRG", "z2", 2, BUILD_FULL, 0},
                       {"USER.PRG", "u", 1, BUILD_USER, 5},
                       {"NEW.PRG", "n"},
                       {"NEW.PATCH.INFO", "p"},
                       {"X.MAP", "map"},
                       {"FREEREG1", "free"}});
  {
    tPublicEnv& app = OpenForBuild();
    ASSERT_EQ(Patch(app, dir / "out/tttm120.pak", 2), "");
    const Stream s = Read(dir / "out/tttm120.pak");
    // Only in the master: deleted; equal non-zero check values: skipped;
    // check value 0 and another date: replaced; a user program of the
    // master: always sent; PATCH.INFO never inserted but deleted.
    EXPECT_EQ(s.deletes, (Names{"GONE.PRG", "OLD.PATCH.INFO", "ZERO.PRG"}));
    EXPECT_EQ(s.Names(), (Names{"NEW.PRG", "USER.PRG", "ZERO.PRG"}));
    Close(app);
  }
  EXPECT_EQ(UpdateList(Repository()), (Names{"GONE.PRG", "NEW.PRG", "OLD.PATCH.INFO", "USER.PRG", "ZERO.PRG"}));
  {
    // The next comparison carries the listed names again; those the
    // repository does not hold are only deleted.
    tPublicEnv& app = OpenForBuild();
    ASSERT_EQ(Patch(app, dir / "out/tttm120.pak", 2), "");
    const Stream s = Read(dir / "out/tttm120.pak");
    EXPECT_EQ(s.deletes, (Names{"GONE.PRG", "NEW.PRG", "OLD.PATCH.INFO", "USER.PRG", "ZERO.PRG"}));
    EXPECT_EQ(s.Names(), (Names{"NEW.PRG", "USER.PRG", "ZERO.PRG"}));
    Close(app);
  }
}

TEST_F(PatchWriterTest, TheMasterMustBeReadableAndOfTheSameDateExceptForKindThree) {
  Store(Repository(), {{"NEW.PRG", "n"}}, 44000);
  Store(Master(), {{"OLD.PRG", "o"}}, 43000);
  const struct {
    int kind;
    std::string error;
  } cases[] = {
      {1, "Master RPO version different from current RPO. Cannot generate UPD/PAK file\n"},
      {2, "Master RPO version different from current RPO. Cannot generate UPD/PAK file\n"},
      {7, "Master RPO version different from current RPO. Cannot generate UPD/PAK file\n"},
      {3, ""},
  };
  for (const auto& c : cases) {
    tPublicEnv& app = OpenForBuild();
    EXPECT_EQ(Patch(app, dir / "out/p", c.kind), c.error) << c.kind;
    Close(app);
  }
  EXPECT_EQ(Read(dir / "out/p").kind, 3);

  remove(Master().c_str());
  tPublicEnv& app = OpenForBuild();
  EXPECT_EQ(Patch(app, dir / "out/p", 3), "Master RPO not found: " + Master() + "\n");
  apotest::WriteBytes(Master(), std::string(30000, 'x'));
  EXPECT_EQ(Patch(app, dir / "out/p", 3).rfind("Invalid Master RPO: ", 0), 0u);
  Close(app);
}

TEST_F(PatchWriterTest, AComparisonWithOnlyDeletionsFailsAfterStoringTheUpdateList) {
  Store(Master(), {{"GONE.PRG", "g"}, {"SAME.PRG", "s", 1, BUILD_FULL, 5}});
  Store(Repository(), {{"SAME.PRG", "s", 2, BUILD_FULL, 5}});
  tPublicEnv& app = OpenForBuild();
  EXPECT_EQ(Patch(app, dir / "out/p.upd", 3), "No files found to generate a patch file...\n");
  Close(app);
  EXPECT_EQ(UpdateList(Repository()), Names{"GONE.PRG"});
}

}  // namespace
