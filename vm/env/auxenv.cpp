#include "vm/env/publicenv.h"
#include "vm/env/rpomanager.h"

tPublicEnv* tPublicEnv::AuxPbEnv(const char*) {
  if (!auxiliaryEnv) {
    auxiliaryEnv = new tPublicEnv(2, runningLanguage);
    auxiliaryEnv->serverName = serverName;
    auxiliaryEnv->auxiliary = 1;
  }
  return auxiliaryEnv;
}

void tPublicEnv::RemAuxPbEnv() {
  tPublicEnv* aux = auxiliaryEnv;
  if (!aux) return;
  // Lookups go through the owner's pointer: it goes first.
  auxiliaryEnv = nullptr;
  // The map outlives the set that points at it until the set is gone.
  ::tAppMap* map = aux->auxMapSlot;
  aux->auxMapSlot = nullptr;
  delete aux;
  delete map;
}
