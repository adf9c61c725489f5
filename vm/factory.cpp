#include "vm/factory.h"

namespace {
// Made on first use and never released: constants borrow them for the
// process's whole life.
tInstrVar* MakeLogical(unsigned char on) {
  auto* value = new tInstrVar();
  *value = on;
  return value;
}
}  // namespace

tInstrVar* tNorelFactory::getInstrVarTrue() {
  static tInstrVar* value = MakeLogical(1);
  return value;
}

tInstrVar* tNorelFactory::getInstrVarFalse() {
  static tInstrVar* value = MakeLogical(0);
  return value;
}
