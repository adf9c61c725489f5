#include "lib_base/list.h"

#include <cstring>
#include <memory>

#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

namespace veklist {

void WarnDoubleDelete() {
  vekLog(vlWarn, "\n[WARN ][SERVER] %s\n", vekTr("Double delete on tAutoArray - Ignored").Str());
}

void AllocFailure(unsigned long bytes) { DoAssertAllocFailure(kFile, __LINE__, bytes); }

void NullElement() { DoAssert(kFile, __LINE__, vekTr("Array element cannot be NULL").Str(), 0); }

}  // namespace veklist

tTokList::tTokList(const char* text, const char* delimiters) {
  if (!text || !delimiters) return;
  const size_t n = strlen(text) + 1;
  std::unique_ptr<char[]> copy(new char[n]);
  memcpy(copy.get(), text, n);
  for (char* token = strtok_r(copy.get(), delimiters, &tokState); token;
       token = strtok_r(nullptr, delimiters, &tokState))
    AddNewest(new tString(token), true);
  tokState = nullptr;
}
