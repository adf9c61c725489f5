// The compile-time type checker of Yelk sources, as the reductions call it.
#pragma once

class tInstrVar;

namespace norelparse {

// Placeholder: the typed dialect's checker (type-pair tables, classes, annotations) replaces this; it accepts every operation.
struct tCheckType {
  // Operations: 1 additive, 2 multiplicative, 4 logical, 5 unary, 6 relational, 7 increment or decrement.
  static bool checkType(int /*operation*/, tInstrVar* /*node*/, char /*leftLetter*/ = 'U', char /*rightLetter*/ = 'U') {
    return true;
  }
};

}  // namespace norelparse
