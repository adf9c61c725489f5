// The MEMORY driver.
#include "db/memory/memdriver.h"

#include "db/dbenv/norelfile.h"
#include "db/memory/tmemfile.h"

namespace Halvor::DB {

aImplFile* tMemDriver::CreateImplFile(dFile* definition, const char* name, unsigned char* out, unsigned char) {
  if (out) *out = 0;
  return new tMemFile(definition, this, name);
}

::tFile* tMemDriver::CreateTFile(aImplFile* table, unsigned char flag) { return new tNorelFile(table, flag); }

bool tMemDriver::AdjustPath(const char* path, tString& out, unsigned char upper) {
  out = path ? path : "";
  if (upper) out.Upper();
  return true;
}

bool tMemDriver::BegTransaction() {
  ++transactionDepth;
  return true;
}

bool tMemDriver::EndTransaction() {
  --transactionDepth;
  return true;
}

bool tMemDriver::AbortTransaction() {
  --transactionDepth;
  return true;
}

}  // namespace Halvor::DB
