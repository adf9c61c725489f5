// Work areas: an open table seen as a frame whose variables are the table's
// fields, and the list of work areas sorted by alias in which the database
// environment finds one by name.
//
// A field variable holds the field itself as its value (content kind 2), so
// a bound reference reads and writes the current record's field with no
// look-up. Field variables unbind their references when the area is renamed
// or closed, so no reference keeps a binding to a closed table's field.
#pragma once

#include "vm/env/dbenvabs.h"

class tInstrVar;

class tWorkArea : public tLocalEnv {
 public:
  // Opens a table from a known definition. A driver that cannot provide the
  // table raises "Open error - file definition not found. File: <name>"
  // (kind 3, code 21); the area then stays without a table.
  tWorkArea(tDBEnv* env, dFile* definition, unsigned char queryResult, int area, tWorkAreaIndex* index,
            unsigned char openMode);
  // Opens a table by name; the driver learns the definition, and Init
  // attaches the fields. A failure raises "Driver initialization error\n"
  // (kind 3, code 21).
  tWorkArea(tDBEnv* env, const char* tableName, int area, tWorkAreaIndex* index, unsigned char openMode);
  // Leaves the index, unbinds every reference to a field, deletes the table
  // and, when owned and no longer used, the definition.
  ~tWorkArea() override;

  // After opening by name: the table's definition joins the catalog and the
  // fields become the area's variables.
  void Init(tDBEnv* env);
  // The area's own variable of that name (over the application's
  // significant length, 10 without one); nothing beyond the area.
  tNamedVar* vars(int hash, const char* name, unsigned char searchFields, name_as_number* key) override;
  // Re-indexes the area under the new alias; references bound to its fields
  // unbind and resolve again on their next run.
  void SetAlias(const tString& newAlias);

  const tString& Alias() const { return alias; }
  int Area() const { return areaNumber; }
  tFile* Table() const { return file; }
  dFile* Definition() const { return definition; }
  bool LongNames() const { return longNames != 0; }

  // Makes the variable a field variable of `field`: its own content again,
  // of the field kind with the field's letter. A null field is the
  // assertion "Invalid field on assignFld".
  static void AttachField(tInstrVar& variable, tFld* field);

 private:
  void AttachFields(tDBEnv* env);
  void TakeLinks(tDBEnv* env);
  int NameLength() const;

  unsigned char createFlag = 0;
  unsigned char ownsDefinition = 0;
  dFile* definition = nullptr;
  tFile* file = nullptr;  // owned
  tWorkAreaIndex* index = nullptr;
  tString alias;
  unsigned char longNames = 0;
  int areaNumber = 0;
};

// Work areas sorted by alias, bytes compared unsigned (as strcmp); not owned.
class tWorkAreaIndex : public tArray<tWorkArea> {
 public:
  // Inserts at the sorted position. An alias already indexed leaves the
  // index unchanged, logs a warning and answers false; null answers false.
  bool Add(tWorkArea* area);
  // Removes the entry under the area's alias; nothing when none.
  void Remove(tWorkArea* area);
  // The entry under the alias, or null.
  tWorkArea* Find(const char* alias) const;

 private:
  bool Position(const char* alias, int& at) const;
};
