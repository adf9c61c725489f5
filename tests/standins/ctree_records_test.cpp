// Records of the engine: fixed and variable records, keys of every segment
// mode, moves and searches, batches, and indexes added to an open file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/standins/ctree_fixture.h"

namespace ctreetest {
namespace {

namespace fs = std::filesystem;

class CtreeRecords : public CtreeSession {
 protected:
  // Codes of the records in the order of key number `keyno`.
  std::vector<std::string> Codes(int16_t keyno) {
    std::vector<std::string> out;
    char buf[11];
    for (int16_t rc = ct->FRSREC(keyno, buf); rc == 0; rc = ct->NXTREC(keyno, buf)) out.emplace_back(buf + 8, 3);
    return out;
  }
  int16_t Filled(const std::string& name, std::initializer_list<const char*> codes) {
    const int16_t datno = CreateCodeTable(name);
    for (const char* c : codes) EXPECT_EQ(0, ct->ADDREC(datno, CodeRec(c).data())) << c;
    return datno;
  }
};

// Numbers in keys sort as numbers: signed and floating fields by the field
// list's type (mode 8) or as floating point (mode 9); unsigned segments
// (mode 1) put the negative ones last; bytes (mode 0) compare the stored bytes.
TEST_F(CtreeRecords, NumericKeysSortAsNumbers) {
  Layout l(Path("nums"), 20, CTMODE_PERMANENT);
  l.Index(8, true, {{0, 4, CTSEG_BYFIELD}}, "NUM", Path("nums.idx"))
      .Index(12, true, {{8, 8, CTSEG_BYFIELD}}, "AMT", "")
      .Index(12, true, {{8, 8, CTSEG_FLOAT}}, "AMTF", "")
      .Index(8, true, {{0, 4, CTSEG_UINT}}, "NUMU", "");
  ASSERT_EQ(0, ct->CREIFILX8(l.Get(), ".dtc", nullptr, 0, nullptr, nullptr, nullptr));
  const int16_t datno = l.raw().tfilno;
  Fields f;
  f.Add("NUM", CTFLD_INT4).Add("AMT", CTFLD_FLOAT8).Add("TAG", CTFLD_FSTRING, 4);
  ASSERT_EQ(0, ct->PUTDODA(datno, f.data(), f.count()));
  const std::vector<std::pair<int32_t, double>> rows = {{-5, 2.5}, {3, -0.75}, {-100, -1e9}, {0, 0.0}, {42, 1e-3}, {-1, 7}};
  for (const auto& [n, a] : rows) ASSERT_EQ(0, ct->ADDREC(datno, Rec(20).Put(0, n).Put(8, a).data()));

  auto nums = [&](int16_t keyno) {
    std::vector<int32_t> out;
    char buf[20];
    for (int16_t rc = ct->FRSREC(keyno, buf); rc == 0; rc = ct->NXTREC(keyno, buf))
      out.push_back(Get<int32_t>(std::string(buf, 20), 0));
    return out;
  };
  auto amts = [&](int16_t keyno) {
    std::vector<double> out;
    char buf[20];
    for (int16_t rc = ct->FRSREC(keyno, buf); rc == 0; rc = ct->NXTREC(keyno, buf))
      out.push_back(Get<double>(std::string(buf, 20), 8));
    return out;
  };
  EXPECT_EQ((std::vector<int32_t>{-100, -5, -1, 0, 3, 42}), nums(datno + 1));
  EXPECT_EQ((std::vector<double>{-1e9, -0.75, 0.0, 1e-3, 2.5, 7}), amts(datno + 2));
  EXPECT_EQ((std::vector<double>{-1e9, -0.75, 0.0, 1e-3, 2.5, 7}), amts(datno + 3));
  EXPECT_EQ((std::vector<int32_t>{0, 3, 42, -100, -5, -1}), nums(datno + 4));

  // Searches take the target in the record's form.
  char buf[20];
  int32_t target[2] = {-3, 0};
  ASSERT_EQ(0, ct->GTEREC(datno + 1, target, buf));
  EXPECT_EQ(-1, Get<int32_t>(std::string(buf, 20), 0));
  ASSERT_EQ(0, ct->LTEREC(datno + 1, target, buf));
  EXPECT_EQ(-5, Get<int32_t>(std::string(buf, 20), 0));
  target[0] = 43;
  EXPECT_EQ(CTERR_NOTFOUND, ct->GTEREC(datno + 1, target, buf));
}

// Moves end with 101; a move without a current record is 100.
TEST_F(CtreeRecords, MovesAndSearches) {
  const int16_t datno = CreateCodeTable("moves");
  char buf[11];
  EXPECT_EQ(CTERR_NOTFOUND, ct->FRSREC(datno + 2, buf)) << "an empty file";
  EXPECT_EQ(CTERR_NOCURRENT, ct->NXTREC(datno + 2, buf));
  EXPECT_EQ(CTERR_NOCURRENT, ct->RRDREC(datno, buf));
  for (const char* c : {"MMM", "BBB", "XXX", "BBB"}) ASSERT_EQ(0, ct->ADDREC(datno, CodeRec(c).data()));

  const int16_t code = datno + 2;
  ASSERT_EQ(0, ct->LSTREC(code, buf));
  EXPECT_EQ("XXX", std::string(buf + 8, 3));
  EXPECT_EQ(CTERR_NOTFOUND, ct->NXTREC(code, buf)) << "past the last";
  ASSERT_EQ(0, ct->PRVREC(code, buf));
  EXPECT_EQ("MMM", std::string(buf + 8, 3));
  ASSERT_EQ(0, ct->FRSREC(code, buf));
  EXPECT_EQ(CTERR_NOTFOUND, ct->PRVREC(code, buf)) << "before the first";

  struct Search {
    const char* what;
    ct_EQLREC_t fn;
    const char* key;
    int16_t rc;
    const char* found;
  };
  const Search searches[] = {
      {"equal", ct->EQLREC, "BBB", 0, "BBB"},   {"equal, missing", ct->EQLREC, "CCC", CTERR_NOTFOUND, ""},
      {"at least", ct->GTEREC, "CCC", 0, "MMM"}, {"at least, past the end", ct->GTEREC, "YYY", CTERR_NOTFOUND, ""},
      {"at most", ct->LTEREC, "CCC", 0, "BBB"},  {"at most, equal", ct->LTEREC, "MMM", 0, "MMM"},
      {"at most, before all", ct->LTEREC, "AAA", CTERR_NOTFOUND, ""},
  };
  for (const Search& s : searches) {
    std::string target = std::string(s.key) + std::string(4, '\0');
    ASSERT_EQ(s.rc, s.fn(code, target.data(), buf)) << s.what;
    if (s.rc == 0) {
      EXPECT_EQ(s.found, std::string(buf + 8, 3)) << s.what;
    }
  }

  // The duplicates of an equal key: the first by position; bytes after the
  // segments (where a record position would go) are not read.
  std::string target = "BBB" + std::string(4, '\x7f');
  ASSERT_EQ(0, ct->EQLREC(code, target.data(), buf));
  EXPECT_EQ(2u, Get<uint32_t>(std::string(buf, 11), 4));
  const int64_t second = ct->EQLKEY(code, "BBB");
  EXPECT_EQ(second, ct->GETCURP(datno)) << "EQLKEY gives the position of the first duplicate";
  ASSERT_EQ(0, ct->NXTREC(code, buf));
  EXPECT_EQ(4u, Get<uint32_t>(std::string(buf, 11), 4));
  ASSERT_EQ(0, ct->LTEREC(code, "BBB", buf)) << "at most: the last of the duplicates";
  EXPECT_EQ(4u, Get<uint32_t>(std::string(buf, 11), 4));
  ASSERT_EQ(0, ct->GTEREC(code, "BBB", buf));
  EXPECT_EQ(2u, Get<uint32_t>(std::string(buf, 11), 4));
  EXPECT_EQ(0, ct->EQLKEY(code, "ZZZ\0\0\0")) << "no such key: position 0, no error";
  EXPECT_EQ(0, ct->ctGetUserErrorCode());

  // Record-position order through the data file number.
  ASSERT_EQ(0, ct->FRSREC(datno, buf));
  EXPECT_EQ("MMM", std::string(buf + 8, 3));
  EXPECT_EQ(CTERR_FILEMODE, ct->EQLREC(datno, target.data(), buf)) << "a search needs an index";
}

TEST_F(CtreeRecords, RewritesMoveKeysAndDeletesLeaveEveryIndex) {
  const int16_t datno = Filled("writes", {"AAA", "BBB", "CCC"});
  char buf[11];
  std::string target = "BBB" + std::string(4, '\0');
  ASSERT_EQ(0, ct->EQLREC(datno + 2, target.data(), buf));
  Rec moved = CodeRec("ZZZ").Put<uint32_t>(4, Get<uint32_t>(std::string(buf, 11), 4));
  ASSERT_EQ(0, ct->RWTREC(datno, moved.data()));
  EXPECT_EQ((std::vector<std::string>{"AAA", "CCC", "ZZZ"}), Codes(datno + 2));

  // A rewrite that would repeat a unique key is refused and changes nothing.
  ASSERT_EQ(0, ct->FRSREC(datno + 1, buf));
  Rec clash = CodeRec("QQQ").Put<uint32_t>(4, 3);
  EXPECT_EQ(CTERR_KEYDUP, ct->RWTREC(datno, clash.data()));
  EXPECT_EQ((std::vector<std::string>{"AAA", "CCC", "ZZZ"}), Codes(datno + 2));

  ASSERT_EQ(0, ct->EQLREC(datno + 2, "CCC\0\0\0", buf));
  ASSERT_EQ(0, ct->DELREC(datno));
  EXPECT_EQ(CTERR_NOCURRENT, ct->RRDREC(datno, buf)) << "the deleted record is no longer current";
  ASSERT_EQ(0, ct->NXTREC(datno + 2, buf)) << "moves go on from its place";
  EXPECT_EQ("ZZZ", std::string(buf + 8, 3));
  EXPECT_EQ(2, ct->IDXENT(datno + 1));
  EXPECT_EQ(2, ct->IDXENT(datno + 2));
  EXPECT_EQ(0, ct->EQLKEY(datno + 2, "CCC\0\0\0"));
  uint32_t three = 3;
  EXPECT_EQ(CTERR_NOTFOUND, ct->EQLREC(datno + 1, &three, buf));
  EXPECT_EQ(CTERR_FILEMODE, ct->ADDVREC(datno, buf, 11)) << "a fixed-length file takes fixed records";
}

// Variable-length records: an empty tail, a 100 KB tail, and a read whose
// buffer is too short, which copies what fits and answers the full length.
TEST_F(CtreeRecords, VariableRecords) {
  Layout l(Path("memo"), 10, CTMODE_PERMANENT | CTMODE_VLENGTH);
  l.Index(14, true, {{0, 10, CTSEG_BYTES}}, "NAME", Path("memo.idx"));
  ASSERT_EQ(0, ct->CREIFILX8(l.Get(), ".dtc", nullptr, 0, nullptr, nullptr, nullptr));
  const int16_t datno = l.raw().tfilno;
  std::string big(100 * 1024, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  Rec empty = Rec(10).Text(0, "EMPTY");
  Rec large = Rec(10).Text(0, "LARGE").Tail(big);
  ASSERT_EQ(0, ct->ADDVREC(datno, empty.data(), empty.size()));
  ASSERT_EQ(0, ct->ADDVREC(datno, large.data(), large.size()));
  EXPECT_EQ(CTERR_VARLEN, ct->ADDVREC(datno, empty.data(), 9)) << "shorter than the fixed part";
  EXPECT_EQ(CTERR_FILEMODE, ct->ADDREC(datno, empty.data()));

  std::vector<char> buf(64, '#');
  int32_t len = 64;
  ASSERT_EQ(0, ct->FRSVREC(datno + 1, buf.data(), &len));
  EXPECT_EQ(10, len) << "the empty tail";
  len = 64;
  ASSERT_EQ(0, ct->NXTVREC(datno + 1, buf.data(), &len)) << "a short buffer is no error";
  EXPECT_EQ(large.size(), len) << "the full length comes back";
  EXPECT_EQ(large.str().substr(0, 64), std::string(buf.data(), 64)) << "what fits is copied";
  EXPECT_EQ(large.size(), ct->GETVLEN(datno));
  std::vector<char> whole(static_cast<size_t>(len));
  ASSERT_EQ(0, ct->REDVREC(datno, whole.data(), len));
  EXPECT_EQ(large.str(), std::string(whole.data(), whole.size()));
  EXPECT_EQ(CTERR_BUFSIZE, ct->REDVREC(datno, buf.data(), 64));

  // A rewrite with another tail length.
  Rec shorter = Rec(10).Text(0, "LARGE").Tail("xyz");
  ASSERT_EQ(0, ct->RWTVREC(datno, shorter.data(), shorter.size()));
  len = 64;
  ASSERT_EQ(0, ct->EQLVREC(datno + 1, "LARGE     \0\0\0\0", buf.data(), &len));
  EXPECT_EQ(13, len);
  ASSERT_EQ(0, ct->DELVREC(datno));
  EXPECT_EQ(1, ct->IDXENT(datno + 1));
}

// Batches in the layout the bulk loader reads: position and record, or
// position, length and record for variable records.
TEST_F(CtreeRecords, RecordsComeInBatches) {
  const int16_t datno = Filled("batch", {"J00", "J01", "J02", "J03", "J04", "J05", "J06", "J07", "J08", "J09"});
  ctBATREQ req{};
  std::vector<char> buf(4 * (4 + 11) + 3);
  std::vector<std::string> got;
  auto take = [&](int32_t count) {
    for (int i = 0; i < count; ++i) got.emplace_back(buf.data() + i * 15 + 4 + 8, 3);
  };
  ASSERT_EQ(0, ct->BATSET(datno + 2, &req, buf.data(), static_cast<int32_t>(buf.size()), CTBAT_START));
  EXPECT_EQ(10, req.ntotal);
  EXPECT_EQ(4, req.nreturned);
  take(req.nreturned);
  uint32_t pos;
  std::memcpy(&pos, buf.data(), 4);
  EXPECT_NE(0u, pos);
  ASSERT_EQ(0, ct->BATSET(datno + 2, &req, buf.data(), static_cast<int32_t>(buf.size()), CTBAT_NEXT));
  take(req.nreturned);
  ASSERT_EQ(0, ct->BATSET(datno + 2, &req, buf.data(), static_cast<int32_t>(buf.size()), CTBAT_NEXT));
  EXPECT_EQ(2, req.nreturned) << "the third batch holds the rest";
  take(req.nreturned);
  EXPECT_EQ(CTERR_NOTFOUND, ct->BATSET(datno + 2, &req, buf.data(), static_cast<int32_t>(buf.size()), CTBAT_NEXT));
  EXPECT_EQ(0, ct->BATSET(datno + 2, nullptr, nullptr, 0, CTBAT_END));
  EXPECT_EQ(CTERR_NOBATCH, ct->BATSET(datno + 2, nullptr, nullptr, 0, CTBAT_END));
  ASSERT_EQ(10u, got.size());
  for (int i = 0; i < 10; ++i) EXPECT_EQ("J0" + std::to_string(i), got[i]);

  // A significant key prefix narrows the batch; a buffer too small for one record is refused.
  ctBATREQ some{};
  some.siglen = 3;
  std::memcpy(some.target, "J05", 3);
  ASSERT_EQ(0, ct->BATSET(datno + 2, &some, buf.data(), static_cast<int32_t>(buf.size()), CTBAT_START));
  EXPECT_EQ(1, some.ntotal);
  EXPECT_EQ(CTERR_BATCHBUF, ct->BATSET(datno + 2, &req, buf.data(), 10, CTBAT_START));
  EXPECT_EQ(0, ct->BATSET(datno + 2, nullptr, nullptr, 0, CTBAT_END));

  // Deletion through the record-number index reaches every record.
  ctBATREQ all{};
  ASSERT_EQ(0, ct->BATSET(datno + 1, &all, nullptr, 0, CTBAT_DELETE));
  EXPECT_EQ(0, ct->BATSET(datno + 1, nullptr, nullptr, 0, CTBAT_END));
  EXPECT_EQ(0, ct->IDXENT(datno + 2));
  ctBATREQ none{};
  EXPECT_EQ(CTERR_NOTFOUND, ct->BATSET(datno + 1, &none, buf.data(), static_cast<int32_t>(buf.size()), CTBAT_START));
  EXPECT_EQ(0, ct->BATSET(datno + 1, nullptr, nullptr, 0, CTBAT_END)) << "an empty batch is ended too";
}

TEST_F(CtreeRecords, VariableBatchesCarryLengths) {
  Layout l(Path("vbatch"), 4, CTMODE_PERMANENT | CTMODE_VLENGTH);
  l.Index(4, false, {{0, 4, CTSEG_SERIAL}}, "ID", Path("vbatch.idx"));
  ASSERT_EQ(0, ct->CREIFILX8(l.Get(), ".dtc", nullptr, 0, nullptr, nullptr, nullptr));
  const int16_t datno = l.raw().tfilno;
  for (const char* tail : {"", "one", "three"}) {
    Rec r = Rec(4).Tail(tail);
    ASSERT_EQ(0, ct->ADDVREC(datno, r.data(), r.size()));
  }
  ctBATREQ req{};
  std::vector<char> buf(4096);
  ASSERT_EQ(0, ct->BATSET(datno + 1, &req, buf.data(), static_cast<int32_t>(buf.size()), CTBAT_START));
  ASSERT_EQ(3, req.nreturned);
  const char* p = buf.data();
  for (const char* tail : {"", "one", "three"}) {
    int32_t len;
    std::memcpy(&len, p + 4, 4);
    EXPECT_EQ(4 + static_cast<int32_t>(std::strlen(tail)), len);
    EXPECT_EQ(tail, std::string(p + 8 + 4, static_cast<size_t>(len - 4)));
    p += 8 + len;
  }
  ct->BATSET(datno + 1, nullptr, nullptr, 0, CTBAT_END);
}

// A temporary index: built from the records, not part of the stored
// description, attached again with the description that names it.
TEST_F(CtreeRecords, TemporaryIndexes) {
  const int16_t datno = Filled("tmp", {"CCC", "AAA", "BBB"});
  ASSERT_EQ(0, ct->CLRFIL(datno));
  const int16_t no = ct->OPNRFILX(-1, Path("tmp.dtc").c_str(), CTMODE_SHARED | CTMODE_PERMANENT, nullptr);
  ASSERT_GE(no, 0);
  dir.MakeDir("t1.idx");
  const std::string bag = Path("t1.idx/t1.idx");
  Layout tmp(Path("tmp"), 11, CTMODE_PERMANENT);
  tmp.Index(7, true, {{8, 3, CTSEG_BYTES}}, "T1", bag);
  tmp.raw().dfilno = no;
  ASSERT_EQ(0, ct->TMPIIDXX8(tmp.Get(), 0, nullptr, nullptr, nullptr));
  const int16_t t1 = tmp.raw().tfilno;
  EXPECT_EQ(no + 3, t1) << "the next free number";
  EXPECT_TRUE(fs::exists(bag));
  EXPECT_EQ((std::vector<std::string>{"AAA", "BBB", "CCC"}), Codes(t1));
  EXPECT_EQ(CTERR_IDXEXISTS, ct->TMPIIDXX8(tmp.Get(), 0, nullptr, nullptr, nullptr));

  // Closed with the set; a plain open does not know it.
  ASSERT_EQ(0, ct->CLRFIL(no));
  int16_t again = ct->OPNRFILX(-1, Path("tmp.dtc").c_str(), CTMODE_SHARED | CTMODE_PERMANENT, nullptr);
  EXPECT_EQ(again + 3, ct->AVLFILNUM(1));
  ASSERT_EQ(0, ct->ADDREC(again, CodeRec("ABC").data())) << "written while nobody keeps the temporary index";

  // Opened with the stored indexes and the temporary one: it is up to date.
  std::vector<char> block(static_cast<size_t>(ct->GETIFIL(again, 0, nullptr)));
  ct->GETIFIL(again, static_cast<int32_t>(block.size()), block.data());
  ASSERT_EQ(0, ct->CLRFIL(again));
  auto* stored = reinterpret_cast<ifil*>(block.data());
  std::vector<iidx> idx(stored->ix, stored->ix + stored->dnumidx);
  idx.push_back(tmp.Get()->ix[0]);
  stored->ix = idx.data();
  stored->dnumidx = static_cast<int16_t>(idx.size());
  stored->dfilno = -1;
  stored->tfilno = -1;
  stored->dfilmod = CTMODE_SHARED | CTMODE_PERMANENT;
  ASSERT_EQ(0, ct->OPNIFILX(stored, ".dtc", "", nullptr));
  EXPECT_EQ((std::vector<std::string>{"AAA", "ABC", "BBB", "CCC"}), Codes(stored->tfilno + 3));
}

// A permanent index joins the stored description; a conditional one holds
// only the records its condition lets in.
TEST_F(CtreeRecords, PermanentAndConditionalIndexes) {
  const int16_t datno = Filled("prm", {"CCC", "AAA", "ABB", "BBB"});
  Layout prm(Path("prm"), 11, CTMODE_PERMANENT);
  prm.Index(7, true, {{8, 3, CTSEG_BYTES}}, "AONLY", Path("prm2.cdx"));
  prm.raw().dfilno = datno;
  ASSERT_EQ(0, ct->PRMIIDX8(prm.Get(), nullptr));
  const int16_t key = prm.raw().tfilno;
  EXPECT_EQ(4, ct->IDXENT(key));
  EXPECT_EQ(CTERR_IDXEXISTS, ct->PRMIIDX8(prm.Get(), nullptr)) << "the index file exists";

  const char* cond = "strncmp(CODE,\"A\",1)==0";
  ASSERT_EQ(0, ct->UPDCIDX(key, cond));
  EXPECT_EQ((std::vector<std::string>{"AAA", "ABB"}), Codes(key));
  ASSERT_EQ(0, ct->RBLIIDX(prm.Get())) << "the index named by the description's number, rebuilt";
  EXPECT_EQ(2, ct->IDXENT(key));
  ASSERT_EQ(0, ct->ADDREC(datno, CodeRec("AZZ").data()));
  ASSERT_EQ(0, ct->ADDREC(datno, CodeRec("ZZZ").data()));
  EXPECT_EQ(3, ct->IDXENT(key));
  char text[512];
  EXPECT_EQ(static_cast<int32_t>(std::strlen(cond)), ct->GETCIDX(key, sizeof text, text));
  EXPECT_STREQ(cond, text);
  EXPECT_EQ(CTERR_FILTER, ct->UPDCIDX(key, "CODE ==")) << "a condition not understood";
  EXPECT_EQ(0, ct->GETCIDX(datno + 1, sizeof text, text)) << "no condition";

  ASSERT_EQ(0, ct->CLRFIL(datno));
  const int16_t no = ct->OPNRFILX(-1, Path("prm.dtc").c_str(), CTMODE_PERMANENT, nullptr);
  ASSERT_GE(no, 0);
  const int32_t size = ct->GETIFIL(no, 0, nullptr);
  std::vector<char> block(static_cast<size_t>(size));
  ASSERT_EQ(size, ct->GETIFIL(no, size, block.data()));
  const auto* f = reinterpret_cast<const ifil*>(block.data());
  ASSERT_EQ(3, f->dnumidx);
  EXPECT_STREQ("AONLY", f->ix[2].ridxnam);
  EXPECT_EQ((std::vector<std::string>{"AAA", "ABB", "AZZ"}), Codes(no + 3)) << "the condition is kept";
  EXPECT_GT(ct->GETCIDX(no + 3, sizeof text, text), 0);
  ASSERT_EQ(0, ct->UPDCIDX(no + 3, ""));
  EXPECT_EQ(6, ct->IDXENT(no + 3)) << "without a condition every record is in";
}

}  // namespace
}  // namespace ctreetest
