// The web-request environment of an application.
#include "vm/httpenv.h"

#include "vm/publicenv.h"

tHttpEnv::tHttpEnv() {
  for (tLocalEnv& frame : frames) frame.kind = 4;
}

void tHttpEnv::SetPBEnv(tPublicEnv* app) {
  for (tLocalEnv& frame : frames) frame.app = app;
}

tHttpEnv* tPublicEnv::getPublicHttpEnv() {
  if (!httpEnv) httpEnv = new tHttpEnv;
  return httpEnv;
}
