// Index definitions: an index (tag) of a table definition, its primary key
// and its foreign keys. An index is "pending" from construction until
// SplitIdx resolves its comma-separated field list into the table's field
// definitions; adding it to a table resolves it at once.
#pragma once

#include "lib_base/list.h"
#include "lib_base/stringz.h"

class TMemoryStream;

namespace Halvor::DB {

class dFile;
class dVar;

// 1 to 3 from the table-definition built-in; 2 for a key read from a stream.
enum FOREIGN_KEY_TYPE : int {};

class dIndex {
 public:
  // An empty definition (the stream reader fills it), pending.
  dIndex();
  // A null name takes the index file name, which is lower-cased; the field
  // list is upper-cased (a null one, and a null key, stay empty).
  dIndex(const char* name, const char* description, int number, const char* fieldList, const char* indexFileName,
         const char* keyExpression, const char* condition, unsigned char permanent);
  // A copy of another table's index for `table`, pending; its key fields are
  // resolved in `table` (when given), never shared with the source's table.
  dIndex(dIndex* source, dFile* table);
  virtual ~dIndex() = default;
  dIndex(const dIndex&) = delete;
  dIndex& operator=(const dIndex&) = delete;

  virtual bool isPrimary() { return false; }
  virtual bool isForeign() { return false; }
  // The index record of the stream form (dstream.cpp).
  virtual void save(TMemoryStream* stream);
  virtual void load(TMemoryStream* stream);

  tString Name() { return name; }
  tString Description() { return description; }
  // Resolves the field list in `table` (the index's own table when null)
  // once: each trimmed name through dFile::operator[], which asserts on an
  // unknown one. Nothing when there is no table or the index is resolved.
  void SplitIdx(dFile* table);
  // The key fields' names in key order joined with ","; the flag changes
  // nothing.
  tString ToSQL(unsigned char flag);
  // With a text: stores it (the index name when it is empty), trimmed and
  // upper-cased. Returns the nick name.
  tString NickName(const char* text);

  // 0x40 auto-increment primary key, 0x80 unique, 0x100 key fields may not
  // be updated, 0x200 the second creation flag.
  int number = 0;
  tString name;
  tString indexFileName;
  tString description;
  tString fieldList;
  tString keyExpression;
  tString condition;
  tString nickName;
  unsigned char permanent = 0;  // survives when a table drops its run-time orders
  unsigned char pending = 1;
  tArray<dVar> keyFields;  // not owned
  dFile* fileDef = nullptr;
};

class dPrimary : public dIndex {
 public:
  using dIndex::dIndex;
  bool isPrimary() override { return true; }
};

class dForeignKey : public dIndex {
 public:
  // Empty texts, type 2, number 0 (the stream reader fills it).
  dForeignKey();
  // No condition, permanent; no table until the key is added to one.
  dForeignKey(const char* parent, const char* name, const char* description, FOREIGN_KEY_TYPE type, int number,
              const char* fieldList, const char* indexFileName, const char* keyExpression);

  bool isForeign() override { return true; }
  void save(TMemoryStream* stream) override;
  void load(TMemoryStream* stream) override;

  // The parent table's name.
  tString ForeignFile() { return foreignFile; }
  // The parent's primary-key field at the place `field` has in this key;
  // null when `field` is no key field or the parent, its primary key or
  // that place is missing.
  dVar* ParentVar(dVar* field);

  tString foreignFile;
  FOREIGN_KEY_TYPE type{};
};

}  // namespace Halvor::DB
