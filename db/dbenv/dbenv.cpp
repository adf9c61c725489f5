// The applications' database environments.
#include "db/dbenv/dbenv.h"

namespace Halvor::DB {

namespace {

::tDBEnv* MakeDBEnv(tPublicEnv* app) { return new tDBEnv(app); }

}  // namespace

tDBEnv::tDBEnv(tPublicEnv* app) : ::tDBEnv(app, nullptr), dCatalogVEK(app) { ::tDBEnv::drivers = Registry(); }

void RegisterDBEnvFactory() { glbDBEnvFactory = MakeDBEnv; }

}  // namespace Halvor::DB
