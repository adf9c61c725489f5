// What work areas use of the table drivers, the data dictionary and the
// database environment. The database folder lives above the machine: it
// derives its drivers, tables and fields from these classes and registers
// its driver registry in the environment; the machine sees only this surface.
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

// Placeholder: the data dictionary's table definition replaces this class.
// A definition counts the tables that use it (each tFile built on it).
class dFile {
 public:
  explicit dFile(const char* name) : logicalName(name ? name : "") {}
  virtual ~dFile() = default;
  dFile(const dFile&) = delete;
  dFile& operator=(const dFile&) = delete;

  const char* Name() const { return logicalName.Str(); }

  tString logicalName;
  int uses = 0;
};

// Placeholder: the data dictionary's catalog replaces this class. It does
// not own the definitions it lists.
class dCatalog {
 public:
  // Lists the definition once; null is ignored.
  dCatalog& operator+(dFile* definition);
  bool Holds(dFile* definition) const;
  // Takes a definition that is going away off the list.
  void Forget(dFile* definition);

  tArray<dFile> files;
};

// Placeholder: the table driver framework's field replaces this class. The
// dictionary's type code (1 to 14) is `TypeCode`, because the field
// interface the values read through already answers its letter as AType.
class tFld : public aFld {
 public:
  // The value type letter of a dictionary type code ("CNUDDDDLNNCCUC"
  // indexed by code - 1; any other code is 'U').
  static char LetterOf(int code);

  virtual int TypeCode() = 0;
  char AType() final { return LetterOf(TypeCode()); }
  // The storage type, and the offset in the record buffer (-1: the current
  // record's), as a field describes itself to generated code.
  virtual int CType() { return 0; }
  virtual int OffSet(int) { return 0; }
};

// Placeholder: the driver's table replaces this class. It keeps the catalog,
// the definition once the table is open, and the name it was made for.
class aImplFile {
 public:
  virtual ~aImplFile() = default;
  // The definition the driver learnt when it opened a table by name.
  virtual dFile* Definition() { return definition; }

  dCatalog* catalog = nullptr;
  dFile* definition = nullptr;
  tString name;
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
  const char* FileName() const { return table ? table->name.Str() : ""; }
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

// Placeholder: the database environment's driver registry replaces this
// interface; its current driver answers the calls.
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

  dCatalog catalog;
  tFileDrivers* drivers;  // not owned
  tWorkArea* current = nullptr;
  tWorkAreaIndex* index;  // owned; the work areas are not
};
