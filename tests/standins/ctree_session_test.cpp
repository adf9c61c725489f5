// Threads, instances and sessions of the engine, the codes it leaves, and the
// test control.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/standins/ctree_fixture.h"

namespace ctreetest {
namespace {

int16_t At(void* block, int offset) {
  int16_t v;
  std::memcpy(&v, static_cast<char*>(block) + offset, 2);
  return v;
}

TEST(CtreeThreads, ThreadSupportIsSetUpOnce) {
  CtreeLib& ct = Std();
  ct.ctThrdTerm();
  EXPECT_EQ(0, ct.ctThrdInit(2, 0, nullptr));
  EXPECT_EQ(CTERR_INITED, ct.ctThrdInit(2, 0, nullptr)) << "a second set-up answers 125";
  EXPECT_EQ(0, ct.ctThrdTerm());
  EXPECT_EQ(0, ct.ctThrdInit(2, 0, nullptr));
  EXPECT_EQ(0, ct.ctThrdAttach());
}

TEST(CtreeThreads, FileWorkNeedsASession) {
  CtreeLib& ct = Std();
  ct.CLISAM();
  EXPECT_EQ(-CTERR_NOSESSION, ct.AVLFILNUM(1));
  EXPECT_EQ(CTERR_NOTACTIVE, ct.CLISAM()) << "closing twice";
  ASSERT_EQ(0, ct.INTISAMX(6, 7, 64, 6, 0, "ADMIN", "x", ""));
  EXPECT_EQ(0, ct.AVLFILNUM(1));
  EXPECT_EQ(0, ct.CLISAM());
}

TEST(CtreeThreads, EachThreadHasItsOwnDefaultInstanceAndCodes) {
  CtreeLib& ct = Std();
  ASSERT_EQ(0, ct.INTISAMX(6, 7, 64, 6, 0, "ADMIN", "x", ""));
  EXPECT_EQ(CTERR_NOTACTIVE, ct.CLSFIL(99, 0));
  std::thread other([&ct] {
    EXPECT_EQ(0, ct.ctThrdAttach());
    EXPECT_EQ(0, ct.ctGetUserErrorCode()) << "another thread's codes are its own";
    EXPECT_EQ(-CTERR_NOSESSION, ct.AVLFILNUM(1)) << "and so is its session";
    EXPECT_EQ(0, ct.ctThrdDetach());
  });
  other.join();
  EXPECT_EQ(CTERR_NOTACTIVE, ct.ctGetUserErrorCode());
  ct.CLISAM();
}

class CtreeInstances : public CtreeSession {};

TEST_F(CtreeInstances, RegisteredInstancesAreSwitchedByName) {
  const char* fallback = ct->WCHCTREE();
  ASSERT_NE(fallback, nullptr) << "a thread without instances has its default one";
  EXPECT_EQ(0, ct->REGCTREE("eRddCtreeCdx"));
  EXPECT_STREQ("eRddCtreeCdx", ct->WCHCTREE());
  EXPECT_EQ(CTERR_INSTEXISTS, ct->REGCTREE("eRddCtreeCdx"));
  EXPECT_EQ(-CTERR_NOSESSION, ct->AVLFILNUM(1)) << "a new instance logs in itself";
  EXPECT_EQ(0, ct->INTISAMX(6, 7, 64, 6, 0, "ADMIN", "x", "CTSERVER"));
  EXPECT_EQ(0, ct->REGCTREE("eRddDbfCdx"));
  EXPECT_EQ(0, ct->SWTCTREE("eRddCtreeCdx"));
  EXPECT_STREQ("eRddCtreeCdx", ct->WCHCTREE());
  EXPECT_EQ(CTERR_NOINSTANCE, ct->SWTCTREE("(UNDEFINED)"));
  EXPECT_EQ(0, ct->UNRCTREE("eRddCtreeCdx"));
  EXPECT_STREQ(fallback, ct->WCHCTREE()) << "unregistering the current one goes back to the default";
  EXPECT_EQ(CTERR_NOINSTANCE, ct->UNRCTREE("eRddCtreeCdx"));
  EXPECT_EQ(0, ct->UNRCTREE("eRddDbfCdx"));
}

// The state block of the current instance carries the codes the readers give.
TEST_F(CtreeInstances, CodesAfterAFailedSearch) {
  const int16_t datno = CreateCodeTable("codes");
  Rec r = CodeRec("AAA");
  ASSERT_EQ(0, ct->ADDREC(datno, r.data()));
  char buf[11];
  EXPECT_EQ(CTERR_NOTFOUND, ct->EQLREC(datno + 2, "ZZZ\0\0\0", buf));
  void* block = ct->GETCTREE(ct->WCHCTREE());
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(CTERR_NOTFOUND, At(block, CTSTATE_USERERR));
  EXPECT_EQ(0, At(block, CTSTATE_SYSIOERR));
  EXPECT_EQ(CTERR_NOTFOUND, At(block, CTSTATE_ISAMERR));
  EXPECT_EQ(ct->ctGetUserErrorCode(), At(block, CTSTATE_USERERR));
  EXPECT_EQ(ct->ctGetSystemErrorCode(), At(block, CTSTATE_SYSIOERR));
  EXPECT_EQ(ct->ctGetIsamErrorCode(), At(block, CTSTATE_ISAMERR));

  // A refused open leaves the conflict's system code.
  EXPECT_EQ(-CTERR_OPEN, ct->OPNRFILX(-1, Path("codes.dtc").c_str(), CTMODE_SHARED | CTMODE_PERMANENT, nullptr));
  EXPECT_EQ(CTIO_CONFLICT, At(block, CTSTATE_SYSIOERR));
  EXPECT_EQ(CTERR_OPEN, ct->ctGetIsamErrorCode());
  // A success clears them.
  ASSERT_EQ(0, ct->FRSREC(datno + 1, buf));
  EXPECT_EQ(0, At(block, CTSTATE_USERERR));
  EXPECT_EQ(nullptr, ct->GETCTREE("nobody"));
}

TEST_F(CtreeInstances, SnapshotHoldsATaskIdPerInstance) {
  unsigned char snap[CTSNAP_SIZE];
  ASSERT_EQ(0, ct->ctSNAPSHOT(CTSNAP_TASK, nullptr, snap, sizeof snap));
  int32_t first;
  std::memcpy(&first, snap + CTSNAP_TASKID, 4);
  EXPECT_GT(first, 0);
  ASSERT_EQ(0, ct->REGCTREE("second"));
  ASSERT_EQ(0, ct->ctSNAPSHOT(CTSNAP_TASK, nullptr, snap, sizeof snap));
  int32_t second;
  std::memcpy(&second, snap + CTSNAP_TASKID, 4);
  EXPECT_NE(first, second);
  EXPECT_EQ(CTERR_BADPARAM, ct->ctSNAPSHOT(1, nullptr, snap, sizeof snap));
  ct->UNRCTREE("second");
}

TEST_F(CtreeInstances, ServerCallsOfTheSessionAnswerAsASimpleEngine) {
  EXPECT_EQ(0, ct->SETOPS(0x10040000, 0));
  EXPECT_EQ(0, ct->LKISAM(5));
  EXPECT_EQ(-5, ct->LKISAM(CTLKISAM_QUERY)) << "the query answers minus the state";
  EXPECT_EQ(0, ct->LKISAM(0));
  EXPECT_EQ(0, ct->SECURITY(-1, nullptr, 0, 10));
  EXPECT_EQ(0, ct->SETNODE("CThost6150"));
  unsigned char cfg[CTSYSCFG_SIZE];
  ASSERT_EQ(0, ct->SYSCFG(cfg));
  uint32_t serial;
  std::memcpy(&serial, cfg + CTSYSCFG_SERIAL, 4);
  EXPECT_NE(0u, serial);
  char version[100] = {};
  EXPECT_EQ(CTUSER_NOCALLBACKS, ct->CTUSER("GetCtreeVersion", version, sizeof version));
  EXPECT_EQ(0, ct->ctSETEXITFNC(nullptr));
}

// What a test can make the engine answer, and what it recorded.
TEST_F(CtreeInstances, TestControlForcesAnswersAndRecordsCalls) {
  // A server still starting: the next eleven log-ins answer 133.
  ASSERT_EQ(0, ct->Force("INTISAMX", 133, 11, 133));
  for (int i = 0; i < 11; ++i) EXPECT_EQ(133, ct->INTISAMX(6, 7, 64, 6, 0, "ADMIN", "secret", "CTSERVER")) << i;
  EXPECT_EQ(133, ct->ctGetUserErrorCode());
  EXPECT_EQ(0, ct->INTISAMX(6, 7, 64, 6, 0, "ADMIN", "secret", "CTSERVER"));
  EXPECT_EQ(12 + 1, ct->Calls("INTISAMX")) << "the fixture's log-in counts too";
  const std::string args = ct->LastArgsOf("INTISAMX");
  EXPECT_EQ("6,7,64,6,0,\"ADMIN\",\"***\",\"CTSERVER\"", args) << "the password is not kept";

  // A transaction that cannot begin.
  ASSERT_EQ(0, ct->Force("TRANBEG", 0, 1, CTERR_TRANOPEN));
  EXPECT_EQ(0, ct->TRANBEG(0x200));
  EXPECT_EQ(CTERR_TRANOPEN, ct->ctGetUserErrorCode());
  EXPECT_GT(ct->TRANBEG(0x200), 0);
  EXPECT_EQ(0, ct->TRANEND(CTTRAN_COMMIT));

  // A server with a version text.
  ASSERT_EQ(0, ct->SetUserText("GetCtreeVersion", "Engine Version: 11  Callback Version: 020569"));
  char version[100] = {};
  EXPECT_GT(ct->CTUSER("GetCtreeVersion", version, sizeof version), 0);
  EXPECT_STREQ("Engine Version: 11  Callback Version: 020569", version);
  char tiny[8] = {};
  ct->CTUSER("GetCtreeVersion", tiny, sizeof tiny);
  EXPECT_STREQ("Engine ", tiny) << "cut to the buffer";

  EXPECT_EQ(-1, ct->Force("NOSUCHNAME", 0, 1, 0));
  EXPECT_EQ(-1, ct->Calls("NOSUCHNAME"));
  ct->Reset();
  EXPECT_EQ(0, ct->Calls("INTISAMX"));
  EXPECT_EQ("", ct->LastArgsOf("INTISAMX"));
  EXPECT_EQ(CTUSER_NOCALLBACKS, ct->CTUSER("GetCtreeVersion", version, sizeof version));
}

TEST_F(CtreeInstances, AForcedPointerAnswerIsNull) {
  ASSERT_EQ(0, ct->Force("WCHCTREE", 0, 1, 0));
  EXPECT_EQ(nullptr, ct->WCHCTREE());
  EXPECT_NE(nullptr, ct->WCHCTREE());
}

// Many threads, each with its own session, writing one shared file and a file
// each, all at once.
TEST_F(CtreeInstances, EntriesAreSafeFromConcurrentThreads) {
  const int16_t shared = CreateCodeTable("shared");
  ASSERT_EQ(0, ct->CLRFIL(shared));
  constexpr int kThreads = 6, kRecords = 150;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t, &failures] {
      ct->ctThrdAttach();
      if (ct->INTISAMX(6, 7, 64, 6, 0, "ADMIN", "x", "")) ++failures;
      const int16_t no = ct->OPNRFILX(-1, Path("shared.dtc").c_str(), CTMODE_SHARED | CTMODE_PERMANENT, nullptr);
      if (no < 0) ++failures;
      char code[12];
      for (int i = 0; i < kRecords; ++i) {
        std::snprintf(code, sizeof code, "%c%02d", 'A' + t, i % 100);
        Rec r = CodeRec(code);
        if (ct->ADDREC(no, r.data()) != 0) ++failures;
        char buf[11];
        if (ct->FRSREC(no + 2, buf) != 0) ++failures;
      }
      if (ct->CLISAM() != 0) ++failures;
      ct->ctThrdDetach();
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(0, failures.load());
  const int16_t no = ct->OPNRFILX(-1, Path("shared.dtc").c_str(), CTMODE_PERMANENT, nullptr);
  ASSERT_GE(no, 0);
  EXPECT_EQ(kThreads * kRecords, ct->IDXENT(no + 1));
  EXPECT_EQ(kThreads * kRecords, ct->SERIALNUM(no)) << "every add took its own number";
}

}  // namespace
}  // namespace ctreetest
