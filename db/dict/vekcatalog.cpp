// The server registry's creation table and the environment's catalog.
#include "db/dict/vekcatalog.h"

#include <climits>
#include <initializer_list>

#include "db/dbenv/norelfile.h"
#include "db/dict/afile.h"
#include "db/dict/dfile.h"
#include "db/memory/memdriver.h"
#include "lib_base/tinifile.h"
#include "lib_base/vektr.h"
#include "vm/env/publicenv.h"

namespace Halvor::DB {

namespace {

// The table extension a row gives its driver.
enum class eExt { None, Environment, Dtc };
// The last constructor argument: none, a fixed value, the local-files
// setting (the ADS server type) or the c-tree mode (the engine kind).
enum class eLast { None, Fixed, LocalFiles, Mode };

constexpr int kAnyMode = 0x1F;  // c-tree modes 0 to 4
constexpr int Modes(std::initializer_list<int> modes) {
  int mask = 0;
  for (int m : modes) mask |= 1 << m;
  return mask;
}

struct tCreationRow {
  int kind;
  int lfLow, lfHigh;  // the local-files settings the row covers
  int modes;          // the c-tree modes it covers
  eDriverClass driverClass;
  eExt extension;
  eLast last;
  int value;       // eLast::Fixed
  int redirectTo;  // 14 or 16: the kind whose driver answers instead
};

constexpr int kAnyLf = INT_MIN, kAnyLfHigh = INT_MAX;
using C = eDriverClass;
using E = eExt;
using L = eLast;

// First matching row wins; a kind without a matching row has no driver
// (0, 4, 5, 7, 8, 9, above 16; kind 1 above 5 and kind 2 from 4 on).
constexpr tCreationRow kCreation[] = {
    {1, 0, 1, kAnyMode, C::DbfAds, E::Environment, L::LocalFiles, 0, 0},
    {1, 2, 3, Modes({3}), C::CTreeMaster, E::Environment, L::Fixed, 2, 0},
    {1, 2, 3, Modes({4}), C::CTreeMaster, E::Environment, L::Fixed, 1, 0},
    {1, 2, 3, Modes({1, 2}), C::CTree, E::Environment, L::Mode, 0, 0},
    {1, 2, 3, kAnyMode, C::CTree, E::Environment, L::Fixed, 0, 0},
    {1, 4, 4, kAnyMode, C::SQLite, E::None, L::None, 0, 14},
    {1, 5, 5, kAnyMode, C::SQLiteClient, E::None, L::None, 0, 16},
    {2, 2, 3, Modes({3}), C::CTreeMaster, E::Environment, L::Fixed, 2, 0},
    {2, 2, 3, Modes({4}), C::CTree, E::Environment, L::Fixed, 1, 0},
    {2, 2, 3, Modes({1, 2}), C::CTree, E::Environment, L::Mode, 0, 0},
    {2, 2, 3, kAnyMode, C::CTree, E::Environment, L::Fixed, 0, 0},
    {2, 0, 1, kAnyMode, C::DbfAds, E::Environment, L::LocalFiles, 0, 0},
    {3, kAnyLf, kAnyLfHigh, kAnyMode, C::DbfAds, E::None, L::Fixed, 1, 0},
    {6, kAnyLf, kAnyLfHigh, Modes({3}), C::CTreeMaster, E::Dtc, L::Fixed, 2, 0},
    {6, kAnyLf, kAnyLfHigh, Modes({4}), C::CTree, E::Dtc, L::Fixed, 1, 0},
    {6, kAnyLf, kAnyLfHigh, Modes({1, 2}), C::CTree, E::Dtc, L::Mode, 0, 0},
    {6, kAnyLf, kAnyLfHigh, kAnyMode, C::CTree, E::Dtc, L::Fixed, 0, 0},
    {10, kAnyLf, kAnyLfHigh, kAnyMode, C::DbfAds, E::None, L::Fixed, 0, 0},
    {11, kAnyLf, kAnyLfHigh, kAnyMode, C::Memory, E::None, L::None, 0, 0},
    {12, kAnyLf, kAnyLfHigh, kAnyMode, C::CTreeDisk, E::Environment, L::Fixed, 1, 0},
    {13, kAnyLf, kAnyLfHigh, kAnyMode, C::CTreeDisk, E::None, L::Fixed, 1, 0},
    {14, kAnyLf, kAnyLfHigh, kAnyMode, C::SQLite, E::Environment, L::Fixed, 1, 0},
    {15, kAnyLf, kAnyLfHigh, kAnyMode, C::CTreeTemp, E::None, L::None, 0, 0},
    {16, kAnyLf, kAnyLfHigh, kAnyMode, C::SQLiteClient, E::Environment, L::None, 0, 0},
};

// The class names of the drivers, for the reason a missing one gives.
const char* ClassName(eDriverClass driverClass) {
  static const char* const names[] = {"tDbfAdsDriver",    "tCTreeDriver",  "tCTreeMasterDriver",
                                      "tCTreeDiskDriver", "tCTreeTempDriver", "tSQLiteDriver",
                                      "tSQLiteClientDriver", "tMemDriver"};
  return names[static_cast<int>(driverClass)];
}

// What the registry reads of the environment it serves.
struct tDriverSettings {
  int localFiles = 0;
  int ctreeMode = 0;
  tString extension;
  tString rivud;
};

tDriverSettings SettingsOf(tPublicEnvAbs* env) {
  tDriverSettings read;
  auto* app = dynamic_cast<tPublicEnv*>(env);
  if (!app) return read;
  read.localFiles = app->LocalFiles();
  read.ctreeMode = app->settings.ctreeMode;
  read.extension = app->GetDBExtension();
  if (tIniFile* ini = app->Ini()) ini->ReadString(app->EnvServer(), "RIVUD", "", read.rivud);
  return read;
}

const tCreationRow* RowFor(int kind, const tDriverSettings& read) {
  for (const tCreationRow& row : kCreation) {
    const bool modeMatches = read.ctreeMode >= 0 && read.ctreeMode <= 4 ? (row.modes >> read.ctreeMode) & 1
                                                                         : row.modes == kAnyMode;
    if (row.kind == kind && read.localFiles >= row.lfLow && read.localFiles <= row.lfHigh && modeMatches) return &row;
  }
  return nullptr;
}

}  // namespace

ImplFileDriver* tVEKFileDrivers::GetDriver(tString& error, eRDDName kind, tPublicEnvAbs* env) {
  const tDriverSettings read = SettingsOf(env);
  // A c-tree CDX kind over DBF files (RIVUD not naming c-tree) is served as
  // DBFCDX.
  if (kind == eRddCtreeCdx && read.rivud.Len() > 0 && read.rivud[0] != 'C' && read.rivud[0] != 'c' &&
      (read.localFiles == 2 || read.localFiles == 3))
    kind = eRddDbfCdx;
  if (ImplFileDriver* registered = tFileDrivers::GetDriver(error, kind, env)) {
    current = registered;
    return registered;
  }
  const tCreationRow* row = RowFor(kind, read);
  if (!row) return nullptr;
  if (row->redirectTo) return CurrentRDD(error, static_cast<eRDDName>(row->redirectTo), env);
  tDriverChoice choice{row->driverClass, kind, tString(), row->driverClass == C::Memory ? nullptr : env, 0};
  if (row->extension == E::Environment) choice.extension = read.extension;
  if (row->extension == E::Dtc) choice.extension = ".dtc";
  if (row->last == L::Fixed) choice.last = row->value;
  if (row->last == L::LocalFiles) choice.last = read.localFiles;
  if (row->last == L::Mode) choice.last = read.ctreeMode;
  ImplFileDriver* driver = MakeDriver(choice, error);
  if (!driver) return nullptr;
  if (!driver->Init(error)) {
    delete driver;
    return nullptr;
  }
  *this + driver;
  current = driver;
  return driver;
}

ImplFileDriver* tVEKFileDrivers::MakeDriver(const tDriverChoice& choice, tString& error) {
  if (choice.driverClass == C::Memory) return new tMemDriver(choice.kind, nullptr, nullptr);
  // Placeholder: the c-tree, SQLite, SQLite-client and ADS driver classes
  // replace this refusal as each is built.
  error = vekTr("Table driver not available: ");
  error += ClassName(choice.driverClass);
  return nullptr;
}

// ---- dCatalogVEK ------------------------------------------------------------------

dCatalogVEK::dCatalogVEK(tPublicEnv* env_) : env(env_) { drivers = new tVEKFileDrivers(); }

dCatalogVEK::~dCatalogVEK() {
  delete drivers;
  drivers = nullptr;
}

::tFile* dCatalogVEK::CreateDicFile(const char* name, unsigned char, ::tFile*) {
  dFile* definition = FindFile(name);
  if (!definition) return nullptr;
  aImplFile* table = drivers->CreateImplFile(definition, nullptr, nullptr, 1);
  return table ? new tNorelFile(table, 1) : nullptr;
}

}  // namespace Halvor::DB
