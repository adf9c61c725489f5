// Table drivers and the driver registry. A driver knows how one storage
// keeps tables: it makes driver tables for definitions and the work-area
// table over one, builds definitions from structure arrays and runs
// transactions. A registry owns the drivers it was given, with a default
// kind and a current driver. One environment and its thread use them; the
// registry takes no lock.
#pragma once

#include "db/dict/afile.h"
#include "db/dict/dbffld.h"
#include "lib_base/list.h"
#include "lib_base/locks.h"
#include "lib_base/stringz.h"
#include "vm/env/dbenvabs.h"
#include "vm/env/publicenvabs.h"

class tInstrVar;

namespace Halvor::DB {

class aImplFile;
class dFile;
class dVar;

enum eRDDName : int {
  eRddNone = 0,
  eRddDbfCdx = 1,
  eRddDbfCdxTts = 2,
  eRddDbfCdxAx = 3,
  eRddBtv = 4,
  eRddBtrieve = 5,
  eRddCtreeCdx = 6,
  eRddPirsk = 7,
  eRddCodeB = 8,
  eRddCodeBTts = 9,
  eRddDbfCdxAds = 10,
  eRddMemory = 11,
  eRddCtreeDiskSxs = 12,
  eRddCtreeDiskData = 13,
  eRddSqlite = 14,
  eRddCtreeTemp = 15,
  eRddSqliteClient = 16
};
// A driver's category: 3 ADS, 5 c-tree, 6 SQLite, 7 SQLite client; 0 none.
enum _RDDType : int {};

// The driver name and the enumerator name of a kind; "UNKNOW" outside 0 to
// 16.
const char* DriverName(int kind);
const char* EnumeratorName(int kind);

class ImplFileDriver {
 public:
  // A kind 1 to 16 also sets the index extension as MyeRddName does.
  ImplFileDriver(eRDDName kind_, const char* extension, tPublicEnvAbs* env_);
  // Warns "Warning - aFileList - <count> <driver name>" through the console
  // hook when work-area tables over its tables are still open (they stay).
  virtual ~ImplFileDriver();
  ImplFileDriver(const ImplFileDriver&) = delete;
  ImplFileDriver& operator=(const ImplFileDriver&) = delete;

  // The environment's path expansion of a server-side path.
  virtual bool AdjustPath(const char* path, tString& out, unsigned char lower);
  // A definition named `name` from a structure array; null with the reason
  // in `error`.
  virtual dFile* GetDFile(const char* name, tDbfFldDefArray& fields, tString& error);
  virtual dVar* GetDVar(tDbfFldDef& field, tString& error);
  virtual dVar* GetDVar(const char* name, char type, int size, int decimals, tString& error);
  virtual void adjFileName(tString&, tString&) {}
  virtual tPublicEnvAbs* PublicEnv() { return env; }
  // Only a driver without an environment takes one; always 1.
  virtual bool SetPublicEnv(tPublicEnvAbs* newEnv);
  virtual bool CreateFrom(aImplFile* source, const char* name) = 0;
  // 0 with the reason in `error` when the driver cannot work.
  virtual bool Init(tString& error) = 0;
  virtual bool Done() = 0;
  // 0 reads the category; any other value sets it.
  virtual _RDDType RDDType(_RDDType type);
  virtual tString Msg() { return message; }
  virtual tString Msg(tString text);
  // A new driver table for the definition, owned by the caller; the driver
  // may report through `out` (which may be null).
  virtual aImplFile* CreateImplFile(dFile* definition, const char* name, unsigned char* out, unsigned char flag) = 0;
  virtual bool BegTransaction() = 0;
  virtual bool EndTransaction() = 0;
  virtual bool AbortTransaction() = 0;
  virtual bool InTransaction() = 0;
  virtual bool FileInTransaction(::tFile*) { return InTransaction(); }
  // A new work-area table over `table`.
  virtual ::tFile* CreateTFile(aImplFile* table, unsigned char flag) = 0;
  virtual bool SetDeletedOnOff(unsigned char on) = 0;
  virtual bool FlushDriver() { return true; }
  virtual const char* GetCTreeRootPath() { return ""; }
  virtual void SetNeedFlush(unsigned char) {}
  virtual void nextTableName(tString& out) { out = tString(); }
  virtual bool exedOdaviToArr(const char* sql, char, tInstrVar* result, tString& error, unsigned char) { return false; }
  virtual bool exedOdavi(const char*, const char*, const char*, char, void*, void*, unsigned char, int*, tString*,
                         int*, tInstrVar*, tInstrVar*, unsigned char) {
    return false;
  }
  virtual bool tableExists(const char* table, const char*) { return false; }
  virtual void genTmpIdx() {}

  // Sets a kind other than 0 and the current one, with its index extension;
  // answers the kind (0 only reads it).
  eRDDName MyeRddName(eRDDName newKind);
  tString FileType() { return fileType; }
  tString& FileExtension() { return fileExtension; }
  tString& IndexExt() { return indexExtension; }
  // The environment's translation of a field-list expression; a failure
  // writes a trace block and answers 0.
  bool GetFldList(const char* list, tString& out);

  _RDDType category{};
  eRDDName kind = eRddNone;
  tString fileExtension;
  tString fileType;
  tString message;
  tString indexExtension;
  int transactionDepth = 0;
  tArray<::tFile> openTables;  // the work-area tables over this driver's tables
  tPublicEnvAbs* env;
  tCriticalSection lock;  // for drivers that share engine state
  unsigned char state = 0;
};

// The registry of an environment's drivers, which it owns.
class tFileDrivers : public ::tFileDrivers {
 public:
  tFileDrivers() = default;
  // Ends (Done) every driver in order, then deletes them.
  ~tFileDrivers() override;
  tFileDrivers(const tFileDrivers&) = delete;
  tFileDrivers& operator=(const tFileDrivers&) = delete;

  // The first registered driver of that kind; null when none.
  virtual ImplFileDriver* GetDriver(tString& error, eRDDName kind, tPublicEnvAbs* env);

  // Registers the driver; one without a file type becomes current.
  tFileDrivers& operator+(ImplFileDriver* driver);
  // Answers the default kind; a kind other than 0 becomes the default.
  eRDDName DefaultRDDName(eRDDName newDefault);
  ImplFileDriver* CurrentRDD(tString& error, ImplFileDriver* driver);
  // The current driver when `wanted` is 0 or its kind; otherwise GetDriver's
  // answer becomes current (null changes nothing).
  ImplFileDriver* CurrentRDD(tString& error, eRDDName wanted, tPublicEnvAbs* env);
  // The first driver of the default kind, the current one unchanged; else
  // CurrentRDD of the default kind.
  ImplFileDriver* DefaultRDD(tString& error, tPublicEnvAbs* env);
  ImplFileDriver* Current() { return current; }
  int Count() const { return drivers.Count(); }
  ImplFileDriver* Driver(int i) const { return drivers[i]; }
  // The kind named (blanks trimmed, letter case ignored); 0 for none.
  eRDDName GetEnumType(const char* name);

  // The current driver's table for the definition (a dictionary definition
  // or none), its file name the trimmed `name`; null without a current
  // driver or when it makes none.
  aImplFile* CreateImplFile(::dFile* definition, const char* name, unsigned char* out, unsigned char flag) override;
  // The current driver's work-area table over a driver table.
  ::tFile* CreateTFile(::aImplFile* table, unsigned char flag) override;
  // The current driver's category; 0 without one.
  int RDDType(int which) override;

  eRDDName previousDefault = eRddNone;
  eRDDName defaultKind = eRddDbfCdx;
  tString nameBuffer;

 protected:
  tArray<ImplFileDriver> drivers;  // owned, in registration order
  ImplFileDriver* current = nullptr;
};

}  // namespace Halvor::DB
