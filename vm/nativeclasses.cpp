#include "vm/nativeclasses.h"

#include <cstring>

#include "vm/hashmapclass.h"
#include "vm/reflect.h"

tClassInterface* MakeNativeClass(const char* interfaceName, const char* languageName) {
  const char* name = interfaceName ? interfaceName : "";
  if (strcmp(name, "tHashMapClassInt") == 0) return new tHashMapClassInt();
  if (strcmp(name, "tClassInt") == 0) return new tClassInt();
  if (strcmp(name, "tMethodInterface") == 0) return new tMethodInterface();
  if (strcmp(name, "tAttributeInterface") == 0) return new tAttributeInterface();
  return new tClassInterface(languageName);
}
