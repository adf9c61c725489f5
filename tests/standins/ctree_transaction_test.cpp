// Record locks between sessions, transactions, and a second process that
// opens the files again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/lib_base/self_child.h"
#include "tests/standins/ctree_fixture.h"

namespace ctreetest {
namespace {

class CtreeTransactions : public CtreeSession {
 protected:
  std::vector<std::string> Codes(int16_t keyno) {
    std::vector<std::string> out;
    char buf[11];
    for (int16_t rc = ct->FRSREC(keyno, buf); rc == 0; rc = ct->NXTREC(keyno, buf)) out.emplace_back(buf + 8, 3);
    return out;
  }
};

// Two sessions of one thread (two instances), each with the file open shared.
TEST_F(CtreeTransactions, TwoSessionsLockRecords) {
  const int16_t datno = CreateCodeTable("locks");
  for (const char* c : {"AAA", "BBB"}) ASSERT_EQ(0, ct->ADDREC(datno, CodeRec(c).data()));
  ASSERT_EQ(0, ct->CLRFIL(datno));
  const std::string name = Path("locks.dtc");
  const int16_t a = ct->OPNRFILX(-1, name.c_str(), CTMODE_SHARED | CTMODE_PERMANENT, nullptr);
  ASSERT_GE(a, 0);
  char buf[11];
  ASSERT_EQ(0, ct->FRSREC(a + 2, buf));
  const int64_t first = ct->GETCURP(a);

  ASSERT_EQ(0, ct->REGCTREE("other"));
  ASSERT_EQ(0, ct->INTISAMX(6, 7, 64, 6, 0, "ADMIN", "x", ""));
  const int16_t b = ct->OPNRFILX(-1, name.c_str(), CTMODE_SHARED | CTMODE_PERMANENT, nullptr);
  ASSERT_GE(b, 0);
  const char* self = ct->WCHCTREE();
  ASSERT_STREQ("other", self);

  ASSERT_EQ(0, ct->SWTCTREE("(thread default)"));
  EXPECT_EQ(0, ct->LOKREC(a, CTLOCK_WRITE, first));
  EXPECT_EQ(0, ct->LOKREC(a, CTLOCK_WRITE, first)) << "again by its holder";
  ASSERT_EQ(0, ct->SWTCTREE("other"));
  EXPECT_EQ(CTERR_LOCKED, ct->LOKREC(b, CTLOCK_WRITE, first)) << "held by the other session";
  EXPECT_EQ(CTERR_LOCKED, ct->LOKREC(b, CTLOCK_READ, first));
  EXPECT_EQ(CTERR_NOTLOCKED, ct->LOKREC(b, CTLOCK_FREE, first)) << "not this session's lock";
  ASSERT_EQ(0, ct->FRSREC(b + 1, buf));
  ASSERT_EQ(0, ct->NXTREC(b + 1, buf));
  EXPECT_EQ(0, ct->LOKREC(b, CTLOCK_WRITE, ct->GETCURP(b))) << "another record is free";

  ASSERT_EQ(0, ct->SWTCTREE("(thread default)"));
  EXPECT_EQ(0, ct->LOKREC(a, CTLOCK_FREE, first));
  EXPECT_EQ(CTERR_NOTLOCKED, ct->LOKREC(a, CTLOCK_FREE, first)) << "freeing a lock not held is 41";
  ASSERT_EQ(0, ct->SWTCTREE("other"));
  EXPECT_EQ(0, ct->LOKREC(b, CTLOCK_READ, first)) << "free now: shared locks";
  ASSERT_EQ(0, ct->SWTCTREE("(thread default)"));
  EXPECT_EQ(0, ct->LOKREC(a, CTLOCK_READ, first));
  EXPECT_EQ(CTERR_LOCKED, ct->LOKREC(a, CTLOCK_WRITE, first)) << "a reader of the other session";
  EXPECT_EQ(0, ct->LOKREC(a, CTLOCK_FREEREAD, first));

  // Mode 18 frees every lock of the session on the file; closing frees them too.
  ASSERT_EQ(0, ct->SWTCTREE("other"));
  EXPECT_EQ(0, ct->LOKREC(b, CTLOCK_FREEALL, 0));
  ASSERT_EQ(0, ct->SWTCTREE("(thread default)"));
  EXPECT_EQ(0, ct->LOKREC(a, CTLOCK_WRITE, first));
  ASSERT_EQ(0, ct->CLRFIL(a));
  ASSERT_EQ(0, ct->SWTCTREE("other"));
  EXPECT_EQ(0, ct->LOKREC(b, CTLOCK_WRITE, first)) << "the holder closed the file";
  EXPECT_EQ(CTERR_BADPARAM, ct->LOKREC(b, 77, first));
  ASSERT_EQ(0, ct->UNRCTREE("other"));
}

// An abort takes back the adds, rewrites and deletes of the session in every
// file it wrote; a commit keeps them.
TEST_F(CtreeTransactions, AnAbortUndoesAddsInTwoFiles) {
  const int16_t one = CreateCodeTable("one");
  const int16_t two = CreateCodeTable("two");
  ASSERT_EQ(0, ct->ADDREC(one, CodeRec("KEP").data()));
  ASSERT_EQ(0, ct->ADDREC(two, CodeRec("OLD").data()));

  const int32_t tran = ct->TRANBEG(0x200);
  EXPECT_GT(tran, 0);
  EXPECT_EQ(0, ct->TRANBEG(0x200)) << "one transaction at a time";
  EXPECT_EQ(CTERR_TRANOPEN, ct->ctGetUserErrorCode());
  for (const char* c : {"N01", "N02"}) ASSERT_EQ(0, ct->ADDREC(one, CodeRec(c).data()));
  ASSERT_EQ(0, ct->ADDREC(two, CodeRec("N03").data()));
  char buf[11];
  ASSERT_EQ(0, ct->EQLREC(two + 2, "OLD\0\0\0", buf));
  ASSERT_EQ(0, ct->RWTREC(two, CodeRec("NEW").Put<uint32_t>(4, 1).data()));
  ASSERT_EQ(0, ct->EQLREC(one + 2, "KEP\0\0\0", buf));
  ASSERT_EQ(0, ct->DELREC(one));
  EXPECT_EQ(CTERR_TRANFILE, ct->CLRFIL(one)) << "a file with pending writes stays open";

  ASSERT_EQ(0, ct->TRANABT());
  EXPECT_EQ((std::vector<std::string>{"KEP"}), Codes(one + 2));
  EXPECT_EQ((std::vector<std::string>{"OLD"}), Codes(two + 2));
  EXPECT_EQ(1, ct->IDXENT(one + 1));
  EXPECT_EQ(CTERR_NOTRAN, ct->TRANABT());
  EXPECT_EQ(CTERR_NOTRAN, ct->TRANEND(CTTRAN_COMMIT));

  EXPECT_GT(ct->TRANBEG(0x200), tran) << "transaction numbers grow";
  ASSERT_EQ(0, ct->ADDREC(two, CodeRec("KPT").data()));
  ASSERT_EQ(0, ct->TRANEND(CTTRAN_COMMIT));
  EXPECT_EQ((std::vector<std::string>{"KPT", "OLD"}), Codes(two + 2));
  EXPECT_EQ(0, ct->CLRFIL(two));
}

// Files written here are opened again by another process, which adds a
// record that this process then reads.
TEST_F(CtreeTransactions, ASecondProcessReopensTheFiles) {
  const int16_t datno = CreateCodeTable("shared");
  for (const char* c : {"P01", "P02", "P03"}) ASSERT_EQ(0, ct->ADDREC(datno, CodeRec(c).data()));
  ASSERT_EQ(0, ct->CLRFIL(datno));

  SelfChildRun run = RunSelfInChild("CtreeChild.ReadsAndAdds", {{"NOREL_CTREE_CHILD_DIR", dir.path()}});
  ASSERT_EQ(0, run.status.value_or(-1)) << run.output;

  const int16_t no = ct->OPNRFILX(-1, Path("shared.dtc").c_str(), CTMODE_PERMANENT, nullptr);
  ASSERT_GE(no, 0);
  EXPECT_EQ((std::vector<std::string>{"C04", "P01", "P02", "P03"}), Codes(no + 2));
  EXPECT_EQ(4, ct->SERIALNUM(no));
}

// The child's side: runs only when the parent test starts it.
TEST(CtreeChild, ReadsAndAdds) {
  const char* at = std::getenv("NOREL_CTREE_CHILD_DIR");
  if (!at) GTEST_SKIP() << "run by ASecondProcessReopensTheFiles";
  CtreeLib& ct = Std();
  ASSERT_EQ(0, ct.INTISAMX(6, 7, 64, 6, 0, "ADMIN", "x", ""));
  const std::string name = std::string(at) + "/shared.dtc";
  const int16_t no = ct.OPNRFILX(-1, name.c_str(), CTMODE_SHARED | CTMODE_PERMANENT, nullptr);
  ASSERT_GE(no, 0) << ct.ctGetIsamErrorCode();
  EXPECT_EQ(3, ct.IDXENT(no + 2));
  char buf[11];
  ASSERT_EQ(0, ct.LSTREC(no + 2, buf));
  EXPECT_EQ("P03", std::string(buf + 8, 3));
  Rec r(11);
  r.Put<uint32_t>(4, 0).Text(8, "C04");
  ASSERT_EQ(0, ct.ADDREC(no, r.data()));
  EXPECT_EQ(0, ct.CLISAM());
}

}  // namespace
}  // namespace ctreetest
