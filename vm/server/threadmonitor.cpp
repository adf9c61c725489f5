#include "vm/server/threadmonitor.h"

#include "lib_base/memstream.h"
#include "lib_base/threads.h"

namespace {

bool Live(tThread* t) { return t->Running() && !t->Terminated(); }

bool UserRecord(tThread* t, void* data, int& count, bool flag) {
  if (!Live(t) || !t->isMonitorEnabled()) return false;
  if (t->getMonitorInfo(static_cast<TMemoryStream*>(data), flag)) count = 1;
  return true;
}

bool ProcessRecord(tThread* t, void* data, int& count, bool) {
  if (!Live(t) || t->isMonitorEnabled()) return false;
  auto* out = static_cast<TMemoryStream*>(data);
  out->WriteVEKUint(t->ThreadID(), -1);
  out->WriteVEKString(ThreadTypeStr(t->Type()), -1);
  out->WriteVEKString(t->UserName(), -1);
  out->WriteVEKString(t->ComputerName(), -1);
  out->WriteVEKString(t->clName(), -1);
  const char* comment = t->ThreadComments();
  out->WriteVEKString(comment ? comment : "", -1);
  out->WriteVEKInt64(static_cast<long long>(t->MemoryUsed()), -1);
  count = 1;
  return true;
}

}  // namespace

int _GetUsers(bool, TMemoryStream* out, bool flag) {
  if (!glbThreadList || glbThreadList->Clearing() || !out) return 0;
  return glbThreadList->ForAll(UserRecord, out, flag);
}

int _GetProcesses(TMemoryStream* out) {
  if (!glbThreadList || glbThreadList->Clearing() || !out) return 0;
  return glbThreadList->ForAll(ProcessRecord, out, false);
}
