// The ROOTPATH folder of an environment and the paths programs give below it.
#pragma once

#include "lib_base/stringz.h"

namespace Halvor::RPO {

// ROOTPATH of the environment's section in the server INI file, ending in
// "/" (just "/" when the key is missing or empty).
tString RootPath(const char* envName);

// Whether a path a program gives relative to ROOTPATH stays below it: not
// absolute, and no ".." climbing above its start. Null and "" stay.
bool StaysInsideRoot(const char* relative);

}  // namespace Halvor::RPO
