// The MEMORY driver (kind 11): tables that live in memory for the lifetime
// of the table object. It has no file extension and no environment.
#pragma once

#include "db/dict/driver.h"

namespace Halvor::DB {

class tMemDriver : public ImplFileDriver {
 public:
  tMemDriver(eRDDName kind, const char* extension, tPublicEnvAbs* env) : ImplFileDriver(kind, extension, env) {}

  // Sets *out to 0 (when given) and answers a new tMemFile.
  aImplFile* CreateImplFile(dFile* definition, const char* name, unsigned char* out, unsigned char flag) override;
  ::tFile* CreateTFile(aImplFile* table, unsigned char flag) override;
  // The path as it is, upper-cased when asked.
  bool AdjustPath(const char* path, tString& out, unsigned char upper) override;
  // Transactions only count their depth.
  bool BegTransaction() override;
  bool EndTransaction() override;
  bool AbortTransaction() override;
  bool InTransaction() override { return transactionDepth > 0; }
  bool Init(tString&) override { return true; }
  bool Done() override { return true; }
  bool SetDeletedOnOff(unsigned char) override { return true; }
  bool CreateFrom(aImplFile*, const char*) override { return false; }
};

}  // namespace Halvor::DB
