// The compile-time type checker of Yelk sources. The parser calls it while
// it reduces (through its interface, so the checker needs no parser
// internals), and the machine calls its argument check and its typed
// initial values when code of a Yelk source runs.
#pragma once

class tInstrVar;
class tInterFunctionAbs;
class tNamedVar;
class tYaccClassAbs;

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

class tCheckType {
 public:
  // The letter of a type name of the table; U for none, an empty or an unknown name.
  char getValType(const char* name) const;
  // The content type of a type name of the table, else 0.
  int getContentType(const char* name) const;
  // A declared type name: true when no message was issued.
  bool preChecking(tYaccClassAbs* parser, const char* name, bool noVariadic);
  // A type name of a class property: also refuses names that are no primitive type.
  bool preCheckingProperty(tYaccClassAbs* parser, const char* name, bool noVariadic);
  // The node's data type letter must be one of `letters`; reported at `line`, or at the node's line for 0.
  bool checkTypeGroup(tYaccClassAbs* parser, tInstrVar* node, const char* letters, int line);
  // Node form. Operations: 0 assignment, 1 additive, 2 multiplicative, 4 logical, 5 unary, 7 increment,
  // 8 condition, 9 the two branches of IIF, 10 formal parameters, 11 typed declaration, 12 RETURN.
  bool checkType(int operation, tYaccClassAbs* parser, tInstrVar* node, tInstrVar* left, tInstrVar* right = nullptr);
  // Letter form: 0 a property's initial value, 6 comparison, 13 and 14 argument against parameter.
  bool checkType(int operation, tYaccClassAbs* parser, tInstrVar* node, char first, char second);
  // A method implementation's return letter against its declaration.
  bool checkMethodImpl(tYaccClassAbs* parser, tInterFunctionAbs* method, char letter);
  // The initial value of a typed variable by its content type; false when typed variables cannot hold the type.
  bool initialize(tNamedVar* variable, int contentType);

 private:
  // The multiplicative table, then the typed node code.
  bool checkMultiplicative(tYaccClassAbs* parser, tInstrVar* node, tInstrVar* left, tInstrVar* right);
  // At most one variadic parameter, and only as the last one.
  bool checkParameters(tYaccClassAbs* parser, tInstrVar* list);
  // No variadic variables; a typed creation takes the type name's content type.
  bool checkDeclaration(tYaccClassAbs* parser, tInstrVar* declaration, tInstrVar* typeName);
};

// The one checker of the process.
extern tCheckType TheCheckType;
