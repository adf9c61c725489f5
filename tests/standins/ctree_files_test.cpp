// Files of the engine: numbers, creation, opening and sharing, the stored
// description and what rewrites it, header values, resources, the field list,
// superfiles and damaged data files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>

#include "tests/standins/ctree_fixture.h"
#include "tests/support/files.h"

namespace ctreetest {
namespace {

namespace fs = std::filesystem;

class CtreeFiles : public CtreeSession {};

TEST_F(CtreeFiles, FreeNumbersAreConsecutive) {
  EXPECT_EQ(0, ct->AVLFILNUM(3));
  const int16_t datno = CreateCodeTable("nums");
  EXPECT_EQ(0, datno) << "the data file, then its indexes under the next numbers";
  EXPECT_EQ(3, ct->AVLFILNUM(1));
  EXPECT_EQ(3, ct->AVLFILNUM(7));
  EXPECT_EQ(-CTERR_BADPARAM, ct->AVLFILNUM(0));
  ASSERT_EQ(0, ct->CLRFIL(datno));
  ASSERT_EQ(0, ct->OPNRFILX(-1, Path("nums.dtc").c_str(), CTMODE_SHARED | CTMODE_PERMANENT, nullptr));
  ASSERT_EQ(0, ct->OPNFILX(5, Path("nums.dtc").c_str(), CTMODE_READONLY, nullptr)) << "a read-only open shares";
  EXPECT_EQ(6, ct->AVLFILNUM(4)) << "the first run long enough";
  EXPECT_EQ(3, ct->AVLFILNUM(2));
  EXPECT_EQ(CTERR_INUSE, ct->OPNFILX(5, Path("nums.dtc").c_str(), CTMODE_READONLY, nullptr));
}

// The program's 11-byte table: made with its indexes and field list, filled,
// and read in the order of each index.
TEST_F(CtreeFiles, TheProgramsTableIsFilledAndReadInKeyOrder) {
  const int16_t datno = CreateCodeTable("sx1010");
  EXPECT_TRUE(fs::exists(Path("sx1010.dtc")));
  EXPECT_TRUE(fs::exists(Path("ctreeint/sx1010dtc20261216153045.int"))) << "index files exist on disk";
  EXPECT_TRUE(fs::exists(Path("sx1010.cdx")));

  for (const char* code : {"CCC", "AAA", "BBB", "AAA"}) {
    Rec r = CodeRec(code);
    ASSERT_EQ(0, ct->ADDREC(datno, r.data())) << code;
  }
  EXPECT_EQ(4, ct->SERIALNUM(datno));

  // The record-number index: the engine numbered the records on add.
  char buf[11];
  std::vector<std::pair<uint32_t, std::string>> seen;
  for (int16_t rc = ct->FRSREC(datno + 1, buf); rc == 0; rc = ct->NXTREC(datno + 1, buf))
    seen.emplace_back(Get<uint32_t>(std::string(buf, 11), 4), std::string(buf + 8, 3));
  EXPECT_EQ(CTERR_NOTFOUND, ct->ctGetIsamErrorCode());
  const std::vector<std::pair<uint32_t, std::string>> byNumber = {{1, "CCC"}, {2, "AAA"}, {3, "BBB"}, {4, "AAA"}};
  EXPECT_EQ(byNumber, seen);

  // The code index: duplicates by key, then by record position.
  seen.clear();
  for (int16_t rc = ct->FRSREC(datno + 2, buf); rc == 0; rc = ct->NXTREC(datno + 2, buf))
    seen.emplace_back(Get<uint32_t>(std::string(buf, 11), 4), std::string(buf + 8, 3));
  const std::vector<std::pair<uint32_t, std::string>> byCode = {{2, "AAA"}, {4, "AAA"}, {3, "BBB"}, {1, "CCC"}};
  EXPECT_EQ(byCode, seen);

  // Closed and opened again from what the file stores.
  ASSERT_EQ(0, ct->CLRFIL(datno));
  const int16_t again = ct->OPNRFILX(-1, Path("sx1010.dtc").c_str(), CTMODE_SHARED | CTMODE_PERMANENT, nullptr);
  ASSERT_GE(again, 0);
  ASSERT_EQ(0, ct->LSTREC(again + 2, buf));
  EXPECT_EQ("CCC", std::string(buf + 8, 3));
  uint32_t two = 2;
  ASSERT_EQ(0, ct->EQLREC(again + 1, &two, buf));
  EXPECT_EQ("AAA", std::string(buf + 8, 3));
  EXPECT_EQ(4, ct->IDXENT(again + 2));
}

TEST_F(CtreeFiles, NamesWithoutExtensionTakeTheDefaults) {
  Layout l(Path("plain"), 8, CTMODE_PERMANENT);
  l.Index(8, false, {{0, 8, CTSEG_BYTES}}, "K", "");
  ASSERT_EQ(0, ct->CREIFILX8(l.Get(), nullptr, nullptr, 0, nullptr, nullptr, nullptr));
  EXPECT_TRUE(fs::exists(Path("plain.dat")));
  EXPECT_TRUE(fs::exists(Path("plain.idx"))) << "an index without a file name: the data file's name";
  EXPECT_EQ(CTERR_DATEXISTS, ct->CREIFILX8(l.Get(), nullptr, nullptr, 0, nullptr, nullptr, nullptr));
  ASSERT_EQ(0, ct->CLRFIL(l.raw().tfilno));
  Layout other(Path("other"), 8, CTMODE_PERMANENT);
  other.Index(8, false, {{0, 8, CTSEG_BYTES}}, "K", Path("plain"));
  EXPECT_EQ(CTERR_IDXEXISTS, ct->CREIFILX8(other.Get(), nullptr, nullptr, 0, nullptr, nullptr, nullptr))
      << "an index file that exists";
  EXPECT_FALSE(fs::exists(Path("other.dat"))) << "nothing is left of a refused creation";
}

// In-process sharing: exclusive, shared and read-only opens; a conflict is 12
// with the conflict's system code.
TEST_F(CtreeFiles, ConflictingOpensAreRefused) {
  const int16_t datno = CreateCodeTable("share");
  const std::string name = Path("share.dtc");
  EXPECT_EQ(-CTERR_OPEN, ct->OPNRFILX(-1, name.c_str(), CTMODE_SHARED | CTMODE_PERMANENT, nullptr))
      << "created files stay open exclusively";
  EXPECT_EQ(CTIO_CONFLICT, ct->ctGetSystemErrorCode());
  ASSERT_EQ(0, ct->CLRFIL(datno));
  const int16_t a = ct->OPNRFILX(-1, name.c_str(), CTMODE_SHARED | CTMODE_PERMANENT, nullptr);
  const int16_t b = ct->OPNRFILX(-1, name.c_str(), CTMODE_SHARED | CTMODE_PERMANENT, nullptr);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(-CTERR_OPEN, ct->OPNRFILX(-1, name.c_str(), CTMODE_PERMANENT, nullptr));
  ASSERT_EQ(0, ct->OPNFILX(20, name.c_str(), CTMODE_READONLY | 16384, nullptr));
  Rec r = CodeRec("RO1");
  EXPECT_EQ(CTERR_FILEMODE, ct->ADDREC(20, r.data())) << "no writes through a read-only open";
  EXPECT_EQ(0, ct->ADDREC(a, r.data()));
  ct->CLSFIL(20, 0);
  ct->CLRFIL(a);
  ct->CLRFIL(b);
  const int16_t x = ct->OPNRFILX(-1, name.c_str(), CTMODE_PERMANENT, nullptr);
  ASSERT_GE(x, 0);
  EXPECT_EQ(CTERR_OPEN, ct->OPNFILX(30, name.c_str(), CTMODE_READONLY, nullptr));
  EXPECT_EQ(-CTERR_OPEN, ct->OPNRFILX(-1, Path("missing.dtc").c_str(), CTMODE_PERMANENT, nullptr));
  EXPECT_EQ(ENOENT, ct->ctGetSystemErrorCode());
}

TEST_F(CtreeFiles, AnIndexFileMissingFromDiskFailsTheOpen) {
  const int16_t datno = CreateCodeTable("lost");
  ASSERT_EQ(0, ct->CLRFIL(datno));
  fs::remove(Path("ctreeint/lostdtc20261216153045.int"));
  EXPECT_EQ(-CTERR_OPEN, ct->OPNRFILX(-1, Path("lost.dtc").c_str(), CTMODE_PERMANENT, nullptr));
  ASSERT_EQ(0, ct->OPNFILX(0, Path("lost.dtc").c_str(), CTMODE_READONLY | 16384, nullptr))
      << "the data file alone still opens";
}

// GETIFIL: the size first, then one block holding the description, its index
// descriptions, segments and names.
TEST_F(CtreeFiles, TheStoredDescriptionComesBackAsOneBlock) {
  const int16_t datno = CreateCodeTable("desc");
  const int32_t size = ct->GETIFIL(datno, 0, nullptr);
  ASSERT_GT(size, static_cast<int32_t>(sizeof(ifil)));
  std::vector<char> small(static_cast<size_t>(size - 1));
  EXPECT_EQ(0, ct->GETIFIL(datno, size - 1, small.data()));
  EXPECT_EQ(CTERR_BUFSIZE, ct->ctGetUserErrorCode());
  std::vector<char> block(static_cast<size_t>(size));
  ASSERT_EQ(size, ct->GETIFIL(datno + 2, size, block.data())) << "an index number reaches its data file";
  const char* lo = block.data();
  const char* hi = lo + block.size();
  auto inside = [lo, hi](const void* p) { return p >= lo && p < hi; };
  const auto* f = reinterpret_cast<const ifil*>(block.data());
  EXPECT_EQ(Path("desc"), f->pfilnam);
  EXPECT_TRUE(inside(f->pfilnam));
  EXPECT_EQ(11, f->dreclen);
  EXPECT_EQ(datno, f->dfilno);
  ASSERT_EQ(2, f->dnumidx);
  ASSERT_TRUE(inside(f->ix));
  EXPECT_STREQ("I_RECNO", f->ix[0].ridxnam);
  EXPECT_EQ(Path("ctreeint/descdtc20261216153045.int"), f->ix[0].aidxnam);
  ASSERT_EQ(1, f->ix[1].inumseg);
  ASSERT_TRUE(inside(f->ix[1].seg));
  EXPECT_EQ(8, f->ix[1].seg[0].soffset);
  EXPECT_EQ(3, f->ix[1].seg[0].slength);
  EXPECT_EQ(7, f->ix[1].ikeylen);
  EXPECT_EQ(1, f->ix[1].ikeydup);
}

// PUTIFILX rewrites the description of a closed file; the next open follows it.
TEST_F(CtreeFiles, PutIfilRewritesTheDescriptionOfAClosedFile) {
  const int16_t datno = CreateCodeTable("put");
  EXPECT_EQ(CTERR_OPEN, ct->PUTIFILX(CodeLayout("put").Get(), ".dtc", nullptr, nullptr)) << "only a closed file";
  ASSERT_EQ(0, ct->CLRFIL(datno));
  Layout one(Path("put"), 11, CTMODE_PERMANENT);
  one.Index(4, false, {{4, 4, CTSEG_SERIAL}}, "I_RECNO", Path("ctreeint/putdtc20261216153045.int"));
  ASSERT_EQ(0, ct->PUTIFILX(one.Get(), ".dtc", nullptr, nullptr));
  const int16_t no = ct->OPNRFILX(-1, Path("put.dtc").c_str(), CTMODE_PERMANENT, nullptr);
  ASSERT_GE(no, 0);
  EXPECT_EQ(no + 2, ct->AVLFILNUM(1)) << "one index now";
}

TEST_F(CtreeFiles, HeaderValuesAndTheExtendedBlock) {
  Layout l(Path("huge"), 8, CTMODE_PERMANENT);
  l.Index(16, true, {{0, 8, CTSEG_BYTES}}, "K", Path("huge.idx"));
  xCREblk blocks[3] = {};
  for (xCREblk& b : blocks) b.x8mode = CTX8_HUGE;
  ASSERT_EQ(0, ct->CREIFILX8(l.Get(), ".dtc", nullptr, 0, nullptr, nullptr, blocks));
  const int16_t datno = l.raw().tfilno;
  xCREblk got;
  ASSERT_EQ(0, ct->GETXCREBLK(datno, &got));
  EXPECT_EQ(CTX8_HUGE, got.x8mode & CTX8_HUGE);
  EXPECT_EQ(-CTERR_NOTACTIVE, ct->GETXCREBLK(99, &got));
  for (int k = 0; k <= 1; ++k) EXPECT_EQ(0, ct->PUTHDR(datno + k, 0x200, CTHDR_TRANMODE));
  EXPECT_EQ(0, ct->PUTHDR(datno, 8, CTHDR_ALIGN));
  EXPECT_EQ(0, ct->PUTHDR(datno, 41, CTHDR_SERIAL));
  EXPECT_EQ(41, ct->SERIALNUM(datno));
  EXPECT_EQ(CTERR_BADPARAM, ct->PUTHDR(datno, 1, 99));
  // The serial number survives closing.
  ASSERT_EQ(0, ct->CLRFIL(datno));
  const int16_t no = ct->OPNRFILX(-1, Path("huge.dtc").c_str(), CTMODE_PERMANENT, nullptr);
  EXPECT_EQ(41, ct->SERIALNUM(no));
}

// Resource records: type, number, zero-terminated name, data.
std::string Resource(const char* name, const std::string& data) {
  std::string r(8, '\0');
  const uint32_t type = 0x00010001, number = CTRES_NEWNUMBER;
  std::memcpy(r.data(), &type, 4);
  std::memcpy(r.data() + 4, &number, 4);
  r += name;
  r.push_back('\0');
  return r + data;
}

TEST_F(CtreeFiles, ResourcesAreAddedReadByNameAndDeleted) {
  const int16_t datno = CreateCodeTable("res");
  char buf[256];
  EXPECT_EQ(0, ct->GETRES(datno, nullptr, buf, sizeof buf, CTRES_FIRSTHEADER)) << "none yet";
  EXPECT_EQ(CTERR_NORESOURCE, ct->ctGetUserErrorCode());
  const std::string doda = Resource("QBDODA_A8", std::string("\x03\0\0\0", 4));
  const std::string stack = Resource("QBSTACK", "main()");
  ASSERT_EQ(0, ct->ADDRES(datno, doda.data(), static_cast<int32_t>(doda.size())));
  ASSERT_EQ(0, ct->ADDRES(datno, stack.data(), static_cast<int32_t>(stack.size())));

  int32_t header[3];
  ASSERT_EQ(12, ct->GETRES(datno, nullptr, header, sizeof header, CTRES_FIRSTHEADER));
  EXPECT_EQ(0x00010001, header[0]);
  EXPECT_EQ(1, header[1]) << "the engine numbered it";
  EXPECT_EQ(static_cast<int32_t>(doda.size()), header[2]);

  const int32_t n = ct->GETRES(datno, "QBSTACK", buf, sizeof buf, CTRES_BYNAME);
  ASSERT_EQ(static_cast<int32_t>(stack.size()), n);
  EXPECT_EQ("main()", std::string(buf + 16, 6));
  uint32_t number;
  std::memcpy(&number, buf + 4, 4);
  EXPECT_EQ(2u, number);
  EXPECT_EQ(0, ct->GETRES(datno, "QBSTACK", buf, 5, CTRES_BYNAME));
  EXPECT_EQ(CTERR_BUFSIZE, ct->ctGetUserErrorCode());

  ASSERT_EQ(0, ct->DELRES(datno, buf)) << "deleted by the header of the record read";
  EXPECT_EQ(0, ct->GETRES(datno, "QBSTACK", buf, sizeof buf, CTRES_BYNAME));
  EXPECT_EQ(CTERR_NORESOURCE, ct->DELRES(datno, buf));
}

// The field list comes back with the offsets the engine gave: numbers aligned
// to their size, texts and logicals not, memos without a place.
TEST_F(CtreeFiles, TheFieldListIsLaidOutAndReadBack) {
  Layout l(Path("doda"), 40, CTMODE_PERMANENT | CTMODE_VLENGTH);
  ASSERT_EQ(0, ct->CREIFILX8(l.Get(), ".dtc", nullptr, 0, nullptr, nullptr, nullptr));
  const int16_t datno = l.raw().tfilno;
  char none[16];
  EXPECT_EQ(0, ct->GETDODA(datno, 0, none, CTDODA_SCHEMA)) << "no field list yet";
  Fields f;
  f.Add("NAME", CTFLD_FSTRING, 3)
      .Add("QTY", CTFLD_INT4)
      .Add("OK", CTFLD_BOOL, 1)
      .Add("PRICE", CTFLD_FLOAT8)
      .Add("SMALL", CTFLD_INT2)
      .Add("NOTES", CTFLD_MEMO);
  ASSERT_EQ(0, ct->PUTDODA(datno, f.data(), f.count()));
  const int32_t size = ct->GETDODA(datno, 0, nullptr, CTDODA_SCHEMA);
  ASSERT_GT(size, 6 * static_cast<int32_t>(sizeof(DATOBJ)));
  std::vector<char> block(static_cast<size_t>(size));
  ASSERT_EQ(size, ct->GETDODA(datno, size, block.data(), CTDODA_SCHEMA));
  const auto* e = reinterpret_cast<const DATOBJ*>(block.data());
  struct Want {
    const char* name;
    intptr_t off;
    uint16_t type;
  };
  const Want want[] = {{"NAME", 0, CTFLD_FSTRING}, {"QTY", 4, CTFLD_INT4},    {"OK", 8, CTFLD_BOOL},
                       {"PRICE", 16, CTFLD_FLOAT8}, {"SMALL", 24, CTFLD_INT2}, {"NOTES", 26, CTFLD_MEMO}};
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_STREQ(want[i].name, e[i].fsymb);
    EXPECT_EQ(want[i].off, reinterpret_cast<intptr_t>(e[i].fadr)) << want[i].name;
    EXPECT_EQ(want[i].type, e[i].ftype);
  }
  EXPECT_EQ(nullptr, e[6].fsymb) << "a zero entry ends the list";
  Fields bad;
  bad.Add("X", 77);
  EXPECT_EQ(CTERR_BADPARAM, ct->PUTDODA(datno, bad.data(), bad.count()));
}

// RBLIFILX8 replaces the description of a closed file and rebuilds its keys;
// a unique key that repeats leaves the file as it was.
TEST_F(CtreeFiles, RebuildFollowsTheNewDescription) {
  const int16_t datno = CreateCodeTable("rbl");
  for (const char* code : {"BBB", "AAA", "AAA"}) ASSERT_EQ(0, ct->ADDREC(datno, CodeRec(code).data()));
  ASSERT_EQ(0, ct->CLRFIL(datno));

  Layout unique = CodeLayout("rbl");
  unique.Get()->ix[1].ikeydup = 0;
  unique.raw().dfilno = -1;
  unique.raw().tfilno = -99;
  EXPECT_EQ(CTERR_KEYDUP, ct->RBLIFILX8(unique.Get(), ".dtc", nullptr, 0, nullptr, nullptr, nullptr));

  // Only the record-number index: the bag goes from the description.
  Layout one = CodeLayout("rbl");
  one.Get()->dnumidx = 1;
  ASSERT_EQ(0, ct->RBLIFILX8(&one.raw(), ".dtc", nullptr, 0, nullptr, nullptr, nullptr));
  int16_t no = ct->OPNRFILX(-1, Path("rbl.dtc").c_str(), CTMODE_PERMANENT, nullptr);
  ASSERT_GE(no, 0);
  EXPECT_EQ(no + 2, ct->AVLFILNUM(1));
  EXPECT_EQ(3, ct->IDXENT(no + 1));
  ASSERT_EQ(0, ct->CLRFIL(no));

  // Back to two indexes, the bag file deleted first: the rebuild makes it again.
  fs::remove(Path("rbl.cdx"));
  Layout two = CodeLayout("rbl");
  ASSERT_EQ(0, ct->RBLIFILX8(two.Get(), ".dtc", nullptr, 0, nullptr, nullptr, nullptr));
  EXPECT_TRUE(fs::exists(Path("rbl.cdx")));
  no = ct->OPNRFILX(-1, Path("rbl.dtc").c_str(), CTMODE_PERMANENT, nullptr);
  ASSERT_GE(no, 0);
  char buf[11];
  ASSERT_EQ(0, ct->FRSREC(no + 2, buf));
  EXPECT_EQ("AAA", std::string(buf + 8, 3));
  EXPECT_EQ(3, ct->IDXENT(no + 2));
  EXPECT_EQ(CTERR_OPEN, ct->RBLIFILX8(two.Get(), ".dtc", nullptr, 0, nullptr, nullptr, nullptr)) << "not while open";
}

TEST_F(CtreeFiles, CompactKeepsRecordsAndKeys) {
  const int16_t datno = CreateCodeTable("cmp");
  for (int i = 0; i < 50; ++i) ASSERT_EQ(0, ct->ADDREC(datno, CodeRec(i % 2 ? "ODD" : "EVN").data()));
  char buf[11];
  ASSERT_EQ(0, ct->FRSREC(datno + 1, buf));
  for (int i = 0; i < 25; ++i) {
    ASSERT_EQ(0, ct->DELREC(datno));
    ASSERT_EQ(0, ct->NXTREC(datno + 1, buf));
  }
  ASSERT_EQ(0, ct->CLRFIL(datno));
  Layout l = CodeLayout("cmp");
  ASSERT_EQ(0, ct->CMPIFILX(l.Get(), ".dtc", nullptr, nullptr));
  const int16_t no = ct->OPNRFILX(-1, Path("cmp.dtc").c_str(), CTMODE_PERMANENT, nullptr);
  EXPECT_EQ(25, ct->IDXENT(no + 1));
  EXPECT_EQ(25, ct->IDXENT(no + 2));
}

TEST_F(CtreeFiles, ClosingAndDeleting) {
  const int16_t datno = CreateCodeTable("del");
  char buf[11];
  EXPECT_EQ(0, ct->CLSFIL(datno + 2, 0)) << "one index alone";
  EXPECT_EQ(CTERR_NOTACTIVE, ct->FRSREC(datno + 2, buf));
  EXPECT_EQ(0, ct->CLSFIL(datno, 0)) << "the data file with its other indexes";
  EXPECT_EQ(CTERR_NOTACTIVE, ct->CLSFIL(datno + 1, 0));

  // A bag file opened alone and deleted, as index creation does with a stale bag.
  ASSERT_EQ(0, ct->OPNFILX(7, Path("del.cdx").c_str(), CTMODE_EXCLUSIVE, nullptr));
  EXPECT_EQ(0, ct->DELFIL(7));
  EXPECT_FALSE(fs::exists(Path("del.cdx")));

  ASSERT_EQ(0, ct->OPNFILX(3, Path("del.dtc").c_str(), CTMODE_SHARED, nullptr));
  EXPECT_EQ(CTERR_NOTEXCL, ct->DELFIL(3));
  EXPECT_EQ(0, ct->ctCLSNAM(Path("del.dtc").c_str(), nullptr));
  EXPECT_EQ(CTERR_OPEN, ct->ctCLSNAM(Path("del.dtc").c_str(), nullptr)) << "nothing open under that name";
  ASSERT_EQ(0, ct->OPNFILX(3, Path("del.dtc").c_str(), CTMODE_EXCLUSIVE, nullptr));
  EXPECT_EQ(0, ct->DELFIL(3));
  EXPECT_FALSE(fs::exists(Path("del.dtc")));

  Layout l = CodeLayout("del2");
  ASSERT_EQ(0, ct->CREIFILX8(l.Get(), ".dtc", nullptr, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, ct->CLIFIL(l.Get()));
  EXPECT_EQ(CTERR_NOTACTIVE, ct->CLIFIL(l.Get()));
}

// A superfile: one host file holding a member table and its four indexes, as
// the program's super file makes them; ids come from the serial segment.
TEST_F(CtreeFiles, SuperfileMembersLiveInTheHost) {
  const std::string host = Path("data.spf");
  const int16_t n = ct->AVLFILNUM(7);
  ASSERT_EQ(0, n);
  xCREblk block{};
  ASSERT_EQ(0, ct->CREDATX8(n, host.c_str(), 0, 0, 576, 0, nullptr, nullptr, &block));
  ASSERT_EQ(0, ct->CLSFIL(n, 0));
  ASSERT_EQ(0, ct->OPNFILX(n, host.c_str(), 576, nullptr));

  Layout member(host + "!spftable", 94, 70);
  member.Index(4, false, {{0, 4, CTSEG_SERIAL}}, "data!chavep", host + "!chavep")
      .Index(34, true, {{4, 30, 0}}, "data!chave1", host + "!chave1")
      .Index(34, true, {{34, 30, 0}}, "data!chave2", host + "!chave2")
      .Index(34, true, {{64, 30, 0}}, "data!chave3", host + "!chave3");
  member.raw().ifilmod = 66;
  ASSERT_EQ(0, ct->CREIFILX(member.Get(), "", "", 0, nullptr, nullptr));
  ASSERT_EQ(0, ct->CLRFIL(member.raw().tfilno));
  EXPECT_FALSE(fs::exists(host + "!chavep.idx")) << "members have no files of their own";
  ASSERT_EQ(0, ct->CLSFIL(n, 0));

  ASSERT_EQ(0, ct->OPNFILX(n, host.c_str(), 577, nullptr));
  const int16_t k = ct->OPNRFILX(n + 2, (host + "!spftable.dat").c_str(), CTMODE_SHARED, nullptr);
  ASSERT_EQ(n + 2, k);
  EXPECT_EQ(n + 7, ct->AVLFILNUM(5)) << "the member's indexes follow it";

  auto record = [](const std::string& k1, const std::string& value) {
    std::string r = "****" + k1 + std::string(30 - k1.size(), ' ') + std::string(60, ' ');
    return r + value;
  };
  for (const auto& [key, value] : {std::pair{"B", "second"}, std::pair{"A", "first"}, std::pair{"C", ""}}) {
    const std::string r = record(key, value);
    ASSERT_EQ(0, ct->ADDVREC(k, r.data(), static_cast<int32_t>(r.size())));
  }
  char buf[200];
  ASSERT_EQ(0, ct->RRDREC(k, buf));
  int32_t id;
  std::memcpy(&id, buf, 4);
  EXPECT_EQ(3, id) << "the id written over the asterisks";
  const std::string a = "A" + std::string(29, ' ');  // the padded key alone, as the super file seeks
  ASSERT_EQ(0, ct->GTEREC(k + 2, a.data(), buf));
  std::memcpy(&id, buf, 4);
  EXPECT_EQ(2, id);
  const int32_t len = ct->GETVLEN(k);
  EXPECT_EQ(94 + 5, len);
  ASSERT_EQ(0, ct->REDVREC(k, buf, len));
  EXPECT_EQ("first", std::string(buf + 94, 5));
  ASSERT_EQ(0, ct->NXTREC(k + 2, buf)) << "on from the record read, in key 1's order";
  std::memcpy(&id, buf, 4);
  EXPECT_EQ(1, id);
  EXPECT_EQ(3, ct->IDXENT(k + 1));
  EXPECT_EQ(-CTERR_OPEN, ct->OPNRFILX(-1, (host + "!nothere.dat").c_str(), CTMODE_SHARED, nullptr));
  EXPECT_EQ(0, ct->CLSFIL(n, 0)) << "the host closes with its members";
  EXPECT_EQ(CTERR_NOTACTIVE, ct->CLRFIL(k));
}

// The data file format: its own header first, so the program's format check
// accepts it, and a SQLite database behind.
TEST_F(CtreeFiles, DataFilesPassTheProgramsFormatCheck) {
  const int16_t datno = CreateCodeTable("fmt");
  ct->CLRFIL(datno);
  const std::string bytes = testsupport::ReadFile(Path("fmt.dtc"));
  ASSERT_GE(bytes.size(), 24576u);
  EXPECT_NE("SQLite", bytes.substr(0, 6));
  EXPECT_NE(std::string(1024, '\0'), bytes.substr(0, 1024));
  EXPECT_EQ("NRLCTDAT", bytes.substr(0, 8));
  EXPECT_EQ("SQLite format 3", bytes.substr(24576, 15));
}

// Damaged data files answer a code and nothing else.
TEST_F(CtreeFiles, DamagedDataFilesAnswerACode) {
  const int16_t datno = CreateCodeTable("good");
  ct->CLRFIL(datno);
  const std::string good = testsupport::ReadFile(Path("good.dtc"));

  sqlite3* db = nullptr;
  ASSERT_EQ(SQLITE_OK, sqlite3_open(Path("plain.db").c_str(), &db));
  sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(zeroblob(30000));", nullptr, nullptr, nullptr);
  sqlite3_close(db);

  std::string corrupt = good;
  for (size_t i = 24576 + 4096; i < corrupt.size(); i += 7) corrupt[i] = static_cast<char>(i * 31);
  std::string noTables = good.substr(0, 24576);
  std::string version = good;
  version[8] = 2;

  struct Case {
    const char* name;
    std::string bytes;
    int16_t code;
  };
  const Case cases[] = {
      {"empty", "", CTERR_NOTOURS},
      {"truncated header", good.substr(0, 100), CTERR_CORRUPT},
      {"wrong magic", "NRLCTDAX" + good.substr(8), CTERR_NOTOURS},
      {"zeros", std::string(24576, '\0'), CTERR_NOTOURS},
      {"plain sqlite", testsupport::ReadFile(Path("plain.db")), CTERR_NOTOURS},
      {"header only", noTables, CTERR_CORRUPT},
      {"other version", version, CTERR_VERSION},
      {"scrambled database", corrupt, CTERR_CORRUPT},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Write(std::string("bad_") + c.name, c.bytes);
    EXPECT_EQ(-c.code, ct->OPNRFILX(-1, path.c_str(), CTMODE_SHARED, nullptr)) << c.name;
    EXPECT_EQ(c.code, ct->OPNFILX(50, path.c_str(), CTMODE_SHARED, nullptr)) << c.name;
  }
}

}  // namespace
}  // namespace ctreetest
