// The engine's use of the file system: open, read, size and close a file,
// test that a file exists, read the process's working directory, split a
// path. Placeholder: the base library's file service (tDiskManLocal and
// SplitPath) replaces this unit once it is in.
#pragma once

#include "lib_base/stringz.h"

namespace precomp {

class tPreFiles {
 public:
  // A handle for reading, or -1.
  int FileOpen(const char* name);
  int FileRead(int handle, void* buffer, unsigned count);
  // origin 0: from the start.
  int FileSeek(int handle, int offset, int origin);
  int FileSize(int handle);
  bool FileClose(int handle);
  bool FileExists(const char* name);
  bool GetDir(tString& out);
  // The canonical form of a path (links and dots resolved); the path itself
  // when it cannot be resolved.
  tString RealPath(const char* path);
};

// Drive ("x:"), directory with its trailing "/", base name and extension
// (from the last dot) of a path; backslashes count as slashes.
void PreSplitPath(const char* path, tString& drive, tString& dir, tString& name, tString& ext);

}  // namespace precomp
