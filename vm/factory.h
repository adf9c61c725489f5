// The node factory as far as the value model and the stream use it.
#pragma once

#include "vm/instrvar.h"

// Placeholder: the statement-node subsystem's node factory (tNorelFactory) replaces this class.
class tNorelFactory {
 public:
  // A new undefined value; the flag has no effect on it.
  static tInstrVar* getInstrVar(unsigned char) { return new tInstrVar(); }
  // The process-wide true and false values that logical constants borrow.
  static tInstrVar* getInstrVarTrue();
  static tInstrVar* getInstrVarFalse();
};
