// The database environment of an application environment: a frame of its
// own (the machine's surface) and the application's data dictionary, whose
// driver registry makes a driver the first time its kind is asked for.
// Every application, the compile and lint environments included, owns one
// through the factory the hosts register.
#pragma once

#include "db/dict/vekcatalog.h"
#include "vm/env/dbenvabs.h"

class tPublicEnv;

namespace Halvor::DB {

class tDBEnv : public ::tDBEnv, public dCatalogVEK {
 public:
  explicit tDBEnv(tPublicEnv* app);
  // Work areas list their definitions in the dictionary.
  ::dCatalog& Catalog() override { return *this; }
};

// Makes every application made from now on own a tDBEnv. Hosts that run
// applications call it (once is enough; again changes nothing).
void RegisterDBEnvFactory();

}  // namespace Halvor::DB
