// stand-in until the thin-client services merge (they define GetTempDir).
#include "lib_base/diskman.h"
#include "vm/appbase.h"

tString tAppAbs::GetTempDir(bool remote) {
  tString out;
  if (remote) return out;  // the client's folder needs the client services
  tDiskManLocal local("", "");
  local.getTempPath(out);
  return out;
}
