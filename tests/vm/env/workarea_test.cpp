#include "vm/env/workarea.h"
#include "error_answer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_hooks.h"
#include "vm_fixtures.h"
#include "workarea_fixtures.h"
#include "vm/values/namedvar.h"
#include "vm/env/privateenv.h"
#include "vm/env/publicenv.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"

namespace {

using wafix::Definition;
using wafix::Drivers;

class WorkAreaTest : public HookedTest {
 protected:
  WorkAreaTest() : db(&app, &drivers), privates(&app.baseFrame, &app, &db) {
    AnswerErrors(app);
    app.setVarNameLen(10);
  }

  void Fields(std::initializer_list<std::pair<const char*, int>> list) {
    drivers.fields.clear();
    for (auto& [name, code] : list) drivers.fields.push_back(std::make_unique<DictField>(name, code));
  }
  std::unique_ptr<tWorkArea> Open(dFile* definition, unsigned char queryResult = 0, int area = 1) {
    return std::make_unique<tWorkArea>(&db, definition, queryResult, area, db.index, 0);
  }
  int Variables(tWorkArea& area) {
    tVariableList* list = area.getVarListPointer();
    return list ? list->Count() : 0;
  }
  tNamedVar* Var(tWorkArea& area, const char* name) {
    return area.vars(tVariableList::hashfunc(name), name, 0, nullptr);
  }
  std::unique_ptr<tVarRefIdConst> Ref(const char* name) {
    return std::make_unique<tVarRefIdConst>(app.symTab.getSymTabRef(name, 0), 3u);
  }

  tPublicEnv app;
  Drivers drivers;
  tDBEnv db;
  tLocalEnv privates;
};

TEST(FieldLetterTest, DictionaryCodesGiveTheValueLetter) {
  const std::string letters = "CNUDDDDLNNCCUC";
  for (int code = 1; code <= 14; ++code) EXPECT_EQ(tFld::LetterOf(code), letters[code - 1]) << code;
  for (int code : {0, 15, -1, 99}) EXPECT_EQ(tFld::LetterOf(code), 'U') << code;
}

TEST_F(WorkAreaTest, FieldsBecomeFieldVariablesThatReadTheRecord) {
  Fields({{"NAME", 1}, {"PAID", 8}, {"ODD", 13}, {"WHEN", 5}});
  Definition def("CUST", nullptr);
  auto area = Open(&def);
  ASSERT_NE(area->Table(), nullptr);
  EXPECT_EQ(Variables(*area), 4);
  struct Case {
    const char* name;
    char letter;
  } cases[] = {{"NAME", 'C'}, {"PAID", 'L'}, {"ODD", 'U'}, {"WHEN", 'D'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tNamedVar* var = Var(*area, c.name);
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(var->Content()->kind, ckField);
    EXPECT_EQ(var->Content()->type, c.letter);
  }
  drivers.fields[0]->text = "ACME";
  EXPECT_EQ(std::string(Var(*area, "NAME")->get_tString().Str()), "ACME");
  // Opening from a definition: the definition joins the catalog, the table
  // is created with the create flag set (not a query result), and the area
  // takes the application's links.
  EXPECT_TRUE(db.catalog.Holds(&def));
  EXPECT_EQ(drivers.createFlags.back(), 1);
  EXPECT_EQ(area->app, &app);
  EXPECT_EQ(area->dbEnv, &db);
  EXPECT_EQ(area->kind, 4);
  EXPECT_EQ(area->owner(), nullptr);
}

TEST_F(WorkAreaTest, SQLiteTablesKeepNamesApartPastTenCharacters) {
  struct Case {
    int driver;
    bool longNames;
    int variables;
    std::string nameArgument;
  } cases[] = {{6, true, 2, "CUST"}, {1, false, 1, "(none)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    drivers.type = c.driver;
    drivers.calls.clear();
    Fields({{"CUSTOMERNAME_FIRST", 1}, {"CUSTOMERNAME_LAST", 1}});
    Definition def("CUST", nullptr);
    auto area = Open(&def);
    EXPECT_EQ(area->LongNames(), c.longNames);
    EXPECT_EQ(Variables(*area), c.variables);
    ASSERT_EQ(drivers.calls.size(), 1u);
    EXPECT_EQ(drivers.calls[0].name, c.nameArgument);
    drivers.fields[1]->text = "last";
    tNamedVar* last = Var(*area, "CUSTOMERNAME_LAST");
    ASSERT_NE(last, nullptr);
    // Without long names the second field took over the first's variable;
    // taking it over did not empty the first field.
    EXPECT_EQ(std::string(last->get_tString().Str()), "last");
    EXPECT_EQ(drivers.fields[0]->nulled, 0);
  }
}

TEST_F(WorkAreaTest, RenamingOrClosingUnbindsReferencesToFields) {
  Fields({{"TOTAL", 2}});
  Definition def("ORDERS", nullptr);
  auto area = Open(&def);
  area->SetAlias(tString("ORDERS"));
  EXPECT_EQ(db.GetWorkArea("ORDERS"), area.get());
  db.current = area.get();

  // An unqualified read of a field name reaches the current work area.
  drivers.fields[0]->number = 12;
  auto ref = Ref("TOTAL");
  EXPECT_EQ(ref->run(&privates, nullptr), 0);
  ASSERT_NE(ref->var, nullptr);
  EXPECT_EQ(ref->get_vekdouble(), 12);

  area->SetAlias(tString("OLD"));
  EXPECT_EQ(ref->var, nullptr);
  EXPECT_EQ(db.GetWorkArea("ORDERS"), nullptr);
  EXPECT_EQ(db.GetWorkArea("OLD"), area.get());
  ref->run(&privates, nullptr);
  EXPECT_EQ(ref->var, Var(*area, "TOTAL"));

  db.current = nullptr;
  area.reset();
  EXPECT_EQ(ref->var, nullptr);
  EXPECT_EQ(db.GetWorkArea("OLD"), nullptr);
  EXPECT_EQ(ref->get_vekdouble(), 0);
}

TEST_F(WorkAreaTest, MemoryVariablesAndSuspendedSearchSkipFields) {
  Fields({{"QTY", 2}});
  Definition def("ITEMS", nullptr);
  auto area = Open(&def);
  db.current = area.get();
  drivers.fields[0]->number = 7;

  // M-> reaches no field: a missing memory variable is created private.
  auto mem = std::make_unique<tMemVar>();
  mem->inner = Ref("QTY").release();
  mem->run(&privates, nullptr);
  tNamedVar* memory = privates.getVarListPointer() ? privates.getVarListPointer()->getVar("QTY", 10, &privates, 0)
                                                   : nullptr;
  ASSERT_NE(memory, nullptr);
  EXPECT_NE(memory->Content()->kind, ckField);
  EXPECT_EQ(mem->get_vekdouble(), 0);
  EXPECT_EQ(app.getDisableDBSearchCount(), 0);

  // The private now shadows nothing: a plain read looks at the frame first.
  auto plain = Ref("QTY");
  plain->run(&privates, nullptr);
  EXPECT_EQ(plain->var, memory);
}

TEST_F(WorkAreaTest, ClosingDeletesAnOwnedDefinitionOnlyWhenUnused) {
  struct Case {
    unsigned char queryResult;
    bool secondTable;
    bool deleted;
  } cases[] = {{1, false, true}, {1, true, false}, {0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.queryResult) << c.secondTable);
    bool deleted = false;
    auto* def = new Definition("TMP", &deleted);
    Fields({{"A", 1}});
    auto area = Open(def, c.queryResult);
    std::unique_ptr<tWorkArea> other;
    if (c.secondTable) other = Open(def, 0, 2);
    EXPECT_EQ(def->uses, c.secondTable ? 2 : 1);
    area.reset();
    EXPECT_EQ(deleted, c.deleted);
    if (!deleted) {
      EXPECT_EQ(def->uses, c.secondTable ? 1 : 0);
      other.reset();
      db.catalog - def;
      delete def;
    }
  }
}

TEST_F(WorkAreaTest, DriverFailuresRaiseOpenErrors) {
  drivers.refuse = true;
  Definition def("CUST", nullptr);
  auto byDefinition = Open(&def);
  EXPECT_EQ(byDefinition->Table(), nullptr);
  EXPECT_EQ(std::string(app.lastError.description.Str()), "Open error - file definition not found. File: CUST");
  EXPECT_EQ(app.lastError.genCode, 21);
  EXPECT_EQ(app.lastError.severity, 3);

  tWorkArea byName(&db, "cust.dbf", 2, db.index, 0);
  EXPECT_EQ(byName.Table(), nullptr);
  EXPECT_EQ(std::string(app.lastError.description.Str()), "Driver initialization error\n");
  EXPECT_EQ(app.lastError.genCode, 21);
  EXPECT_EQ(app.lastError.severity, 3);
}

TEST_F(WorkAreaTest, OpeningByNameAttachesFieldsOnInit) {
  bool deleted = false;
  auto* learnt = new Definition("LEARNT", &deleted);
  drivers.learnt = learnt;
  Fields({{"CODE", 1}, {"PRICE", 9}});
  {
    tWorkArea area(&db, "items.dbf", 3, db.index, 0);
    ASSERT_NE(area.Table(), nullptr);
    EXPECT_EQ(drivers.calls.back().definition, nullptr);
    EXPECT_EQ(drivers.calls.back().name, "items.dbf");
    EXPECT_EQ(drivers.createFlags.back(), 0);
    EXPECT_EQ(Variables(area), 0);
    EXPECT_EQ(area.vars(0, "CODE", 0, nullptr), nullptr);
    area.Init(&db);
    EXPECT_TRUE(db.catalog.Holds(learnt));
    EXPECT_EQ(Variables(area), 2);
    EXPECT_EQ(Var(area, "PRICE")->Content()->type, 'N');
  }
  // Owned (opened by name) and used by no other table: deleted with the area.
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(db.catalog.Holds(learnt));
}

// A table the application traces locks for is marked when it opens, with
// the stacks of locks and unlocks and their depth when those are traced.
TEST_F(WorkAreaTest, OpeningMarksTablesTracedForLocks) {
  struct Case {
    const char* pattern;  // TRACELOCKTABLE, "" for none
    bool all;             // TRACELOCKS
    bool lockStacks, unlockStacks;
    bool traced;
  } cases[] = {
      {"", false, false, false, false}, {"CUST", false, false, false, true}, {"OTHER", false, true, true, false},
      {"", true, false, false, true},   {"CUST", false, true, false, true},  {"CUST", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + (c.all ? " all" : "") + (c.lockStacks ? " locks" : "") +
                 (c.unlockStacks ? " unlocks" : ""));
    app.traceLockTables.ClearList();
    if (*c.pattern) app.traceLockTables.AddString(c.pattern);
    app.settings.traceLocks = c.all;
    app.settings.traceStackLocks = c.lockStacks;
    app.settings.traceStackUnlocks = c.unlockStacks;
    app.settings.traceStackDepth = 7;
    Definition def("cust", nullptr);
    auto area = Open(&def);
    ASSERT_NE(area->Table(), nullptr);
    tFile& file = *area->Table();
    EXPECT_EQ(file.traceLocks, c.traced ? 1 : 0);
    const bool stacks = c.traced && (c.lockStacks || c.unlockStacks);
    EXPECT_EQ(file.traceLockStacks, stacks && c.lockStacks ? 1 : 0);
    EXPECT_EQ(file.traceUnlockStacks, stacks && c.unlockStacks ? 1 : 0);
    EXPECT_EQ(file.traceDepth, stacks ? 7 : 0);
  }
}

TEST(FieldAttachTest, ANullFieldIsRefused) {
  tInstrVar value;
  auto thrown = CatchAssert([&] { tWorkArea::AttachField(value, nullptr); });
  ASSERT_NE(thrown, nullptr);
  EXPECT_NE(std::string(thrown->message ? thrown->message : "").find("Invalid field on assignFld"), std::string::npos);
}

class WorkAreaIndexTest : public WorkAreaTest {
 protected:
  tWorkArea* Area(const char* alias, int number) {
    Fields({});
    areas.push_back(std::make_unique<tWorkArea>(&db, &def, 0, number, db.index, 0));
    areas.back()->SetAlias(tString(alias));
    return areas.back().get();
  }
  std::vector<std::string> Order() {
    std::vector<std::string> out;
    for (int i = 0; i < db.index->Count(); ++i) out.push_back((*db.index)[i]->Alias().Str());
    return out;
  }

  Definition def{"T", nullptr};
  std::vector<std::unique_ptr<tWorkArea>> areas;
};

TEST_F(WorkAreaIndexTest, AliasesSortByteWise) {
  Area("abc", 1);
  Area("ABD", 2);
  tWorkArea* abc = Area("ABC", 3);
  Area("_X", 4);
  EXPECT_EQ(Order(), (std::vector<std::string>{"ABC", "ABD", "_X", "abc"}));
  EXPECT_EQ(db.GetWorkArea("ABC"), abc);
  EXPECT_EQ(db.GetWorkArea("abd"), nullptr);
  EXPECT_FALSE(db.index->Add(nullptr));
  db.index->Remove(nullptr);
  EXPECT_EQ(db.index->Count(), 4);
}

TEST_F(WorkAreaIndexTest, ATakenAliasIsReportedAndTheFirstAreaKept) {
  tWorkArea* first = Area("CUST", 1);
  testhooks::Clear();
  tWorkArea* second = Area("CUST", 2);
  EXPECT_EQ(db.index->Count(), 1);
  EXPECT_EQ(db.GetWorkArea("CUST"), first);
  EXPECT_NE(testhooks::AllLogText().find("Work area alias already in use, area not indexed: CUST (2)"),
            std::string::npos);
  // The refused area going away leaves the indexed one in place.
  areas.erase(areas.begin() + 1);
  (void)second;
  EXPECT_EQ(db.GetWorkArea("CUST"), first);
}

}  // namespace
