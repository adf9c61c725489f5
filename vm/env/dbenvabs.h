// What work areas use of the table drivers, the data dictionary and the
// database environment. The database folder lives above the machine: it
// derives its drivers, tables, fields, definitions and catalog from these
// classes and registers the factory of the environments' database
// environments; the machine sees only this surface.
#pragma once

#include <vector>

#include "lib_base/list.h"
#include "lib_base/stringz.h"
#include "vm/values/afld.h"
#include "vm/env/localenv.h"
#include "vm/env/sqlca.h"

class tWorkArea;
class tNamedVar;
struct name_as_number;

// A table definition as work areas see it: its name, and the count of
// the tables that use it (each table bound to it holds one).
class dFile {
 public:
  explicit dFile(const char* name) : logicalName(name ? name : "") {}
  virtual ~dFile() = default;
  dFile(const dFile&) = delete;
  dFile& operator=(const dFile&) = delete;

  tString Name() const { return logicalName; }

  tString logicalName;
  int uses = 0;
};

// A catalog as work areas see it: a work area lists the definition of the
// table it opens, and takes out the one it made when it deletes it.
class dCatalog {
 public:
  virtual ~dCatalog() = default;
  // Lists the definition once; null is ignored.
  virtual dCatalog& operator+(dFile* definition) = 0;
  // Takes the definition off the list without deleting it; nothing when it
  // is not there.
  virtual dCatalog& operator-(dFile* definition) = 0;
};

// The catalog of a database environment without a data dictionary: a
// plain list of the definitions in use, which it does not own.
class tCatalogList : public dCatalog {
 public:
  tCatalogList& operator+(dFile* definition) override;
  tCatalogList& operator-(dFile* definition) override;
  bool Holds(dFile* definition) const;

  tArray<dFile> files;
};

// Placeholder: the table driver framework's work-area field replaces this
// class; it marks the fields of a work-area table.
class tFld : public aFld {};

// A driver's table as work areas see it.
class aImplFile {
 public:
  virtual ~aImplFile() = default;
  // The definition the table is bound to (the one a driver learnt when it
  // opened a table by name); null when none.
  virtual dFile* Definition() = 0;
  virtual tString FileName() = 0;
  // The catalog in which the driver looks a definition up by file name.
  virtual void SetCatalog(dCatalog* catalog) = 0;
};

// Placeholder: the work-area table object replaces this class. It owns the
// driver table it wraps and counts itself a user of the table's definition.
class tFile {
 public:
  // `fieldList`: a null-terminated array of fields the table keeps alive.
  tFile(aImplFile* table, tFld** fieldList);
  virtual ~tFile();
  tFile(const tFile&) = delete;
  tFile& operator=(const tFile&) = delete;

  // The table's file name: the name the driver opened it under.
  tString FileName() const { return table ? table->FileName() : tString(); }
  // Placeholder: the driver's record locks replace this list (the records
  // this connection holds locked, in locking order).
  const std::vector<unsigned long>& getLockList() const { return lockList; }

  std::vector<unsigned long> lockList;
  tFld** fields;
  aImplFile* table;  // owned
  dFile* definition;
  unsigned char traceLocks = 0;
  unsigned char traceLockStacks = 0;
  unsigned char traceUnlockStacks = 0;
  int traceDepth = 0;
};

// A driver registry as work areas see it; its current driver answers the
// calls.
class tFileDrivers {
 public:
  static constexpr int kSQLite = 6;

  virtual ~tFileDrivers() = default;
  virtual int RDDType(int which) = 0;
  // The driver's table for a definition and/or a name, or null. The driver
  // may change the owns-definition flag through the pointer.
  virtual aImplFile* CreateImplFile(dFile* definition, const char* name, unsigned char* ownsDefinition,
                                    unsigned char openMode) = 0;
  virtual tFile* CreateTFile(aImplFile* table, unsigned char createFlag) = 0;
};

class tWorkAreaIndex;

// Placeholder: the database environment replaces this class: what work
// areas, name lookups and the alias nodes use of it (catalog, driver
// registry, current work area and its selection, alias index). The database folder derives its environment from it.
class tDBEnv : public tLocalEnv {
 public:
  tDBEnv(tPublicEnv* app, tFileDrivers* drivers);
  ~tDBEnv() override;

  // A field variable of the current work area, or null when there is no
  // current work area or no such field.
  tNamedVar* vars(int hash, const char* name, unsigned char searchFields, name_as_number* key) override;
  // The work area indexed under the alias, by binary search; null when none.
  tWorkArea* GetWorkArea(const char* alias);
  // The current work area's number counted from 0, -1 when none.
  int CurrentArea() const;
  // Clears the selection, then makes current the area of the trimmed,
  // upper-cased alias, or else of the number the text starts with; a null
  // alias selects none. An unknown one raises "\nAlias does not exist: X\n"
  // (code 15, the text as operation) and leaves no area selected.
  void DBSelectArea(const char* alias, tInstrVar* node);
  // The area of number n (from 1) becomes current; 0 or a number no open
  // area has selects none; a negative one raises "Work area does not exist"
  // (code 45) and changes nothing.
  void DBSelectArea(int number, tInstrVar* node);
  // The alias of area n (from 1; 0 and -1 the current one); empty when none.
  tString Alias(int number);
  // Placeholder: the database environment's 4GL connect and disconnect replace these two stand-ins.
  // The connect changes nothing and answers the thread's SQL communication
  // area; the disconnect answers none.
  virtual tSQLCA* m4GLConnect(const char*, unsigned char, int, tLocalEnv*) { return &SQLCA(); }
  virtual tSQLCA* m4GLDisconnect(tLocalEnv*) { return nullptr; }
  // The catalog the work areas list their definitions in.
  virtual dCatalog& Catalog() { return catalog; }

  tCatalogList catalog;
  tFileDrivers* drivers;  // not owned
  tWorkArea* current = nullptr;
  tWorkAreaIndex* index;  // owned; the work areas are not
};

// Makes the database environment of an application environment; set by the
// database folder when a host registers it. While it is null applications
// have none.
using tDBEnvFactory = tDBEnv* (*)(tPublicEnv* app);
extern tDBEnvFactory glbDBEnvFactory;
