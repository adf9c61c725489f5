// The message-queue family: the names of an integration this server does
// not offer, so that programs calling them compile. Every member, once its
// arguments pass the signature check, ends the call with an assertion.
#include "lib_base/assertexp.h"
#include "lib_base/vektr.h"
#include "vm/server/builtinreg.h"

namespace {

void NotAvailable(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar*) {
  DoAssert("mqfuncs", __LINE__,
           vekTr("Error: The MQSeries Integration is not available to the Unix plataform at this moment").Str(), 0);
}

// Offsets from the family's base: a member's place in the table.
const tBuiltinMember kMQFamily[] = {
    {"mqconnect", "CRCRCRNRNRNR", NotAvailable},
    {"mqdisconnect", "NRNRNR", NotAvailable},
    {"mqopen", "NRCRNRNRNRNRCO", NotAvailable},
    {"mqclose", "NRNRNRNRNR", NotAvailable},
    {"mqget", "NRNRNRNRNRCRNRCO", NotAvailable},
    {"mqput", "NRNRNRNRNRCRCO", NotAvailable},
};

}  // namespace

void glbAddMQFunctions(int base) { glbAddFamily(kMQFamily, base); }
