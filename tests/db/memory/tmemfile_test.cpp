#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db_fixtures.h"

namespace Halvor::DB {
namespace {

using namespace dbtest;

// NAME C10, QTY N5 (signed), NOTE a memo.
dFile* Stock() {
  auto* table = new dFile("STOCK", "");
  *table + new dAlpha("NAME", "", 10, 0, -1, -1);
  *table + new dNumber("QTY", "", 5, 0, 8, CPP_TYPE{}, -1, -1);
  *table + new dMemo("NOTE", "", 10, 0, -1, -1);
  return table;
}

class MemFileTest : public HookedTest {
 protected:
  MemFileTest() : definition(Stock()), memory(definition.get()), table(*memory.table) {}

  void Add(const char* name, int qty, const char* note = "") {
    *table.Fld("NAME") = name;
    *table.Fld("QTY") = qty;
    *table.Fld("NOTE") = note;
    EXPECT_TRUE(table.Insert());
  }
  std::string Name() { return Str(table.Fld("NAME")->toStr()); }
  int Qty() { return table.Fld("QTY")->toLong(); }

  std::unique_ptr<dFile> definition;
  MemTable memory;
  tMemFile& table;
};

TEST_F(MemFileTest, AFreshTableIsAtItsEnd) {
  EXPECT_EQ(memory.madeOut, 0) << "the driver reports 0";
  EXPECT_TRUE(table.Eof());
  EXPECT_FALSE(table.Found());
  EXPECT_EQ(table.RecordNumber(), -1);
  EXPECT_EQ(table.NumberOfRecords(), 0);
  *table.Fld("NAME") = "dirty";
  EXPECT_FALSE(table.First());
  EXPECT_EQ(Name(), std::string(10, ' ')) << "the fields are emptied";
  EXPECT_EQ(Qty(), 0);
}

TEST_F(MemFileTest, RecordsArePositionsFromZero) {
  Add("apple", 1);
  Add("pear", 2);
  Add("plum", 3);
  EXPECT_EQ(table.RecordNumber(), 2) << "an insert makes its record current";
  EXPECT_EQ(table.NumberOfRecords(), 3);
  const struct {
    const char* what;
    std::function<bool()> move;
    bool result;
    long record;
    const char* name;
  } steps[] = {
      {"Go(1)", [&] { return table.Go(1); }, true, 1, "pear      "},
      {"Go(3)", [&] { return table.Go(3); }, false, -1, "          "},
      {"Go(-1)", [&] { return table.Go(-1); }, false, -1, "          "},
      {"Last", [&] { return table.Last(); }, true, 2, "plum      "},
      {"Prev", [&] { return table.Prev(1); }, true, 1, "pear      "},
      {"First", [&] { return table.First(); }, true, 0, "apple     "},
      {"Prev from the first", [&] { return table.Prev(1); }, true, -1, "          "},
      {"Next at the end", [&] { return table.Next(1); }, true, -1, "          "},
      {"Go(2)", [&] { return table.Go(2); }, true, 2, "plum      "},
      {"Next from the last", [&] { return table.Next(5); }, true, -1, "          "},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(step.move(), step.result) << step.what;
    EXPECT_EQ(table.RecordNumber(), step.record) << step.what;
    EXPECT_EQ(table.Eof(), step.record < 0) << step.what;
    EXPECT_EQ(Name(), step.name) << step.what;
  }
}

TEST_F(MemFileTest, UpdatesRewriteAndDeletesMoveToTheNextRecord) {
  Add("apple", 1, "a note that is forty characters long ...");
  Add("pear", 2);
  Add("plum", 3);
  table.Go(0);
  EXPECT_EQ(Str(table.Fld("NOTE")->toStr()), "a note that is forty characters long ...");
  *table.Fld("QTY") = 10;
  EXPECT_TRUE(table.Update());
  table.Go(2);
  table.Go(0);
  EXPECT_EQ(Qty(), 10);

  table.Go(1);
  EXPECT_TRUE(table.Delete(99, 1));
  EXPECT_EQ(table.RecordNumber(), 1);
  EXPECT_EQ(Name(), "plum      ");
  EXPECT_FALSE(table.Delete(0, 0)) << "deleting the last record ends the table";
  EXPECT_TRUE(table.Eof());
  EXPECT_EQ(Name(), std::string(10, ' '));
  EXPECT_EQ(table.NumberOfRecords(), 1);
  EXPECT_FALSE(table.Delete(0, 0)) << "nothing current: nothing deleted";
  EXPECT_EQ(table.NumberOfRecords(), 1);
  EXPECT_TRUE(table.Zap());
  EXPECT_EQ(table.NumberOfRecords(), 1) << "Zap leaves the records";
}

TEST_F(MemFileTest, FindLooksForTheFirstFieldsText) {
  Add("apple", 1);
  Add("pear", 2);
  Add("pear", 3);
  *table.Fld("NAME") = "pear";
  EXPECT_TRUE(table.Find(static_cast<FindType>(2)));
  EXPECT_EQ(table.RecordNumber(), 1) << "the first match, whatever the type";
  EXPECT_EQ(Qty(), 2);
  *table.Fld("NAME") = "fig";
  EXPECT_FALSE(table.Find(static_cast<FindType>(0)));
  EXPECT_TRUE(table.Eof());
  EXPECT_EQ(Name(), std::string(10, ' '));
}

TEST_F(MemFileTest, TablesOpenedByNameTakeTheCatalogsDefinition) {
  Catalog catalog;
  catalog + Stock();
  tMemDriver& driver = memory.driver;
  const struct {
    const char* name;
    bool withCatalog;
    bool opens;
  } cases[] = {{"stock", true, true}, {"other", true, false}, {"stock", false, false}};
  for (const auto& c : cases) {
    std::unique_ptr<aImplFile> byName(driver.CreateImplFile(nullptr, c.name, nullptr, 0));
    byName->fileName = c.name;
    if (c.withCatalog) byName->SetCatalog(&catalog);
    EXPECT_EQ(byName->Open(static_cast<OpenType>(1), 1), c.opens) << c.name;
    EXPECT_EQ(byName->OpenMode(), 1);
    EXPECT_EQ(byName->ReadOnly(), 1);
    EXPECT_EQ(byName->FindFld("QTY") != nullptr, c.opens) << c.name;
    if (c.opens) {
      EXPECT_EQ(byName->FileDef(), catalog.FindFile("STOCK"));
    }
  }
  EXPECT_EQ(catalog.FindFile("STOCK")->uses, 0) << "the tables let it go";
}

TEST_F(MemFileTest, FixedAnswersAndUnsupportedOperations) {
  tString error;
  const struct {
    const char* what;
    std::function<bool()> call;
    bool answer;
  } answers[] = {
      {"Search", [&] { return table.Search(); }, true},
      {"SearchNext", [&] { return table.SearchNext(); }, true},
      {"Flush", [&] { return table.Flush(); }, true},
      {"Exist", [&] { return table.Exist(); }, true},
      {"Create", [&] { return table.Create(); }, true},
      {"Close", [&] { return table.Close(); }, true},
      {"Lock", [&] { return table.Lock(LockType{}, 0); }, true},
      {"Unlock", [&] { return table.Unlock(); }, true},
      {"Pack", [&] { return table.Pack(); }, true},
      {"RUnlock", [&] { return table.RUnlock(-1); }, true},
      {"OpenIdxs", [&] { return table.OpenIdxs(nullptr); }, false},
      {"OrdListAdd", [&] { return table.OrdListAdd("bag", nullptr, 0, 0); }, false},
      {"IsQuery", [&] { return table.IsQuery(); }, false},
      {"DelIndex", [&] { return table.DelIndex("x"); }, false},
      {"Seek text", [&] { return table.Seek("a", 1, 0, 0, nullptr); }, false},
      {"Seek number", [&] { return table.Seek(1.0, 1, 0, 0, nullptr); }, false},
      {"Seek date", [&] { return table.Seek(static_cast<long double>(1), 1, 0, 0, nullptr); }, false},
      {"SetDeletedOnOff", [&] { return table.SetDeletedOnOff(1); }, false},
  };
  for (const auto& a : answers) EXPECT_EQ(a.call(), a.answer) << a.what;
  EXPECT_EQ(table.LUpdate(), 0);
  EXPECT_FALSE(table.DelIdxs());
  EXPECT_EQ(Str(table.ErrorStatus()), "STOCK: DelIdxs() not implemented for MEMORY");

  const struct {
    const char* what;
    std::function<void()> call;
    unsigned line;
  } unsupported[] = {
      {"Clear", [&] { table.Clear(0); }, 234},
      {"CreateIndex", [&] { table.CreateIndex("b", "n", "k", 0, 0, nullptr, 0, error, 0, 0); }, 254},
      {"Reindex", [&] { table.Reindex(); }, 260},
      {"Header", [&] { table.Header(); }, 271},
      {"SetFileFilter", [&] { table.SetFileFilter("x"); }, 278},
      {"Recall", [&] { table.Recall(); }, 284},
      {"Bof", [&] { table.Bof(); }, 290},
      {"Deleted", [&] { table.Deleted(); }, 296},
  };
  for (const auto& u : unsupported) {
    const Raised raised = Assertion(u.call);
    EXPECT_EQ(raised.file, "tmemfile") << u.what;
    EXPECT_EQ(raised.line, u.line) << u.what;
    EXPECT_EQ(raised.message, "implement") << u.what;
  }
}

TEST(MemDriver, CountsTransactionsAndAdjustsPaths) {
  tMemDriver driver(eRddMemory, nullptr, nullptr);
  EXPECT_FALSE(driver.InTransaction());
  EXPECT_TRUE(driver.BegTransaction());
  EXPECT_TRUE(driver.BegTransaction());
  EXPECT_TRUE(driver.EndTransaction());
  EXPECT_TRUE(driver.InTransaction());
  EXPECT_TRUE(driver.AbortTransaction());
  EXPECT_FALSE(driver.InTransaction());
  EXPECT_FALSE(driver.FileInTransaction(nullptr));
  tString path;
  EXPECT_TRUE(driver.AdjustPath("data/t.dbf", path, 1));
  EXPECT_EQ(Str(path), "DATA/T.DBF");
  EXPECT_TRUE(driver.AdjustPath("data/t.dbf", path, 0));
  EXPECT_EQ(Str(path), "data/t.dbf");
  EXPECT_TRUE(driver.Init(path));
  EXPECT_TRUE(driver.Done());
  EXPECT_TRUE(driver.SetDeletedOnOff(1));
  EXPECT_FALSE(driver.CreateFrom(nullptr, "x"));
}

}  // namespace
}  // namespace Halvor::DB
