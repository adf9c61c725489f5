// An open index of a table, built by the table from an index definition:
// its key fields point into the table's field array.
#pragma once

#include "db/dict/afile.h"
#include "lib_base/stringz.h"

namespace Halvor::DB {

class aFile;
class aFld;
class dIndex;

class aIdx {
 public:
  // Finds each key field in the table by name; one the table lacks asserts
  // "Index definition error <table> : <index>".
  aIdx(aFile* table_, dIndex* definition_);
  virtual ~aIdx();
  aIdx(const aIdx&) = delete;

  // The same on every key field; answer 1.
  virtual bool toMin();
  virtual bool toMax();
  virtual bool toNull();
  // The key fields' texts one after the other, kept in the index.
  virtual tString& toStr();
  // Presets the key fields (2 highest, 1 lowest, 0 empty), assigns the
  // named ones (comma-separated, exact names) the texts that follow, then
  // asks the table to Find.
  virtual bool Find(FindType type, const char* fieldNames, ...);

  void SetDescend(unsigned char on);
  // Each key field from the one at the same place of `other`; key lists of
  // different lengths assert, naming each side that is a foreign key.
  aIdx& operator=(aIdx& other);

  unsigned char descending = 0;
  int keySize = 0;
  aFile* table;
  dIndex* definition;
  aFld** keyFields = nullptr;  // null-terminated; the table's fields
  tString keyText;
};

}  // namespace Halvor::DB
