#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db_fixtures.h"
#include "tests/support/temp_dir.h"
#include "vm/env/publicenv.h"

namespace Halvor::DB {
namespace {

using namespace dbtest;

class DriverTest : public HookedTest {};

// A driver that says whether it was ended and deleted.
class StubDriver : public ImplFileDriver {
 public:
  StubDriver(eRDDName kind_, const char* extension, tPublicEnvAbs* env_, std::vector<std::string>* log_ = nullptr,
             bool initOk_ = true)
      : ImplFileDriver(kind_, extension, env_), log(log_), initOk(initOk_) {}
  ~StubDriver() override { Note("deleted"); }
  bool Init(tString& error) override {
    if (!initOk) error = "no engine";
    return initOk;
  }
  bool Done() override {
    Note("done");
    return true;
  }
  aImplFile* CreateImplFile(dFile* definition, const char*, unsigned char*, unsigned char) override {
    return new tMemFile(definition, this, nullptr);
  }
  ::tFile* CreateTFile(aImplFile*, unsigned char) override { return nullptr; }
  bool CreateFrom(aImplFile*, const char*) override { return false; }
  bool BegTransaction() override { return true; }
  bool EndTransaction() override { return true; }
  bool AbortTransaction() override { return true; }
  bool InTransaction() override { return false; }
  bool SetDeletedOnOff(unsigned char) override { return true; }

  void Note(const char* what) {
    if (log) log->push_back(std::string(DriverName(kind)) + " " + what);
  }
  std::vector<std::string>* log;
  bool initOk;
};

TEST_F(DriverTest, DriverNamesAreRecognisedTrimmedInAnyCase) {
  tFileDrivers registry;
  const struct {
    const char* name;
    int kind;
  } cases[] = {{" sqlite ", 14}, {"DBFCDX ", 1}, {"memory", 11},    {"SqliteCli", 16}, {"ctreetmp", 15},
               {"CTREEDISK", 0}, {"", 0},        {nullptr, 0},      {"BTVCDX", 5},     {"dbfcdxads", 10}};
  for (const auto& c : cases) EXPECT_EQ(registry.GetEnumType(c.name), c.kind) << (c.name ? c.name : "(null)");
}

TEST_F(DriverTest, KindsGiveTheirIndexExtensions) {
  const char* const expected[17] = {"",     ".cdx", ".cdx", ".cdx", "",     "",   ".cdx", "",    ".cdx",
                                    ".cdx", ".cdx", "",     ".cdx", ".cdx", "",   ".cdx", ".cdx"};
  for (int kind = 0; kind <= 16; ++kind) {
    StubDriver driver(static_cast<eRDDName>(kind), nullptr, nullptr);
    EXPECT_EQ(Str(driver.IndexExt()), expected[kind]) << kind;
    EXPECT_EQ(driver.MyeRddName(eRddNone), kind) << "0 only reads";
  }
  StubDriver driver(eRddMemory, ".mem", nullptr);
  EXPECT_EQ(Str(driver.FileExtension()), ".mem");
  driver.MyeRddName(eRddCtreeDiskSxs);
  EXPECT_EQ(Str(driver.IndexExt()), ".cdx");
  EXPECT_EQ(driver.RDDType(_RDDType{}), 0);
  EXPECT_EQ(driver.RDDType(static_cast<_RDDType>(5)), 5);
  EXPECT_EQ(driver.RDDType(_RDDType{}), 5);
  EXPECT_EQ(Str(driver.Msg(tString("busy"))), "busy");
  tPublicEnv first, second;
  EXPECT_TRUE(driver.SetPublicEnv(&first));
  EXPECT_TRUE(driver.SetPublicEnv(&second));
  EXPECT_EQ(driver.PublicEnv(), &first) << "set once";
  EXPECT_STREQ(DriverName(17), "UNKNOW");
}

TEST_F(DriverTest, TheRegistryKeepsADefaultKindAndACurrentDriver) {
  std::vector<std::string> log;
  tString error;
  {
    tFileDrivers registry;
    EXPECT_EQ(registry.DefaultRDDName(eRddNone), eRddDbfCdx);
    EXPECT_EQ(registry.DefaultRDDName(eRddMemory), eRddDbfCdx);
    EXPECT_EQ(registry.DefaultRDDName(eRddNone), eRddMemory);
    EXPECT_EQ(registry.previousDefault, eRddDbfCdx);

    auto* memory = new StubDriver(eRddMemory, nullptr, nullptr, &log);
    auto* typed = new StubDriver(eRddSqlite, nullptr, nullptr, &log);
    typed->fileType = "SQL";
    registry + memory;
    EXPECT_EQ(registry.Current(), memory);
    registry + typed;
    EXPECT_EQ(registry.Current(), memory) << "a driver with a file type does not become current";
    EXPECT_EQ(registry.RDDType(0), 0);
    EXPECT_EQ(registry.CurrentRDD(error, eRddNone, nullptr), memory);
    EXPECT_EQ(registry.CurrentRDD(error, eRddSqlite, nullptr), typed);
    EXPECT_EQ(registry.Current(), typed);
    EXPECT_EQ(registry.CurrentRDD(error, eRddCtreeCdx, nullptr), nullptr);
    EXPECT_EQ(registry.Current(), typed) << "nothing found changes nothing";
    EXPECT_EQ(registry.DefaultRDD(error, nullptr), memory);
    EXPECT_EQ(registry.Current(), typed);
    EXPECT_EQ(registry.CurrentRDD(error, memory), memory);

    // Tables come from the current driver, named by the trimmed name.
    dFile definition("T", "");
    std::unique_ptr<aImplFile> table(registry.CreateImplFile(&definition, "  t.dbf ", nullptr, 1));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(Str(table->fileName), "t.dbf");
  }
  EXPECT_EQ(log, (std::vector<std::string>{"MEMORY done", "SQLITE done", "MEMORY deleted", "SQLITE deleted"}));
  tFileDrivers empty;
  dFile definition("T", "");
  EXPECT_EQ(empty.CreateImplFile(&definition, "t", nullptr, 1), nullptr);
  EXPECT_EQ(empty.CreateTFile(nullptr, 1), nullptr);
}

TEST_F(DriverTest, ADriverWarnsOfTablesStillOpenWhenItGoes) {
  {
    tMemDriver driver(eRddMemory, nullptr, nullptr);
    driver.openTables.Add(nullptr);
  }
  EXPECT_EQ(testhooks::Prints(), std::vector<std::string>{"Warning - aFileList - 1 MEMORY\n"});
}

TEST_F(DriverTest, StructureArraysBecomeDefinitions) {
  tMemDriver driver(eRddMemory, nullptr, nullptr);
  tString error;
  tDbfFldDefArray fields;
  EXPECT_EQ(driver.GetDFile("T", fields, error), nullptr);
  EXPECT_EQ(Str(error), "\nArray that contains the structure of the database is empty");

  const struct {
    const char* name;
    char type;
    int size;
    const char* error;
  } cases[] = {
      {"CODE", 'C', 0, "\nField length must be greater than zero. -  Field: CODE\nFile: T -> CODE Type: C"},
      {"CODE", 'Q', 4, "\nFile: T -> CODE Type: Q"},
  };
  for (const auto& c : cases) {
    tDbfFldDefArray one;
    one.Add(new tDbfFldDef(c.name, c.type, c.size, 0));
    error = tString();
    EXPECT_EQ(driver.GetDFile("T", one, error), nullptr);
    EXPECT_EQ(Str(error), c.error);
  }
  tDbfFldDefArray twice;
  twice.Add(new tDbfFldDef("A", 'C', 2, 0));
  twice.Add(new tDbfFldDef("A", 'N', 2, 0));
  EXPECT_EQ(driver.GetDFile("T", twice, error), nullptr);
  EXPECT_EQ(Str(error), "\nField name duplicated: A");

  tDbfFldDefArray all;
  all.Add(new tDbfFldDef("NAME", 'C', 10, 0));
  all.Add(new tDbfFldDef("BIG", 'N', 20, 2));
  all.Add(new tDbfFldDef("NOTE", 'M', 300, 0));
  all.Add(new tDbfFldDef("R_E_C_N_O", 'N', 10, 0));
  all.Add(new tDbfFldDef("ON", 'D', 1, 0));
  all.Add(new tDbfFldDef("OK", 'L', 1, 0));
  all.Add(new tDbfFldDef("PIC", 'I', 1, 0));
  error = tString();
  std::unique_ptr<dFile> made(driver.GetDFile("T", all, error));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Str(error),
            "Warning - numeric field length cannot be more than 18. 18 will be considered. Field: BIG");
  EXPECT_EQ(all[1]->size, 18);
  EXPECT_EQ(made->FindVar("BIG")->Size(), 18);
  EXPECT_TRUE(made->FindVar("BIG")->isSigned());
  EXPECT_EQ(made->FindVar("NOTE")->Size(), 10);
  EXPECT_FALSE(made->FindVar("R_E_C_N_O")->isSigned());
  EXPECT_EQ(made->FindVar("ON")->Size(), 8);
  EXPECT_EQ(made->FindVar("NAME")->FileDef(), made.get());
  EXPECT_EQ(Str(made->FindVar("NAME")->Prompt()), "NAME");
  dVar* single = driver.GetDVar("x", 'L', 1, 0, error);
  EXPECT_TRUE(single->isLogical());
  delete single;
}

// The registry of the server: what it makes for each kind and setting.
class RecordingRegistry : public tVEKFileDrivers {
 public:
  ImplFileDriver* MakeDriver(const tDriverChoice& choice, tString& error) override {
    choices.push_back(choice);
    if (!make) return tVEKFileDrivers::MakeDriver(choice, error);
    return new StubDriver(choice.kind, choice.extension.Str(), choice.env, log, initOk);
  }
  std::vector<tDriverChoice> choices;
  bool make = true;
  bool initOk = true;
  std::vector<std::string>* log = nullptr;
};

// An application of the INI section ENV with its local-files setting,
// c-tree mode and RIVUD key.
class SettingsApp : public tPublicEnv {
 public:
  SettingsApp(testsupport::TempDir& dir, int localFiles, int mode, const char* rivud) {
    serverName = "ENV";
    std::string ini = "[ENV]\nLOCALDBEXTENSION=.env\n";
    if (rivud) ini += std::string("RIVUD=") + rivud + "\n";
    OpenIni(dir.Write("server.ini", ini).c_str(), "ENV");
    SetLocalFiles(localFiles);
    settings.ctreeMode = mode;
  }
};

TEST_F(DriverTest, TheServerRegistryMakesTheDriverOfTheKindAndSettings) {
  using C = eDriverClass;
  struct Case {
    int kind, localFiles, mode;
    const char* rivud;
    bool made;  // false: no driver for the kind and settings
    C driverClass;
    int madeKind;
    const char* extension;
    int last;
  };
  const Case cases[] = {
      {1, 0, 0, nullptr, true, C::DbfAds, 1, ".env", 0},
      {1, 1, 0, nullptr, true, C::DbfAds, 1, ".env", 1},
      {1, 2, 3, nullptr, true, C::CTreeMaster, 1, ".env", 2},
      {1, 3, 4, nullptr, true, C::CTreeMaster, 1, ".env", 1},
      {1, 2, 1, nullptr, true, C::CTree, 1, ".env", 1},
      {1, 2, 2, nullptr, true, C::CTree, 1, ".env", 2},
      {1, 3, 0, nullptr, true, C::CTree, 1, ".env", 0},
      {1, 4, 0, nullptr, true, C::SQLite, 14, ".env", 1},
      {1, 5, 0, nullptr, true, C::SQLiteClient, 16, ".env", 0},
      {1, 6, 0, nullptr, false, C::DbfAds, 0, "", 0},
      {2, 2, 3, nullptr, true, C::CTreeMaster, 2, ".env", 2},
      {2, 3, 4, nullptr, true, C::CTree, 2, ".env", 1},
      {2, 2, 2, nullptr, true, C::CTree, 2, ".env", 2},
      {2, 3, 0, nullptr, true, C::CTree, 2, ".env", 0},
      {2, 0, 0, nullptr, true, C::DbfAds, 2, ".env", 0},
      {2, 1, 0, nullptr, true, C::DbfAds, 2, ".env", 1},
      {2, 4, 0, nullptr, false, C::DbfAds, 0, "", 0},
      {3, 2, 0, nullptr, true, C::DbfAds, 3, "", 1},
      {6, 2, 3, nullptr, true, C::CTreeMaster, 6, ".dtc", 2},
      {6, 2, 4, nullptr, true, C::CTree, 6, ".dtc", 1},
      {6, 4, 1, nullptr, true, C::CTree, 6, ".dtc", 1},
      {6, 4, 0, nullptr, true, C::CTree, 6, ".dtc", 0},
      {6, 2, 0, "DBF", true, C::CTree, 1, ".env", 0},
      {6, 3, 1, "dbf", true, C::CTree, 1, ".env", 1},
      {6, 2, 0, "ctree", true, C::CTree, 6, ".dtc", 0},
      {6, 4, 0, "DBF", true, C::CTree, 6, ".dtc", 0},
      {10, 2, 0, nullptr, true, C::DbfAds, 10, "", 0},
      {11, 2, 0, nullptr, true, C::Memory, 11, "", 0},
      {12, 2, 0, nullptr, true, C::CTreeDisk, 12, ".env", 1},
      {13, 2, 0, nullptr, true, C::CTreeDisk, 13, "", 1},
      {14, 2, 0, nullptr, true, C::SQLite, 14, ".env", 1},
      {15, 2, 0, nullptr, true, C::CTreeTemp, 15, "", 0},
      {16, 2, 0, nullptr, true, C::SQLiteClient, 16, ".env", 0},
      {0, 2, 0, nullptr, false, C::DbfAds, 0, "", 0},
      {4, 2, 0, nullptr, false, C::DbfAds, 0, "", 0},
      {5, 2, 0, nullptr, false, C::DbfAds, 0, "", 0},
      {7, 2, 0, nullptr, false, C::DbfAds, 0, "", 0},
      {8, 2, 0, nullptr, false, C::DbfAds, 0, "", 0},
      {9, 2, 0, nullptr, false, C::DbfAds, 0, "", 0},
      {17, 2, 0, nullptr, false, C::DbfAds, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " local files " + std::to_string(c.localFiles) + " mode " +
                 std::to_string(c.mode) + " RIVUD " + (c.rivud ? c.rivud : "-"));
    testsupport::TempDir dir;
    SettingsApp app(dir, c.localFiles, c.mode, c.rivud);
    RecordingRegistry registry;
    tString error;
    ImplFileDriver* driver = registry.GetDriver(error, static_cast<eRDDName>(c.kind), &app);
    if (!c.made) {
      EXPECT_EQ(driver, nullptr);
      EXPECT_TRUE(registry.choices.empty());
      continue;
    }
    ASSERT_EQ(registry.choices.size(), 1u);
    const tDriverChoice& choice = registry.choices[0];
    EXPECT_EQ(choice.driverClass, c.driverClass);
    EXPECT_EQ(choice.kind, c.madeKind);
    EXPECT_EQ(Str(choice.extension), c.extension);
    EXPECT_EQ(choice.last, c.last);
    EXPECT_EQ(choice.env, c.driverClass == C::Memory ? nullptr : &app);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->kind, c.madeKind);
    EXPECT_EQ(registry.Current(), driver);
    EXPECT_EQ(registry.Count(), 1);
  }
}

TEST_F(DriverTest, KindOneOverSQLiteIsServedByTheSQLiteDriver) {
  testsupport::TempDir dir;
  SettingsApp app(dir, 4, 0, nullptr);
  RecordingRegistry registry;
  tString error;
  ImplFileDriver* driver = registry.GetDriver(error, eRddDbfCdx, &app);
  ASSERT_NE(driver, nullptr);
  EXPECT_EQ(driver->kind, eRddSqlite);
  EXPECT_EQ(registry.GetDriver(error, eRddDbfCdx, &app), driver) << "asked again, the same path";
  EXPECT_EQ(registry.choices.size(), 1u);
  EXPECT_EQ(registry.Count(), 1);
  EXPECT_EQ(registry.tFileDrivers::GetDriver(error, eRddDbfCdx, &app), nullptr) << "no driver of kind 1";
}

TEST_F(DriverTest, ADriverThatCannotStartIsDeletedWithItsReason) {
  std::vector<std::string> log;
  RecordingRegistry registry;
  registry.initOk = false;
  registry.log = &log;
  tString error;
  EXPECT_EQ(registry.GetDriver(error, eRddMemory, nullptr), nullptr);
  EXPECT_EQ(Str(error), "no engine");
  EXPECT_EQ(log, std::vector<std::string>{"MEMORY deleted"});
  EXPECT_EQ(registry.Count(), 0);
  EXPECT_EQ(registry.Current(), nullptr);

  // Drivers not built here answer with their class name; MEMORY is made.
  RecordingRegistry real;
  real.make = false;
  EXPECT_EQ(real.GetDriver(error, eRddCtreeCdx, nullptr), nullptr);
  EXPECT_EQ(Str(error), "Table driver not available: tCTreeDriver");
  ImplFileDriver* memory = real.GetDriver(error, eRddMemory, nullptr);
  ASSERT_NE(dynamic_cast<tMemDriver*>(memory), nullptr);
  EXPECT_EQ(memory->PublicEnv(), nullptr);
  EXPECT_EQ(Str(memory->IndexExt()), "");
  EXPECT_EQ(real.GetDriver(error, eRddMemory, nullptr), memory) << "made once, then registered";
  EXPECT_EQ(real.RDDType(0), 0);
}

}  // namespace
}  // namespace Halvor::DB
