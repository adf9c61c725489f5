// Stand-in until the file services merge: which side of the session a name
// lies on, and the name as the server uses it.
#include "lib_base/pathname.h"
#include "vm/publicenv.h"

int tPublicEnv::ExpandPath(const char* path, tString& out, int side, bool lower) {
  out = path ? path : "";
  if (lower) out.Lower();
  if (side != 0) return side;
  adjFileName(out, 0);
  return IsFullPath(out.Str()) ? 2 : 1;
}
