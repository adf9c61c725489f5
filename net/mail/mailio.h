// Small helpers the mail codecs and the message share: whole writes and the
// temporary files that records own.
#pragma once

#include "lib_base/stringz.h"

class tDatasourceAbs;

namespace mailio {

// Whether target took all n bytes.
bool WriteAll(tDatasourceAbs* target, const void* bytes, unsigned n);
inline bool WriteAll(tDatasourceAbs* target, const tString& text) {
  return WriteAll(target, text.Str(), static_cast<unsigned>(text.Len()));
}
// A new empty file named by the disk manager's unique-name rule with the
// prefix, in the temporary folder; empty when none could be made. The folder
// argument is handed to the disk manager, which chooses the folder itself.
tString NewTempFile(const char* folder, const char* prefix);
// Deletes a file the caller owns (nothing for an empty path).
void DeleteOwnedFile(const tString& path);
// The part of a name after its last backslash (the whole name without one).
const char* AfterBackslash(const char* name);

}  // namespace mailio
