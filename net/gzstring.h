// One gzip member of a text, as the replay trace and file transfers store it.
#pragma once

#include "lib_base/stringz.h"

// Gzips the text (its whole length) into `out` at zlib's default level as
// one RFC 1952 member; `size` gets the member's length. False for an empty
// text or a zlib failure.
bool GzCompString(const tString& in, tString& out, unsigned& size);
