#include "compiler/repository/rootpath.h"

#include <cstring>

#include "lib_base/tinifile.h"
#include "vm/server/serverlog.h"

namespace Halvor::RPO {

tString RootPath(const char* envName) {
  tIniFile ini(IniName(), envName);
  tString root;
  ini.ReadString(envName, "ROOTPATH", "", root);
  if (root.Len() == 0 || root.Str()[root.Len() - 1] != '/') root += "/";
  return root;
}

bool StaysInsideRoot(const char* relative) {
  if (!relative || !*relative) return true;
  if (relative[0] == '/' || relative[0] == '\\') return false;
  int depth = 0;
  for (const char* part = relative; *part;) {
    const size_t n = strcspn(part, "/\\");
    if (n == 2 && part[0] == '.' && part[1] == '.') {
      if (--depth < 0) return false;
    } else if (n > 0 && !(n == 1 && part[0] == '.')) {
      ++depth;
    }
    part += n;
    if (*part) ++part;
  }
  return true;
}

}  // namespace Halvor::RPO
