// Printing of values as constant literals of the target languages.
#pragma once

#include "vm/values/instrvar.h"

// Appends the literal form of the value's current content in the language
// and answers 1, or answers 0 when its type has no literal form there. It
// evaluates nothing.
int transConst(tInstrVar* value, eLanguage language, tString& out);
