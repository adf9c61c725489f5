// The private frame of a user-function call, and the frame in which a
// program's main body runs (kind 2).
#pragma once

#include "vm/localenv.h"

class tPrivateEnv : public tLocalEnv {
 public:
  VM_CLASS_ALLOC("privateenv")
  tPrivateEnv(tLocalEnv* owner, tPublicEnv* app, tDBEnv* db) : tLocalEnv(owner, app, db, 2) {}
};
