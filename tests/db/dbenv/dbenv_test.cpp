#include <gtest/gtest.h>

#include <memory>

#include "db/dbenv/dbenv.h"
#include "db_fixtures.h"
#include "vm/env/publicenv.h"
#include "vm/env/workarea.h"

namespace Halvor::DB {
namespace {

using namespace dbtest;

// Registers the factory for the test and puts the previous one back.
class DBEnvTest : public HookedTest {
 protected:
  void SetUp() override {
    HookedTest::SetUp();
    saved = glbDBEnvFactory;
    RegisterDBEnvFactory();
  }
  void TearDown() override { glbDBEnvFactory = saved; }

  tDBEnvFactory saved = nullptr;
};

TEST_F(DBEnvTest, EveryApplicationOwnsADatabaseEnvironmentWithADictionary) {
  auto app = std::make_unique<tPublicEnv>();
  auto* db = dynamic_cast<tDBEnv*>(app->getDBEnv());
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(app->baseFrame.dbEnv, db) << "handed to the outermost frame";
  EXPECT_EQ(db->app, app.get());
  EXPECT_EQ(&db->Catalog(), static_cast<::dCatalog*>(static_cast<dCatalogVEK*>(db)));
  EXPECT_EQ(db->env, app.get());
  EXPECT_EQ(db->Registry()->Count(), 0) << "no driver until one is asked for";
  EXPECT_EQ(db->::tDBEnv::drivers, db->Registry());

  tString error;
  ImplFileDriver* memory = db->Registry()->CurrentRDD(error, eRddMemory, app.get());
  ASSERT_NE(dynamic_cast<tMemDriver*>(memory), nullptr);
  EXPECT_EQ(db->Registry()->Count(), 1);
  app.reset();  // the environment, its registry and its driver go with it
}

TEST_F(DBEnvTest, WithoutAFactoryThereIsNone) {
  glbDBEnvFactory = nullptr;
  tPublicEnv app;
  EXPECT_EQ(app.getDBEnv(), nullptr);
  EXPECT_EQ(app.baseFrame.dbEnv, nullptr);
}

// A work area over a MEMORY table lists its definition in the dictionary;
// the table leaves it again when the area closes.
TEST_F(DBEnvTest, AWorkAreaOpensAMemoryTableFromTheDictionary) {
  tPublicEnv app;
  auto* db = dynamic_cast<tDBEnv*>(app.getDBEnv());
  ASSERT_NE(db, nullptr);
  tString error;
  ASSERT_NE(db->Registry()->CurrentRDD(error, eRddMemory, &app), nullptr);
  auto* definition = new dFile("ORDERS", "");
  *definition + new dAlpha("ID", "", 4, 0, -1, -1);
  {
    tWorkArea area(db, definition, 0, 1, db->index, 0);
    ASSERT_NE(area.Table(), nullptr);
    EXPECT_EQ(db->FindFile("orders"), definition);
    auto* table = dynamic_cast<tMemFile*>(area.Table()->table);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->catalog, db) << "the driver table looks definitions up in the dictionary";
    EXPECT_EQ(definition->uses, 2) << "the driver table and the work-area table";
    ::tFile* opened = db->CreateDicFile("Orders", 0, nullptr);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->definition, definition);
    delete opened;
  }
  EXPECT_EQ(definition->uses, 0);
  EXPECT_EQ(db->FindFile("ORDERS"), definition) << "the dictionary keeps it";
  EXPECT_EQ(db->CreateDicFile("NOPE", 0, nullptr), nullptr);
}

}  // namespace
}  // namespace Halvor::DB
