// The data dictionary of an environment: the table definitions it owns,
// the driver registry that makes driver tables for them, and the work-area
// tables open over them.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"
#include "vm/env/dbenvabs.h"

class TMemoryStream;

namespace Halvor::DB {

class dFile;
class tFileDrivers;

class dCatalog : public ::dCatalog {
 public:
  dCatalog() = default;
  // Deletes every definition still listed (warning through the console
  // hook for one still in use).
  ~dCatalog() override;
  dCatalog(const dCatalog&) = delete;
  dCatalog& operator=(const dCatalog&) = delete;

  // Adds a definition once: sets its catalog, checks its relations
  // (ValidFileDef; a failure asserts "Couldn't find the connection between
  // <name> and its father." and leaves the definition as it was), lists it
  // and connects it to its parents. A definition that is not a dictionary
  // definition is ignored.
  dCatalog& operator+(::dFile* definition) override;
  dCatalog& operator+(dFile& definition);
  // Unlists the definition without deleting it.
  dCatalog& operator-(::dFile* definition) override;

  // A work-area table over the named definition; null when it cannot be
  // made.
  virtual ::tFile* CreateDicFile(const char* name, unsigned char flag, ::tFile* table) = 0;
  // The catalog has no stream form of its own.
  virtual void save(TMemoryStream*) {}
  virtual void load(TMemoryStream*) {}

  // The first definition named so, letter case ignored; null when none.
  dFile* FindFile(const char* name);
  // Every foreign key names a listed table or the definition itself; a
  // complement must also be a child of its main table.
  bool ValidFileDef(dFile* definition);
  // Files each foreign key of the definition under its parent's child info.
  void ConnectParent(dFile* definition);
  tString Path() { return path; }

  // Process-wide: numeric fields of one or two digits may use 8-bit storage.
  static bool useByteNumbers;

  tString text;  // kept empty here
  tString path;
  tArray<dFile> files;  // owned, in the order added
  tFileDrivers* drivers = nullptr;
  tArray<::tFile> openTables;  // not owned
};

}  // namespace Halvor::DB
