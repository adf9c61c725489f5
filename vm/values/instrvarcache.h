// The shared values that the constants and identifiers of loaded programs
// borrow instead of owning copies: one value per text and one per whole
// number from 0 to 255. A cache belongs to one environment and is locked for
// the threads that load programs into it; the values live as long as the
// cache. The texts of the shared text values are constant, so that no holder
// can change them.
#pragma once

#include "lib_base/list.h"
#include "lib_base/locks.h"

class tInstrVar;

class tInstrVarCache {
 public:
  tInstrVarCache() = default;
  ~tInstrVarCache();
  tInstrVarCache(const tInstrVarCache&) = delete;
  tInstrVarCache& operator=(const tInstrVarCache&) = delete;

  // The shared character value holding the text, made on first request.
  tInstrVar* GetInstrvarIdentifierCache(const char* text);
  // The shared numeric value of a number from 0 to 255, made on first
  // request; null for any other number (it needs a value of its own).
  tInstrVar* GetInstrvarNumberCache(int number);

 private:
  struct tShared;
  tCriticalSection lock;
  tArray<tInstrVar> numbers;
  // In byte order of their texts; owned, deleted by the destructor (an
  // owning array would delete them where their type is not known).
  tArray<tShared> identifiers;
};
