// Tables: the interface every table implements whatever stores it (aFile),
// with the index array built lazily from the definition and the order
// selection, and the base of every driver's table (aImplFile).
//
// Contract of the abstract operations, which every driver table meets:
// boolean operations answer 1 or 0, a failure may leave its reason in the
// error status ("<file name>: <reason>"; an operation a driver does not
// support sets "<Operation>() not implemented for <driver>"). The fields
// hold the current record: every positioning operation loads the record it
// reaches, or empties the fields at end of table (Eof true). Record numbers
// identify a record for Go; below 1 Go leaves no current record (the
// in-memory table counts positions from 0). Find searches the current order
// for the key already placed in its key fields (0 exact, 1 first greater or
// equal, 2 last less or equal); Seek for a typed key, storing 1 in
// *lockState when it locked the record found. Lock(0) locks the whole
// table, the record number -2 stands for the current record and RUnlock(-1)
// releases every lock.
#pragma once

#include "db/dict/dbffld.h"
#include "lib_base/stringz.h"
#include "vm/env/dbenvabs.h"

namespace Halvor::DB {

class aFld;
class aIdx;
class dCatalog;
class dFile;
class dIndex;
class ImplFileDriver;

enum FindType : int {};
enum OpenType : int {};
enum LockType : int {};

class aFile {
 public:
  // Binds the definition (one use more) when given.
  explicit aFile(dFile* definition_);
  // Frees the indexes and the fields, then lets the definition go.
  virtual ~aFile();
  aFile(const aFile&) = delete;
  aFile& operator=(const aFile&) = delete;

  // -2: the current order's key ("" without one); n >= 1: the n-th index's
  // key, null past the last; null for anything else. The text belongs to
  // the index definition.
  virtual const char* IndexKey(int n);
  virtual void KeyOnly(unsigned char on) { keyOnly = on; }
  // The definition's, or the table's own without one.
  virtual tString FileName();
  virtual tString Name();
  virtual int NumFields();
  virtual int NumIndex();
  virtual int Order() { return order; }
  virtual bool OpenIdxs(dFile* definition) = 0;
  virtual bool OrdListAdd(const char* bag, const char* name, unsigned char, unsigned char) = 0;
  // The first index named `name` (any when "") in bag `bag` (any when null
  // or ""), both without regard to case; with a null name, the first in the
  // bag. Both empty: 0 and the order stays. Otherwise the order is none
  // unless one is found.
  virtual bool SetOrderTo(const char* bag, const char* name, unsigned char, unsigned char);
  // The index built from exactly that definition; null: 0, order kept.
  virtual bool SetOrderTo(dIndex* definition);
  // A position of the index array; -1 natural order (1); other: 0.
  virtual bool SetOrderTo(int position, unsigned char);
  // Rebuilds the index array: primary key, foreign keys, indexes.
  virtual void SplitIdxs();
  virtual void Erase() = 0;
  virtual bool Exist() = 0;
  virtual bool Create() = 0;
  virtual bool Open(OpenType mode, unsigned char readOnly) = 0;
  virtual bool Close() = 0;
  virtual bool Eof() = 0;
  virtual bool Found() = 0;
  virtual long NumberOfRecords() = 0;
  virtual long RecordNumber() = 0;
  virtual bool Zap() = 0;
  virtual bool Insert() = 0;
  virtual bool Update() = 0;
  virtual bool Delete(long recno, unsigned char) = 0;
  virtual bool First() = 0;
  virtual bool Last() = 0;
  virtual bool Find(FindType type) = 0;
  virtual bool Search() = 0;
  virtual bool SearchNext() = 0;
  virtual bool Next(int n) = 0;
  virtual bool Prev(int n) = 0;
  virtual bool Lock(LockType type, long recno) = 0;
  // Not available in the base: a warning line and 0.
  virtual bool SoftLock(LockType type, long recno, int);
  virtual bool MultLock(const char* list, tString& answer);
  virtual bool SoftFlush(long recno, short, tString&, tString&);
  virtual bool SoftFree(long recno, tString&);
  virtual bool SoftList(tString& answer);
  virtual bool Unlock() = 0;
  virtual bool Go(long recno) = 0;
  virtual bool Bof() = 0;
  virtual bool Deleted() = 0;
  virtual bool SetDeletedOnOff(unsigned char on) = 0;
  // Stores a non-null alias ("" clears it); answers the alias.
  virtual tString FileAlias(const char* newAlias);
  virtual bool Recall() = 0;
  virtual long double LUpdate() = 0;
  virtual long long Header() = 0;
  virtual void Clear(int) = 0;
  virtual bool Reindex() = 0;
  virtual bool CreateIndex(const char* bag, const char* name, const char* key, unsigned char, unsigned char,
                           const char* condition, unsigned char, tString& error, unsigned char, unsigned char) = 0;
  virtual bool Pack() = 0;
  virtual bool Flush() = 0;
  virtual bool IsQuery() = 0;
  virtual bool DelIdxs() = 0;
  virtual bool DelIndex(const char* name) = 0;
  virtual bool RUnlock(long recno) = 0;
  virtual bool Seek(const char* key, unsigned char soft, unsigned char last, unsigned char lock, short* lockState) = 0;
  virtual bool Seek(double key, unsigned char soft, unsigned char last, unsigned char lock, short* lockState) = 0;
  virtual bool Seek(long double key, unsigned char soft, unsigned char last, unsigned char lock,
                    short* lockState) = 0;

  dFile* FileDef() { return definition; }
  // Moves the use from the old definition to the new one; answers the old.
  dFile* SetFileDef(dFile* newDefinition);
  dFile* ClearFileDef() { return SetFileDef(nullptr); }
  void FreeIdxs();
  aIdx* FindIdx(dIndex* definition);
  aIdx* FindIdx(const char* bag, const char* name);
  // The first field of exactly that name; Fld asserts "Field was not found
  // <name>" instead of answering null.
  aFld* FindFld(const char* name);
  aFld* Fld(const char* name);
  // The first index without a definition or over the primary key.
  aIdx* PrimaryKey();
  // Empties every field; the last field's answer (0 without fields).
  bool toNull();

  tString alias;
  int order = -1;
  int indexCount = 0;
  unsigned char keyOnly = 0;
  unsigned char indexesStale = 1;
  unsigned char descending = 0;
  dFile* definition = nullptr;
  dCatalog* catalog = nullptr;
  tString fileName;
  aFld** fields = nullptr;  // null-terminated, owned
  aIdx** indexes = nullptr;  // null-terminated, owned
  aIdx* currentIndex = nullptr;
  int internalFields = 0;
  int internalOrders = 0;

 protected:
  void SplitIfStale() {
    if (indexesStale) SplitIdxs();
  }
  // The position SetOrderTo(bag, name) selects; -1 when none.
  int MatchIdx(const char* bag, const char* name);
  void MakeCurrent(int position);
  void NoOrder() {
    order = -1;
    currentIndex = nullptr;
  }
};

class aImplFile : public aFile, public ::aImplFile {
 public:
  aImplFile(dFile* definition_, ImplFileDriver* driver_) : aFile(definition_), driver(driver_) {}

  // What work areas see of the table.
  ::dFile* Definition() override;
  tString FileName() override { return aFile::FileName(); }
  // Takes only a data dictionary's catalog.
  void SetCatalog(::dCatalog* newCatalog) override;

  // Stores both; driver tables store the same when they override it.
  bool Open(OpenType mode, unsigned char readOnly) override;
  virtual OpenType OpenMode() { return openMode; }
  virtual unsigned char ReadOnly() { return readOnly; }
  virtual void Invalidate() = 0;
  // One description per field of the definition: name, "C", "N", "D" (size
  // 8), "M", "L" or "U", size and decimals.
  virtual bool GetDbfArr(tDbfFldDefArray& array);
  virtual bool SetFileFilter(const char* expression) = 0;

  tString& ErrorStatus() { return errorStatus; }
  // "<file name>: <message>" (no file name part when it is empty); a null
  // or empty message empties it.
  void SetErrorStatus(const char* message);
  // After a key search: the current record's key (the current order's key
  // expression evaluated by the driver's environment) against the sought
  // one; on a mismatch without `soft` the table goes to end of table.
  bool ReCheck(const char* key, unsigned char soft);
  bool ReCheck(double key, unsigned char soft);
  bool ReCheck(long double key, unsigned char soft);

  ImplFileDriver* driver;  // not owned
  tString errorStatus;
  unsigned char readOnly = 0;
  OpenType openMode{};
  ::tFile* owner = nullptr;  // the work-area table over this one
  unsigned char flag = 0;

 private:
  bool Missed(bool matched, unsigned char soft);
};

}  // namespace Halvor::DB
