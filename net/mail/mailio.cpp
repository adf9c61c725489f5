#include "net/mail/mailio.h"

#include <cstring>

#include "lib_base/datasource.h"
#include "lib_base/diskman.h"

namespace mailio {

bool WriteAll(tDatasourceAbs* target, const void* bytes, unsigned n) {
  if (n == 0) return true;
  return target->Write(bytes, n, -1) == n;
}

tString NewTempFile(const char* folder, const char* prefix) {
  tDiskManLocal disk("", "");
  tString dir(folder ? folder : "");
  if (dir.Len() == 0 && disk.getTempPath(dir) == 0) return tString();
  tString path;
  if (!disk.getTempFileName(dir.Str(), prefix, true, path)) return tString();
  return path;
}

void DeleteOwnedFile(const tString& path) {
  if (path.Len() == 0) return;
  tDiskManLocal disk("", "");
  disk.FileDelete(path.Str(), false);
}

const char* AfterBackslash(const char* name) {
  if (!name) return "";
  const char* last = strrchr(name, '\\');
  return last ? last + 1 : name;
}

}  // namespace mailio
