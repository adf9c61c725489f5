// Filters over the field list: the texts the program's translation writes for
// the engine, and texts it cannot mean, which are refused rather than
// answered with a wrong set of records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/standins/ctree_fixture.h"

namespace ctreetest {
namespace {

class CtreeFilter : public CtreeSession {
 protected:
  // Fields: D_E_L_E_T_E_D (1), R_E_C_N_O (uint4 at 4), NAME (10 at 8),
  // QTY (int4 at 20), PRICE (double at 24), OK (logical at 32), DT (date
  // text at 33), a 14-character name LONGFIELDNAME1 (1 at 41): 42 bytes.
  void SetUp() override {
    CtreeSession::SetUp();
    Layout l(Path("flt"), 42, CTMODE_PERMANENT);
    l.Index(4, false, {{4, 4, CTSEG_SERIAL}}, "I_RECNO", Path("flt.idx"));
    ASSERT_EQ(0, ct->CREIFILX8(l.Get(), ".dtc", nullptr, 0, nullptr, nullptr, nullptr));
    datno = l.raw().tfilno;
    Fields f;
    f.Add("D_E_L_E_T_E_D", CTFLD_FSTRING, 1)
        .Add("R_E_C_N_O", CTFLD_UINT4)
        .Add("NAME", CTFLD_FSTRING, 10)
        .Add("QTY", CTFLD_INT4)
        .Add("PRICE", CTFLD_FLOAT8)
        .Add("OK", CTFLD_BOOL, 1)
        .Add("DT", CTFLD_FSTRING, 8)
        .Add("LONGFIELDNAME1", CTFLD_FSTRING, 1);
    ASSERT_EQ(0, ct->PUTDODA(datno, f.data(), f.count()));
    struct Row {
      const char* del;
      const char* name;
      int32_t qty;
      double price;
      uint8_t ok;
      const char* dt;
    };
    const Row rows[] = {
        {" ", "APPLE     ", 5, 1.25, 1, "20240105"},  {"*", "APRICOT   ", -2, 3.5, 0, "20231231"},
        {" ", "BANANA    ", 12, 0.5, 1, "20240301"},  {" ", "CHERRY    ", 0, 12.0, 0, "20240105"},
        {" ", "AB\"QUOTE\"", 7, -1.0, 1, "19991231"},
    };
    for (const Row& r : rows) {
      Rec rec(42);
      rec.Text(0, r.del).Put<uint32_t>(4, 0).Text(8, r.name).Put(20, r.qty).Put(24, r.price).Put(32, r.ok);
      rec.Text(33, r.dt).Text(41, "L");
      ASSERT_EQ(0, ct->ADDREC(datno, rec.data()));
    }
  }

  // Record numbers that pass the filter, in record-number order.
  std::vector<uint32_t> Passing() {
    std::vector<uint32_t> out;
    char buf[42];
    for (int16_t rc = ct->FRSREC(datno + 1, buf); rc == 0; rc = ct->NXTREC(datno + 1, buf))
      out.push_back(Get<uint32_t>(std::string(buf, 42), 4));
    return out;
  }

  int16_t datno = -1;
};

TEST_F(CtreeFilter, TheTranslationsTextsSelectRecords) {
  using V = std::vector<uint32_t>;
  struct Case {
    const char* text;
    V want;
  };
  const Case cases[] = {
      {"strncmp(D_E_L_E_T_E_D,\" \",1)==0", V{1, 3, 4, 5}},
      {"(QTY>5) && strncmp(D_E_L_E_T_E_D,\" \",1)==0", V{3, 5}},
      {"strncmp(NAME,\"AP\",2)==0", V{1, 2}},
      {"strncmp(NAME,\"B\",1)>=0", V{3, 4}},
      {"strncmp(NAME,\"BANANA\",6)!=0", V{1, 2, 4, 5}},
      {"QTY<0 || PRICE>=12", V{2, 4}},
      {"QTY==0", V{4}},
      {"!(QTY>0)", V{2, 4}},
      {"(PRICE)*(2)==(2.5)", V{1}},
      {"PRICE<-0.5", V{5}},
      {"-QTY>1", V{2}},
      {"OK== 1 ", V{1, 3, 5}},
      {"(OK==1)&&(QTY!=5)", V{3, 5}},
      {"strncmp(DT,\"20240105\",8)==0", V{1, 4}},
      {"strncmp(DT,\"2024\",4)<0", V{2, 5}},
      {"strlen(NAME)==10", V{1, 2, 3, 4, 5}},
      {"atof(\"12\")==QTY", V{3}},
      {"strncmp(NAME,'AB\"QUOTE\"',9)==0", V{5}},
      {"strncmp(LONGFIELDN,\"L\",1)==0", V{1, 2, 3, 4, 5}},
      {"strncmp(name,\"CHERRY\"+\"  \",8)==0", V{4}},
      {"strncmp(NAME,\"APP\"+CHR(76),4)==0", V{1}},
      {"(QTY)/(0)==0", V{1, 2, 3, 4, 5}},
      {"0", V{}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(0, ct->SETFLTR(datno, c.text)) << c.text;
    EXPECT_EQ(c.want, Passing()) << c.text;
  }
  ASSERT_EQ(0, ct->SETFLTR(datno, ""));
  EXPECT_EQ((V{1, 2, 3, 4, 5}), Passing()) << "an empty text removes the filter";
}

// A text that cannot be understood answers a code and leaves the filter in
// force as it was.
TEST_F(CtreeFilter, TextsNotUnderstoodAreRefused) {
  ASSERT_EQ(0, ct->SETFLTR(datno, "QTY>5"));
  std::string deep(100000, '(');
  deep += "QTY>0" + std::string(100000, ')');
  std::string chain = "QTY>0";
  for (int i = 0; i < 2000; ++i) chain += " && QTY>0";
  const std::string bad[] = {
      "QTY>",
      "QTY = 5",
      "NOSUCH==1",
      "strncmp(NAME,5,1)==0",
      "NAME>5",
      "strncmp(NAME,\"A,1)==0",
      "@(QTY>5) .AND. CTFldFunc(1,1,0,1,0)==\" \"",
      "QTY>5)",
      "\"text\"",
      "QTY # 1",
      "unknown(QTY)>0",
      "LONGFIELD==1",
      deep,
      chain,
  };
  for (const std::string& text : bad) {
    EXPECT_EQ(CTERR_FILTER, ct->SETFLTR(datno, text.c_str())) << text.substr(0, 60);
    EXPECT_EQ((std::vector<uint32_t>{3, 5}), Passing()) << text.substr(0, 60);
  }
}

// Reading the current record again when the filter refuses it is 739; a
// search skips what the filter refuses.
TEST_F(CtreeFilter, TheFilterGuardsReadsAndSearches) {
  char buf[42];
  uint32_t two = 2;
  ASSERT_EQ(0, ct->EQLREC(datno + 1, &two, buf));
  ASSERT_EQ(0, ct->SETFLTR(datno, "strncmp(D_E_L_E_T_E_D,\" \",1)==0"));
  EXPECT_EQ(CTERR_FILTERED, ct->RRDREC(datno, buf));
  EXPECT_EQ(CTERR_NOTFOUND, ct->EQLREC(datno + 1, &two, buf));
  ASSERT_EQ(0, ct->GTEREC(datno + 1, &two, buf));
  EXPECT_EQ(3u, Get<uint32_t>(std::string(buf, 42), 4));
  ASSERT_EQ(0, ct->SETFLTR(datno, nullptr));
  ASSERT_EQ(0, ct->EQLREC(datno + 1, &two, buf));
}

}  // namespace
}  // namespace ctreetest
