// The value type letters of the field kinds.
#include "vm/values/afld.h"

namespace {

constexpr const char kFieldLetters[] = "CNUDDDDLNNCCUC";

}  // namespace

char aFld::LetterOf(int code) {
  return code >= 1 && code <= static_cast<int>(sizeof(kFieldLetters) - 1) ? kFieldLetters[code - 1] : 'U';
}
