#include "lib_base/memacct.h"

#include <malloc.h>

// The memory log of a server build is never opened in this system, so no
// change is ever written to it and it has no writer here.
namespace {

tMemAccount tcb;
bool bMemUsedActive = false;
bool inMain = false;  // main-phase marker; nothing sets it in this system

bool Running() { return inMain && tcb.active && tcb.runtime; }

}  // namespace

bool vekGetMemUsedActived() { return bMemUsedActive; }

void vekSetMemUsedActived(bool on) {
  bMemUsedActive = on;
  vekSetMemUsedActivedRuntime(on);
}

void vekSetMemUsedActivedRuntime(bool on) { tcb.runtime = on && tcb.active && inMain; }

long vekgetusedmem() { return (bMemUsedActive && inMain) ? static_cast<long>(tcb.used) : 0; }

long vekgetusedmemleak() { return (bMemUsedActive && inMain) ? static_cast<long>(tcb.balance) : 0; }

void veksetusedmemleak(long n) {
  if (inMain) tcb.balance = n;
}

void VEKAddMemPtrGen(void* p) {
  if (Running() && p) tcb.balance += static_cast<int64_t>(malloc_usable_size(p));
}

void VEKFreeMemPtrGen(void* p) {
  if (Running() && p) tcb.balance -= static_cast<int64_t>(malloc_usable_size(p));
}

void VEKFreeMemSize(long n) {
  if (!Running()) return;
  tcb.used -= n;
  tcb.balance -= n;
  // No owner thread is ever attached to the process block in this system.
}

namespace tmi::thread {

long getMemoryForThread(void* block) {
  auto* account = static_cast<tMemAccount*>(block);
  if (!inMain || !account || !account->active || !account->runtime) return 0;
  return static_cast<long>(account->used);
}

}  // namespace tmi::thread
