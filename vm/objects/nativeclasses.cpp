#include "vm/objects/nativeclasses.h"

#include <cstring>

#include "vm/builtins/ablfuncs.h"
#include "vm/objects/ftpclass.h"
#include "vm/objects/hashmapclass.h"
#include "vm/objects/reflect.h"

namespace {

struct tRegisteredMaker {
  const char* interfaceName;
  tNativeClassMaker make;
};
// Few enough that a fixed table does; set at start-up, before any
// environment exists, and read without a lock afterwards.
tRegisteredMaker registeredMakers[8];

tRegisteredMaker* FindMaker(const char* name) {
  for (tRegisteredMaker& entry : registeredMakers)
    if (entry.interfaceName && strcmp(entry.interfaceName, name) == 0) return &entry;
  return nullptr;
}

}  // namespace

void RegisterNativeClassMaker(const char* interfaceName, tNativeClassMaker make) {
  if (!interfaceName) return;
  tRegisteredMaker* entry = FindMaker(interfaceName);
  for (tRegisteredMaker& free : registeredMakers)
    if (!entry && !free.interfaceName) entry = &free;
  if (!entry) return;
  entry->interfaceName = make ? interfaceName : nullptr;
  entry->make = make;
}

tClassInterface* MakeNativeClass(const char* interfaceName, const char* languageName) {
  const char* name = interfaceName ? interfaceName : "";
  if (tRegisteredMaker* entry = FindMaker(name); entry && entry->make) return entry->make();
  if (strcmp(name, "tHashMapClassInt") == 0) return new tHashMapClassInt();
  if (strcmp(name, "tFtpClientClassInt") == 0) return new tFtpClientClassInt();
  if (strcmp(name, "tClassInt") == 0) return new tClassInt();
  if (strcmp(name, "tMemPtrInt") == 0) return new tMemPtrInt();
  if (strcmp(name, "tMethodInterface") == 0) return new tMethodInterface();
  if (strcmp(name, "tAttributeInterface") == 0) return new tAttributeInterface();
  return new tClassInterface(languageName);
}
