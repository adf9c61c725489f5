// The compile-time type checker of Yelk sources, as the reductions call it.
#pragma once

class tInstrVar;

namespace norelparse {

// Placeholder: the typed dialect's checker (type-pair tables, classes, annotations) replaces this; it accepts every operation.
struct tCheckType {
  // Operations: 1 additive, 2 multiplicative, 4 logical, 5 unary, 6 relational, 7 increment or decrement,
  // 8 condition, 9 the two branches of IIF.
  static bool checkType(int /*operation*/, tInstrVar* /*node*/, char /*leftLetter*/ = 'U', char /*rightLetter*/ = 'U') {
    return true;
  }
  // The letter of a value must be one of `letters`.
  static bool checkTypeGroup(char /*letter*/, const char* /*letters*/, int /*line*/) { return true; }
};

}  // namespace norelparse
