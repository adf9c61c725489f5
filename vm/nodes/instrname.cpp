#include "vm/nodes/instrname.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

struct tNamedCode {
  int code;
  const char* name;
};

// In code order, so that a name is found by bisection.
constexpr tNamedCode kNames[] = {
#define NOREL_INSTRUCTION_ENTRY(code, name) {code, #name},
    NOREL_INSTRUCTION_TYPES(NOREL_INSTRUCTION_ENTRY)
#undef NOREL_INSTRUCTION_ENTRY
};

}  // namespace

void iName(eInstructionType code, char* buffer) {
  const auto* found = std::lower_bound(std::begin(kNames), std::end(kNames), static_cast<int>(code),
                                       [](const tNamedCode& entry, int wanted) { return entry.code < wanted; });
  if (found == std::end(kNames) || found->code != static_cast<int>(code)) return;
  strcat(buffer, found->name);
}
