// Table definitions: the fields, indexes, primary and foreign keys of a
// table, the links to the tables that refer to it, its complements and its
// rules. A definition belongs to at most one catalog; the tables that use
// it count themselves in its use count (the surface's `uses`).
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"
#include "vm/env/dbenvabs.h"

class TMemoryStream;

namespace Halvor::DB {

class dCatalog;
class dComplement;
class dForeignKey;
class dIndex;
class dPrimary;
class dVar;
class vCatValid;

// A child table of a table and its foreign keys that point to that table.
class dChildInfo {
 public:
  explicit dChildInfo(dFile* child_) : child(child_) {}
  virtual ~dChildInfo() = default;

  dFile* child;
  tArray<dForeignKey> keys;  // the child's, not owned
};

// What dVar::Parent answers: the parent table, its field and the foreign
// key the link goes through.
class dLinkDef {
 public:
  virtual ~dLinkDef() = default;

  dFile* file = nullptr;
  dVar* field = nullptr;
  dForeignKey* key = nullptr;
};

class dFile : public ::dFile {
 public:
  // A null file name means the Name. The description is skipped while
  // dVar::_tmpIgnoreDescr is set.
  dFile(const char* name, const char* description, const char* type = nullptr, const char* fileName = nullptr);
  // A deep copy of fields, indexes and primary key (keys resolved in the
  // copy). A source with child infos, complements, foreign keys or rules
  // is refused with an assertion.
  explicit dFile(dFile* source);
  // Takes the links of its foreign keys out of the parents' child infos
  // and leaves its catalog.
  ~dFile() override;

  virtual bool isComplement() { return false; }
  // The table record of the stream form (dstream.cpp).
  virtual void save(TMemoryStream* stream);
  virtual void load(TMemoryStream* stream);

  tString Description() { return description; }
  tString FileName() { return fileName; }
  tString FileType() { return fileType; }
  // Sets the file name (null or "" clears it) and returns it.
  tString FileName(const char* text);
  dCatalog* Catalog() { return catalog; }
  dPrimary* PrimaryKey() { return primary; }

  // The field of exactly that name, or null; operator[] asserts "Field
  // <table> - <name> not found." instead of answering null.
  dVar* FindVar(const char* name);
  dVar& operator[](const char* name);

  // Appends the field and makes this its table.
  dFile& operator+(dVar* field);
  // Makes this the key's table, resolves it, appends it.
  dFile& operator+(dForeignKey* key);
  dFile& operator+(dIndex* index);
  // As operator+, at the head of the index list.
  dFile& InsertFirst(dIndex* index);
  // Makes it the primary key (the one it replaces is deleted).
  dFile& operator+(dPrimary* key);

  dChildInfo* ChildInfo(dFile* child);
  // True when one of this table's foreign keys names `table` as its parent.
  bool isParent(dFile* table);

  dCatalog* catalog = nullptr;
  tString description;
  tString fileName;
  tString fileType;
  tString extraText1, extraText2;  // kept empty here
  dPrimary* primary = nullptr;
  tAutoArray<dVar> fields;
  tAutoArray<dForeignKey> foreignKeys;
  tAutoArray<dIndex> indexes;
  tAutoArray<dChildInfo> childInfos;
  tArray<dComplement> complements;  // not owned
  tAutoArray<vCatValid> rules;
  dFile* mainTable = nullptr;  // what a complement complements

 private:
  dFile& AddIndex(dIndex* index, bool first);
};

// A definition that complements a field of another table: it applies to the
// records whose field value equals its selection value.
class dComplement : public dFile {
 public:
  dComplement(const char* name, const char* description, dFile* mainTable_, const char* selValue_)
      : dFile(name, description), selValue(selValue_) {
    mainTable = mainTable_;
  }
  bool isComplement() override { return true; }
  tString SelValue() { return selValue; }

  tString selValue;
};

}  // namespace Halvor::DB
