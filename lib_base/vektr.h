// Translation lookup of the engine's user-visible texts.
#pragma once

#include "lib_base/stringz.h"

// The translation of an engine text in the local 8-bit encoding; the text
// itself when no translation is installed.
tString vekTr(const char* text);
