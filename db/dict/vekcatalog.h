// The server's catalog and driver registry: every environment's data
// dictionary is a dCatalogVEK, whose registry makes the driver of a kind the
// first time it is asked for, choosing the class from the kind and the
// environment's local-files setting, c-tree mode and RIVUD key.
#pragma once

#include "db/dict/dcatalog.h"
#include "db/dict/driver.h"

class tPublicEnv;

namespace Halvor::DB {

// The driver classes the server registry makes.
enum class eDriverClass { DbfAds, CTree, CTreeMaster, CTreeDisk, CTreeTemp, SQLite, SQLiteClient, Memory };

// What the creation table chose for a kind: the class and the arguments of
// its constructor (kind, default table extension, environment, and the
// last argument: ADS server type, c-tree engine or the SQLite flag).
struct tDriverChoice {
  eDriverClass driverClass;
  eRDDName kind;
  tString extension;  // empty: none
  tPublicEnvAbs* env;  // none for the memory driver
  int last;           // 0 for the classes without one
};

class tVEKFileDrivers : public tFileDrivers {
 public:
  // A registered driver of the kind becomes current; otherwise the creation
  // table's driver is made, initialised, registered and made current (one
  // whose Init fails is deleted: null, the reason in `error`). Kind 1 over
  // SQLite or the SQLite client answers the driver of kind 14 or 16.
  ImplFileDriver* GetDriver(tString& error, eRDDName kind, tPublicEnvAbs* env) override;

 protected:
  // Makes the chosen driver; null with the reason in `error`.
  virtual ImplFileDriver* MakeDriver(const tDriverChoice& choice, tString& error);
};

class dCatalogVEK : public dCatalog {
 public:
  explicit dCatalogVEK(tPublicEnv* env_);
  // The registry goes first: it ends and deletes its drivers.
  ~dCatalogVEK() override;

  // The work-area table over a driver table of the named definition; null
  // without the definition or a driver table. The last two arguments are
  // not used.
  ::tFile* CreateDicFile(const char* name, unsigned char flag, ::tFile* table) override;

  tVEKFileDrivers* Registry() { return static_cast<tVEKFileDrivers*>(drivers); }

  tPublicEnv* env;
};

}  // namespace Halvor::DB
