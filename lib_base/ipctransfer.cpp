#include "lib_base/ipctransfer.h"

int tIPCTransfer::RefCount() {
  tCSLocker hold(*this);
  return refCount;
}

tIPCContainer::~tIPCContainer() { operator=(nullptr); }

tIPCContainer& tIPCContainer::operator=(tIPCTransfer* next) {
  // The new reference is taken before the old one is given back: the other
  // order would free a payload reassigned to the holder of its last reference.
  if (next) {
    tCSLocker hold(*next);
    ++next->refCount;
  }
  tIPCTransfer* old = payload;
  payload = next;
  if (old) {
    old->Enter();
    const int left = --old->refCount;
    old->Exit();
    if (left == 0) delete old;
  }
  return *this;
}
