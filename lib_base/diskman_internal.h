// What the units of the local file system share and nothing else needs:
// path parts, the handle list and the search record.
#pragma once

#include <dirent.h>

#include "lib_base/diskman.h"
#include "lib_base/list.h"
#include "lib_base/stringz.h"

namespace diskman {

struct PathParts {
  tString drive;  // "x:" or empty
  tString dir;    // up to and with the last "/", or empty
  tString name;   // the file part up to its last "." (all of it when it has no dot or starts with its only one)
  tString ext;    // from the last "." of the file part, or empty
  tString file;   // everything behind the directory
};
PathParts SplitPathParts(const char* path, bool adjust, bool adjustFlag);

// True when path is base or lies below it (a "/" follows the base unless the
// base ends with one); letters compare with bit 0x20 cleared.
bool IsUnder(const char* path, const char* base);
// Resolves "." and ".." components in place; false (path untouched) when a
// ".." would climb above the path's start. A path without such components is
// left exactly as it was.
bool ResolveDots(tString& path);

}  // namespace diskman

// One open file: its handle number (slot index + 1), the descriptor, and the
// name exactly as the caller gave it to FileOpen.
struct tDMHandle {
  int number;
  int fd;
  tString name;
};

// The slots of one file system's handles; a closed handle leaves an empty
// slot that the next open reuses. The list never shrinks.
class tHandleList : public tAutoArray<tDMHandle> {};

struct tvekDataFind {
  DIR* dir = nullptr;
  tString pattern;  // name and extension of the mask
  tString prefix;   // drive and directory of the mask
};
