// The private frame of a user-function call, and the frame in which a
// program's main body runs (kind 2).
#pragma once

#include "vm/env/localenv.h"

class tPrivateEnv : public tLocalEnv {
 public:
  VM_CLASS_ALLOC("privateenv")
  tPrivateEnv(tLocalEnv* owner, tPublicEnv* app, tDBEnv* db) : tLocalEnv(owner, app, db, 2) {}
  // The private order: the first static frame up the chain, this frame,
  // the private frames above, the application frame (the packed key is not
  // used).
  tNamedVar* vars(int bucket, const char* name, unsigned char searchDb, name_as_number* key) override;
};
