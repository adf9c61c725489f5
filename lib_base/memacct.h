// Memory accounting: a running count of the memory that tracked allocations
// hold, per process and per thread. Accounting runs only in the server's
// main phase, which this system never enters, so the counters stay 0 and
// every query answers 0; the switches still exist and behave as documented.
#pragma once

#include <cstdint>

class tThread;

// The accounting block of the process (and, with the same layout, of a thread).
struct tMemAccount {
  bool active = true;     // the block takes part in accounting
  bool runtime = false;   // runtime switch
  int64_t used = 0;       // used memory
  int64_t balance = 0;    // allocation balance
  bool logOn = false;     // write each change to the memory log
  unsigned logThread = 0;
  tThread* owner = nullptr;
};

bool vekGetMemUsedActived();
void vekSetMemUsedActived(bool on);
void vekSetMemUsedActivedRuntime(bool on);
long vekgetusedmem();
long vekgetusedmemleak();
void veksetusedmemleak(long n);
// The memory in use as the profiler reads it around a call: 0 while
// accounting is off.
inline long vekUsedMemoryForProfile() { return vekGetMemUsedActived() ? vekgetusedmemleak() : 0; }
// balance += the allocation size of p; called right before p is released.
void VEKAddMemPtrGen(void* p);
// balance -= the allocation size of p; called right after p is allocated.
void VEKFreeMemPtrGen(void* p);
void VEKFreeMemSize(long n);

namespace tmi::thread {
// Used memory of a per-thread accounting block (tMemAccount); 0 for null,
// inactive or runtime-off blocks.
long getMemoryForThread(void* block);
}  // namespace tmi::thread
