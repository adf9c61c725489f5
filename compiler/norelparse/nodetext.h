// The text a name node carries: identifiers and the other name nodes hold
// their name as a character value.
#pragma once

#include "vm/values/instrvar.h"

namespace norelparse {

// The node's text; empty when it holds no character value (or is none).
inline tString NodeText(tInstrVar* node) {
  if (!node || node->currentLetter() != 'C') return tString();
  return node->get_tString();
}

inline void SetNodeText(tInstrVar* node, const tString& text) {
  if (node) *node = text;
}

}  // namespace norelparse
