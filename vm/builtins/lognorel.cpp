// The log family: GTMessage(number, number, text) takes its arguments
// through the signature check and does nothing else.
#include "vm/server/builtinreg.h"

namespace {

// Offsets from the family's base: a member's place in the table.
const tBuiltinMember kLogFamily[] = {
    {"GTMessage", "NRNRCR", InertBody},
};

}  // namespace

void glbAddLogFunctions(int base) { glbAddFamily(kLogFamily, base); }
