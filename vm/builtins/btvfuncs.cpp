// The Btrieve family: names that programs written for that database call;
// here they do nothing. BTVDropFileIdxs answers false, the others nil.
#include "vm/server/builtinreg.h"
#include "vm/values/instrvar.h"

namespace {

void False(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar* result) { *result = static_cast<unsigned char>(0); }

// Offsets from the family's base: a member's place in the table.
const tBuiltinMember kBtvFamily[] = {
    {"BTVCanOpen", "CRCO", InertBody},
    {"BTVTables", "", InertBody},
    {"BTVCreateDDFs", "ARCR", InertBody},
    {"BTVDropIdxs", "", InertBody},
    {"BTVDropFileIdxs", "CR", False},
};

}  // namespace

void glbAddBtvFunctions(int base) { glbAddFamily(kBtvFamily, base); }
