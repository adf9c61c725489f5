// Embedded SQL blocks: the call the EndSql line carries, for the forms the
// golden fixture (fixtures/entry/sql.prg) does not show.
#include "compiler/norelpre/sqlblock.h"

#include <gtest/gtest.h>

#include "pre_fixture.h"

namespace {

class SqlBlockTest : public PreFixture {
 protected:
  // The output line of the block's EndSql line.
  std::string Call(const std::string& sql) {
    const PreResult r = RunMemory("FUNCTION Main()\n   BeginSql alias a\n" + sql + "\n   EndSql\nRETURN NIL\n");
    if (!r.err.empty()) return r.err;
    const size_t at = r.out.find("__execSql(");
    return at == std::string::npos ? r.out : r.out.substr(at, r.out.find('\n', at) - at);
  }
};

TEST_F(SqlBlockTest, Forms) {
  struct Case {
    const char* sql;
    const char* call;
  };
  const Case cases[] = {
      {"X %order:ITEMS, 0 %", "__execSql(a,\" X  \"+ SqlOrder(ITEMS->(IndexKey(0))),{},.F.)"},
      {"X %order:ITEMS,A1%", "__execSql(a,\" X  \"+ SqlOrder(ITEMS->(DBNickIndexKey(A1))),{},.F.)"},
      {"X %order:items%", "__execSql(a,\" X  \"+ SqlOrder(ITEMS->(IndexKey())),{},.F.)"},
      {"X %order:,2%", "__execSql(a,\" X  \"+ SqlOrder(->(IndexKey(2))),{},.F.)"},
      // A marker first: the query opens before it.
      {"%order:A,1% %table:T%", "__execSql(a, \" \"+ SqlOrder(A->(IndexKey(1))) +\" \"+RetSqlName('T'),{},.F.)"},
      {"%exp:v%", "__execSql(a, \" \"+___SQLGetValue(V),{},.F.)"},
      {"X = 'a\"b' OR Y = \"\"", "__execSql(a,\" X = 'a\"+chr(34)+\"b' OR Y = ''\",{},.F.)"},
      {"X = %exp:v% + %temp-table:t%", "__execSql(a,\" X =  \"+___SQLGetValue(V)+\" + \" + T ,{},.F.)"},
      {"", "__execSql(a,\"\",{},.F.)"},
      {" COLUMN n AS NUMERIC( 5 , d )\n SELECT 1",
       "__execSql(a,\" SELECT 1\",{{\"n\",\"N\",5,d}},.F.)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.sql), c.call) << c.sql;
}

TEST_F(SqlBlockTest, BlockLinesStayEmpty) {
  const PreResult r = RunMemory("FUNCTION Main()\nBeginSql alias a\nSELECT 1\nFROM T\nEndSql\nRETURN NIL\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "FUNCTION Main()\n\n\n\n__execSql(a,\" SELECT 1 FROM T\",{},.F.)\nRETURN NIL\n");
}

}  // namespace
