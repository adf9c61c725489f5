// The compile-time type checker of Yelk sources, as the reductions call it.
#pragma once

class tInstrVar;
class tInterFunctionAbs;

namespace norelparse {

// The type names of Yelk sources, with their value-type letters and content types.
struct tCheckTypeName {
  const char* name;
  char letter;
  int contentType;
};
inline constexpr tCheckTypeName kCheckTypeNames[] = {
    {"variant", 'U', 0}, {"numeric", 'N', 21}, {"integer", 'I', 25}, {"double", 'E', 24},    {"decimal", 'F', 5},
    {"character", 'C', 1}, {"logical", 'L', 6}, {"array", 'A', 10},  {"object", 'O', 9},     {"codeblock", 'B', 22},
    {"date", 'D', 7},      {"json", 'J', 26},   {"variadic", 'H', 23}};

// Placeholder: the typed dialect's checker (type-pair tables, classes, annotations) replaces this; it accepts every operation.
struct tCheckType {
  // Operations: 1 additive, 2 multiplicative, 4 logical, 5 unary, 6 relational, 7 increment or decrement,
  // 8 condition, 9 the two branches of IIF, 12 the value of RETURN against the declared return type.
  static bool checkType(int /*operation*/, tInstrVar* /*node*/, char /*leftLetter*/ = 'U', char /*rightLetter*/ = 'U') {
    return true;
  }
  // A type name as written: true when it raised no message.
  static bool preChecking(const char* /*name*/, bool /*noVariadic*/) { return true; }
  // The content type of a type name of the table, else 0.
  static int getContentType(const char* name);
  // The letter of a type name of the table, else U.
  static char getValType(const char* name);
  // A method implementation's declared return type against its declaration in the class.
  static bool checkMethodImpl(tInterFunctionAbs* /*method*/, char /*letter*/) { return true; }
  // The letter of a value must be one of `letters`.
  static bool checkTypeGroup(char /*letter*/, const char* /*letters*/, int /*line*/) { return true; }
};

}  // namespace norelparse
