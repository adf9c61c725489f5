#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib_base/datetime.h"
#include "tests/compiler/host_builtin.h"
#include "tests/support/engine_host.h"
#include "db/dict/aidx.h"
#include "db_fixtures.h"
#include "vm/env/publicenv.h"

namespace Halvor::DB {
namespace {

using namespace dbtest;

// T: ID, NAME, PID; primary key ID, a foreign key PID, and two indexes of
// the bag "names": ByName and ByBoth.
dFile* KeyedTable(const char* name = "T") {
  auto* table = new dFile(name, "");
  *table + new dAlpha("ID", "", 4, 0, -1, -1);
  *table + new dAlpha("NAME", "", 10, 0, -1, -1);
  *table + new dAlpha("PID", "", 4, 0, -1, -1);
  *table + new dPrimary("PK", "", 0, "ID", "t", "ID", nullptr, 1);
  *table + new dForeignKey("P", "FKP", "", static_cast<FOREIGN_KEY_TYPE>(1), 0, "PID", "fk", "PID");
  *table + new dIndex("ByName", "", 0, "NAME", "NAMES", "NAME", nullptr, 1);
  *table + new dIndex("ByBoth", "", 0, "ID,NAME", "names", "ID+NAME", nullptr, 1);
  return table;
}

// A MEMORY table that records what it is asked to find and where to go.
class RecordingTable : public tMemFile {
 public:
  using tMemFile::tMemFile;
  bool Find(FindType type) override {
    std::string keys;
    for (aFld** key = currentIndex->keyFields; *key; ++key) keys += "[" + Str((*key)->toStr()) + "]";
    finds.push_back(std::to_string(type) + keys);
    return true;
  }
  bool Go(long recno) override {
    gone.push_back(recno);
    return tMemFile::Go(recno);
  }
  std::vector<std::string> finds;
  std::vector<long> gone;
};

class AFileTest : public HookedTest {
 protected:
  AFileTest() : definition(KeyedTable()), memory(definition.get()) {}
  aFile& table() { return *memory.table; }

  std::unique_ptr<dFile> definition;
  MemTable memory;
};

TEST_F(AFileTest, TheIndexArrayIsBuiltOnFirstUse) {
  EXPECT_EQ(table().indexesStale, 1);
  ASSERT_NE(table().IndexKey(-2), nullptr);
  EXPECT_STREQ(table().IndexKey(-2), "") << "no current order";
  EXPECT_EQ(table().indexesStale, 0);
  EXPECT_EQ(table().IndexKey(0), nullptr);
  EXPECT_EQ(table().IndexKey(-3), nullptr);
  EXPECT_STREQ(table().IndexKey(1), "ID") << "the primary key first";
  EXPECT_STREQ(table().IndexKey(2), "PID") << "then the foreign keys";
  EXPECT_STREQ(table().IndexKey(4), "ID+NAME");
  EXPECT_EQ(table().IndexKey(5), nullptr);
  EXPECT_EQ(table().NumIndex(), 4);
  EXPECT_EQ(definition->uses, 1);

  table().FreeIdxs();
  EXPECT_EQ(table().indexesStale, 1);
  aIdx* primary = table().PrimaryKey();
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(primary->definition, definition->PrimaryKey());
  EXPECT_EQ(primary->keySize, 4);
}

TEST_F(AFileTest, OrdersAreChosenByPositionNameBagOrDefinition) {
  dIndex* byName = definition->indexes[0];
  dForeignKey* key = definition->foreignKeys[0];
  const struct {
    const char* what;
    std::function<bool(aFile&)> call;
    bool result;
    int order;
  } steps[] = {
      {"position 2", [](aFile& t) { return t.SetOrderTo(2, 0); }, true, 2},
      {"both names empty", [](aFile& t) { return t.SetOrderTo("", "", 0, 0); }, false, 2},
      {"no definition", [](aFile& t) { return t.SetOrderTo(static_cast<dIndex*>(nullptr)); }, false, 2},
      {"natural order", [](aFile& t) { return t.SetOrderTo(-1, 0); }, true, -1},
      {"past the last", [](aFile& t) { return t.SetOrderTo(4, 0); }, false, -1},
      {"name without case", [](aFile& t) { return t.SetOrderTo(nullptr, "byboth", 0, 0); }, true, 3},
      {"first of the bag", [](aFile& t) { return t.SetOrderTo("NAMES", nullptr, 0, 0); }, true, 2},
      {"any name in the bag", [](aFile& t) { return t.SetOrderTo("names", "", 0, 0); }, true, 2},
      {"name in another bag", [](aFile& t) { return t.SetOrderTo("other", "byname", 0, 0); }, false, -1},
      {"the definition", [key](aFile& t) { return t.SetOrderTo(key); }, true, 1},
      {"unknown name", [](aFile& t) { return t.SetOrderTo(nullptr, "nope", 0, 0); }, false, -1},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(step.call(table()), step.result) << step.what;
    EXPECT_EQ(table().Order(), step.order) << step.what;
    EXPECT_EQ(table().currentIndex, step.order < 0 ? nullptr : table().indexes[step.order]) << step.what;
  }
  table().SetOrderTo(3, 0);
  EXPECT_EQ(table().FindIdx(byName), table().indexes[2]);
  EXPECT_EQ(table().FindIdx(nullptr, "BYNAME"), table().indexes[2]);
  EXPECT_EQ(table().FindIdx("", ""), nullptr);
  EXPECT_EQ(table().FindIdx(static_cast<dIndex*>(nullptr)), nullptr);
  EXPECT_EQ(table().Order(), 3) << "finding changes no order";
}

TEST_F(AFileTest, TheDescendingFlagFollowsTheCurrentIndex) {
  table().NumIndex();
  table().indexes[2]->SetDescend(1);
  EXPECT_EQ(table().descending, 0);
  table().SetOrderTo(2, 0);
  EXPECT_EQ(table().descending, 1);
  table().indexes[2]->SetDescend(0);
  EXPECT_EQ(table().descending, 0);
}

TEST_F(AFileTest, FieldsAreFoundByExactName) {
  EXPECT_EQ(table().FindFld("NAME"), table().fields[1]);
  EXPECT_EQ(table().FindFld("name"), nullptr);
  const Raised missing = Assertion([&] { table().Fld("name"); });
  EXPECT_EQ(missing.file, "afile");
  EXPECT_EQ(missing.line, 238u);
  EXPECT_EQ(missing.message, "Field was not found name");
  table().Fld("PID")->operator=("7");
  EXPECT_TRUE(table().toNull());
  EXPECT_FALSE(table().toNull()) << "the last field's answer";
}

TEST_F(AFileTest, ErrorStatusStartsWithTheFileName) {
  memory.table->SetErrorStatus("x");
  EXPECT_EQ(Str(memory.table->ErrorStatus()), "T: x");
  memory.table->SetErrorStatus("");
  EXPECT_EQ(Str(memory.table->ErrorStatus()), "");
  definition->FileName("");
  memory.table->SetErrorStatus("x");
  EXPECT_EQ(Str(memory.table->ErrorStatus()), ": x");
  memory.table->SetErrorStatus(nullptr);
  EXPECT_EQ(Str(memory.table->ErrorStatus()), "");
}

TEST_F(AFileTest, TheBaseHasNoSoftLocks) {
  tString answer, other;
  const struct {
    std::function<bool()> call;
    const char* warning;
  } cases[] = {
      {[&] { return table().SoftLock(LockType{}, -2, 0); }, "\n[WARN ][SERVER] SoftLock not available on current driver."},
      {[&] { return table().MultLock("1,2", answer); }, "\n[WARN ][SERVER] MultLock not available on current driver."},
      {[&] { return table().SoftFlush(1, 0, answer, other); },
       "\n[WARN ][SERVER] SoftFlush not available on current driver."},
      {[&] { return table().SoftFree(1, answer); }, "\n[WARN ][SERVER] SoftFree not available on current driver."},
      {[&] { return table().SoftList(answer); }, "\n[WARN ][SERVER] SoftList not available on current driver."},
  };
  for (const auto& c : cases) {
    testhooks::Clear();
    EXPECT_FALSE(c.call());
    const auto logs = testhooks::Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].text, c.warning);
  }
}

TEST_F(AFileTest, FieldDescriptionsByKind) {
  dFile kinds("K", "");
  kinds + new dAlpha("NAME", "", 10, 0, -1, -1);
  kinds + new dNumber("QTY", "", 5, 2, 8, CPP_TYPE{}, -1, -1);
  kinds + new dDate("BORN", "", 0, -1, -1);
  kinds + new dMemo("NOTE", "", 10, 0, -1, -1);
  kinds + new dLogical("OK", "", 0, -1, -1);
  kinds + new dImage("PIC", "", 0, -1, -1);
  MemTable table(&kinds);
  tDbfFldDefArray array;
  array.Add(new tDbfFldDef("OLD", 'C', 1, 0));
  EXPECT_TRUE(table.table->GetDbfArr(array));
  const struct {
    const char* name;
    char type;
    int size, decimals;
  } expected[] = {{"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 2}, {"BORN", 'D', 8, 0},
                  {"NOTE", 'M', 10, 0}, {"OK", 'L', 1, 0},  {"PIC", 'U', 10, 0}};
  ASSERT_EQ(array.Count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Str(array[i]->name), expected[i].name);
    EXPECT_EQ(array[i]->type, expected[i].type) << expected[i].name;
    EXPECT_EQ(array[i]->size, expected[i].size) << expected[i].name;
    EXPECT_EQ(array[i]->decimals, expected[i].decimals) << expected[i].name;
  }
}

TEST_F(AFileTest, IndexesAssertOnKeysTheTableLacksOrThatDoNotMatch) {
  dFile other("U", "");
  other + new dAlpha("A", "", 4, 0, -1, -1);
  other + new dAlpha("B", "", 4, 0, -1, -1);
  auto* foreign = new dForeignKey("Q", "FKQ", "", static_cast<FOREIGN_KEY_TYPE>(1), 0, "A,B", "u", "A+B");
  other + foreign;
  const Raised lacking = Assertion([&] { aIdx index(&table(), foreign); });
  EXPECT_EQ(lacking.file, "aidx");
  EXPECT_EQ(lacking.line, 44u);
  EXPECT_EQ(lacking.message, "Index definition error T : FKQ");

  MemTable otherTable(&other);
  aIdx two(otherTable.table.get(), foreign);
  table().NumIndex();
  aIdx& one = *table().indexes[1];
  const Raised mismatch = Assertion([&] { one = two; });
  EXPECT_EQ(mismatch.line, 167u);
  EXPECT_EQ(mismatch.message, "T.FK(P)\nU.FK(Q)");

  // Equal key lists copy the values place by place.
  aIdx& both = *table().indexes[3];
  *otherTable.table->Fld("A") = "7";
  *otherTable.table->Fld("B") = "Ann";
  both = two;
  EXPECT_EQ(Str(both.toStr()), "7   Ann       ");
}

TEST(AIdxFind, PresetsTheKeyThenAssignsTheNamedParts) {
  std::unique_ptr<dFile> definition(KeyedTable());
  tMemDriver driver(eRddMemory, nullptr, nullptr);
  RecordingTable table(definition.get(), &driver, nullptr);
  table.SetOrderTo(3, 0);
  aIdx& both = *table.currentIndex;
  const std::string lowest(4, '\0'), highest(10, '\xFF');
  EXPECT_TRUE(both.Find(static_cast<FindType>(1), "NAME", "Ann"));
  EXPECT_TRUE(both.Find(static_cast<FindType>(2), "ID", "7"));
  EXPECT_TRUE(both.Find(static_cast<FindType>(0), "ID,NAME", "1", "Bo"));
  EXPECT_TRUE(both.Find(static_cast<FindType>(0), "id,NAME", "9", "Cy"));
  const std::vector<std::string> expected = {
      "1[" + lowest + "][Ann       ]",
      "2[7   ][" + highest + "]",
      "0[1   ][Bo        ]",
      "0[    ][Cy        ]",  // "id" names no key field: its text is passed over
  };
  EXPECT_EQ(table.finds, expected);
}

// Key checks evaluate the current order's key expression in the driver's
// application, as a seek does while a program runs: the checks run inside a
// built-in that a program of the engine host calls.
long double KeyDay() { return EncodeDate(2024, 3, 9, 0, false); }

void KeyChecks(tPublicEnv* app, tStatList*, tInstrVar* result) {
  dFile definition("T", "");
  definition + new dAlpha("NAME", "", 10, 0, -1, -1);
  definition + new dIndex("TEXT", "", 0, "NAME", "t", "'AB' + 'C'", nullptr, 1);
  definition + new dIndex("NUMBER", "", 0, "NAME", "t", "1+1", nullptr, 1);
  definition + new dIndex("DAY", "", 0, "NAME", "t", "KEYDAY()", nullptr, 1);
  tMemDriver driver(eRddMemory, nullptr, app);
  RecordingTable table(&definition, &driver, nullptr);
  std::string answers;
  auto note = [&](bool answer) { answers += answer ? 'T' : 'F'; };
  table.SetOrderTo(0, 0);
  note(table.ReCheck("AB", 0));    // compared over the shorter
  note(table.ReCheck("ABCD", 0));
  note(table.ReCheck("ABX", 1));   // a soft search keeps its place
  answers += std::to_string(table.gone.size());
  note(table.ReCheck("ABX", 0));   // otherwise the table goes to record 0
  answers += std::to_string(table.gone.size());
  table.SetOrderTo(1, 0);
  note(table.ReCheck(2.0, 0));
  note(table.ReCheck(2.04, 0));
  note(table.ReCheck(3.0, 1));
  table.SetOrderTo(2, 0);
  note(table.ReCheck(KeyDay(), 0));
  note(table.ReCheck(KeyDay() + 1, 0));
  answers += std::to_string(table.gone.size());
  *result = tString(answers.c_str());
}

TEST(ReCheck, ComparesTheSoughtKeyWithTheEvaluatedOne) {
  static HostBuiltin checks("KEYCHECKS", KeyChecks, true);
  static HostBuiltin day("KEYDAY", [](tPublicEnv*, tStatList*, tInstrVar* r) { *r = KeyDay(); });
  EngineHost::prepareApp = [](tPublicEnv* app) {
    app->baseFrame.func(&checks, 0);
    app->baseFrame.func(&day, 0);
  };
  std::string out;
  {
    EngineHost host(false);
    out = host.Run(SourceLines("FUNCTION U_T()~RETURN KEYCHECKS()"), "keys.yelk", "U_T");
  }
  EngineHost::prepareApp = nullptr;
  EXPECT_EQ(out, "TTF0F1TFFTF3");
}

}  // namespace
}  // namespace Halvor::DB
