// The MEMORY driver's table: the records live in memory for the lifetime of
// the table object, each a list of texts, one per field, in insertion
// order; record numbers are positions counted from 0. Each field is a
// tMemFld with a buffer of its own, so work-area tables read and write the
// values as with any driver. Navigation is sequential and Find is a linear
// search on the first field; there are no indexes of its own, no locks and
// no persistence. One environment's thread uses it; it takes no lock.
#pragma once

#include <vector>

#include "db/dict/afile.h"

namespace Halvor::DB {

class tMemFile : public aImplFile {
 public:
  // With a definition, builds the fields. The name is not used: the
  // registry sets the file name.
  tMemFile(dFile* definition, ImplFileDriver* driver, const char* name);
  ~tMemFile() override;

  // Without a definition, binds the one the catalog has under the file
  // name (0 when there is none).
  bool Open(OpenType mode, unsigned char readOnly) override;
  bool Eof() override { return current < 0; }
  bool Found() override { return current >= 0; }
  long NumberOfRecords() override { return static_cast<long>(records.size()); }
  long RecordNumber() override { return current; }
  // A new record made of the field values becomes current.
  bool Insert() override;
  bool Update() override;
  // Removes the current record; the next one becomes current.
  bool Delete(long recno, unsigned char) override;
  bool First() override;
  bool Last() override;
  bool Go(long recno) override;
  // At end of table nothing moves; Prev on the first record reaches it.
  // Both answer 1.
  bool Next(int n) override;
  bool Prev(int n) override;
  // The first record whose first field shows the text the first field
  // shows now; any type.
  bool Find(FindType type) override;

  // Fixed answers: 1 and nothing done.
  bool Search() override { return true; }
  bool SearchNext() override { return true; }
  bool Flush() override { return true; }
  bool Exist() override { return true; }
  bool Create() override { return true; }
  bool Close() override { return true; }
  bool Zap() override { return true; }
  bool Lock(LockType, long) override { return true; }
  bool Unlock() override { return true; }
  bool Pack() override { return true; }
  bool RUnlock(long) override { return true; }
  void Erase() override {}
  void Invalidate() override {}
  // Fixed answers: 0.
  bool OpenIdxs(dFile*) override { return false; }
  bool OrdListAdd(const char*, const char*, unsigned char, unsigned char) override { return false; }
  bool IsQuery() override { return false; }
  bool DelIndex(const char*) override { return false; }
  bool Seek(const char*, unsigned char, unsigned char, unsigned char, short*) override { return false; }
  bool Seek(double, unsigned char, unsigned char, unsigned char, short*) override { return false; }
  bool Seek(long double, unsigned char, unsigned char, unsigned char, short*) override { return false; }
  bool SetDeletedOnOff(unsigned char) override { return false; }
  long double LUpdate() override { return 0; }
  // "DelIdxs() not implemented for MEMORY" in the error status; 0.
  bool DelIdxs() override;
  // Not supported: each asserts "implement".
  void Clear(int) override;
  bool CreateIndex(const char*, const char*, const char*, unsigned char, unsigned char, const char*, unsigned char,
                   tString&, unsigned char, unsigned char) override;
  bool Reindex() override;
  long long Header() override;
  bool SetFileFilter(const char*) override;
  bool Recall() override;
  bool Bof() override;
  bool Deleted() override;

 private:
  void BuildFields();
  // The current record from the fields (nothing without one).
  void Store();
  // The fields from the current record, or emptied at end of table;
  // answers whether a record is current.
  bool Load();
  bool MoveTo(long position);

  std::vector<std::vector<tString>> records;
  long current = -1;  // -1: end of table
};

}  // namespace Halvor::DB
