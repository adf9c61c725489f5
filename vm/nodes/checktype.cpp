#include "vm/nodes/checktype.h"

#include <cstring>

#include "lib_base/datetime.h"
#include "lib_base/platform.h"
#include "lib_base/stringz.h"
#include "lib_base/vektr.h"
#include "vm/values/contenttype.h"
#include "vm/builtins/corefuncs.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ilist.h"
#include "vm/nodes/interfunct.h"
#include "vm/values/namedvar.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/typecartesian.h"
#include "vm/nodes/vars.h"
#include "vm/nodes/yaccintf.h"

tCheckType TheCheckType;

namespace {

// Node kinds the checker tells apart.
constexpr int kSum = 16, kSub = 17, kMult = 18, kDiv = 19, kInStr = 24, kUnary = 33;
constexpr int kAssignSum = 38, kAssignSub = 39, kAssignMul = 40, kAssignDiv = 41;
constexpr int kLeftShift = 113, kRightShift = 114;
constexpr int kTypedCreation = 500;

int LineOf(tInstrVar* node) { return node ? node->line : 0; }

char LetterOf(tYaccClassAbs* parser, tInstrVar* node) { return parser ? parser->getDatatype(node) : 'U'; }

void Report(tYaccClassAbs* parser, int line, const tString& text) {
  if (parser) parser->typeError(line, text.Str());
}

// The text a type-name node carries (empty when it holds none).
tString NameText(tInstrVar* node) {
  if (!node || node->currentLetter() != 'C') return tString();
  return node->get_tString();
}

// After an arithmetic check of two known operand types, a plain operator
// node takes the code of its type-specialised form, so that the program,
// once stored and loaded, runs that form.
void Recode(tYaccClassAbs* parser, tInstrVar* node, tInstrVar* left, tInstrVar* right, bool additive) {
  if (!node || LetterOf(parser, left) == 'U' || LetterOf(parser, right) == 'U') return;
  auto* binary = dynamic_cast<tSum*>(node);
  if (!binary) return;
  const char letter = node->currentLetter();
  const bool floating = letter == 'E' || letter == 'I';
  const int kind = node->eType();
  int code = 0;
  if (additive && kind == kSum)
    code = floating ? 4004 : letter == 'N' ? 120 : 0;
  else if (additive && kind == kSub)
    code = floating ? 4008 : 0;
  else if (!additive && kind == kMult)
    code = floating ? 4006 : 0;
  else if (!additive && kind == kDiv)
    code = floating ? 4007 : 0;
  if (code) binary->typeCode = code;
}

// The empty date of typed variables, made once per process in each form.
long double EmptyDate() {
  static const long double plain = EncodeDate(1899, 12, 31, 1900, false);
  static const long double zero = EncodeDate(1899, 12, 31, 1900, dateZero());
  return dateZero() ? zero : plain;
}

}  // namespace

namespace {

// The entry of a type name of the table, compared without regard to case; none for none.
const tCheckTypeName* TypeNamed(const char* name) {
  if (!name) return nullptr;
  for (const tCheckTypeName& type : kCheckTypeNames)
    if (_stricmp(type.name, name) == 0) return &type;
  return nullptr;
}

}  // namespace

char tCheckType::getValType(const char* name) const {
  const tCheckTypeName* type = TypeNamed(name);
  return type ? type->letter : 'U';
}

int tCheckType::getContentType(const char* name) const {
  const tCheckTypeName* type = TypeNamed(name);
  return type ? type->contentType : 0;
}

bool tCheckType::preChecking(tYaccClassAbs* parser, const char* name, bool noVariadic) {
  if (!name || !*name) return true;
  static const struct {
    const char* name;
    const char* message;
  } kRenamed[] = {{"int", "Use Integer Type instead of Int Type."},
                  {"float", "Use Double Type instead of Float Type."},
                  {"char", "Use Character Type instead of Char Type."},
                  {"Block", "Use CodeBlock Type instead of Block Type."}};
  const int line = parser ? parser->parseLine() : 0;
  bool ok = true;
  for (const auto& renamed : kRenamed) {
    if (_stricmp(name, renamed.name) != 0) continue;
    Report(parser, line, vekTr(renamed.message));
    ok = false;
  }
  if (noVariadic && _stricmp(name, "Variadic") == 0) {
    Report(parser, line, vekTr("Invalid use of 'variadic' type."));
    ok = false;
  }
  // An unknown name is reported without refusing it: the caller goes on with it.
  if (parser && getValType(name) == 'U' && _stricmp(name, "VARIANT") != 0)
    Report(parser, line, vekTr("Invalid Type ") + name);
  return ok;
}

bool tCheckType::preCheckingProperty(tYaccClassAbs* parser, const char* name, bool noVariadic) {
  if (!preChecking(parser, name, noVariadic)) return false;
  if (!name || !*name || _stricmp(name, "Variant") == 0 || getValType(name) != 'U') return true;
  Report(parser, parser ? parser->parseLine() : 0, vekTr("Property must be of primitive type."));
  return false;
}

bool tCheckType::checkTypeGroup(tYaccClassAbs* parser, tInstrVar* node, const char* letters, int line) {
  const char letter = LetterOf(parser, node);
  if (letters && std::strchr(letters, letter) && letter) return true;
  // The one-operand message.
  tTypeCartesian4Condition::instance().error(parser, letter, line ? line : LineOf(node));
  return false;
}

bool tCheckType::checkType(int operation, tYaccClassAbs* parser, tInstrVar* node, tInstrVar* left, tInstrVar* right) {
  const int kind = node ? node->eType() : 0;
  switch (operation) {
    case 0:
      if (kind == kAssignSum || kind == kAssignSub) return checkType(1, parser, node, left, right);
      if (kind == kAssignMul || kind == kAssignDiv) return checkMultiplicative(parser, node, left, right);
      return tTypeCartesian4Assign::instance().check(parser, node, left, right);
    case 1: {
      const bool ok = tTypeCartesian4AddArithmetic::instance().check(parser, node, left, right);
      Recode(parser, node, left, right, true);
      return ok;
    }
    case 2:
      if (kind == kLeftShift || kind == kRightShift)
        return tTypeCartesian4MulArithmetic_2::instance().check(parser, node, left, right);
      return checkMultiplicative(parser, node, left, right);
    case 4:
      return tTypeCartesian4Logical::instance().check(parser, node, left, right);
    case 5:
      if (kind != kUnary) return true;
      if (static_cast<tUnary*>(node)->op == 2) return tTypeCartesian4UnaryNot::instance().checkOperand(parser, left);
      return tTypeCartesian4UnarySign::instance().checkOperand(parser, left);
    case 7:
      return tTypeCartesian4Increment::instance().checkOperand(parser, left);
    case 8:
      return tTypeCartesian4Condition::instance().checkOperand(parser, left);
    case 9:
      return tTypeCartesian4IF3::instance().check(parser, node, left, right);
    case 10:
      return checkParameters(parser, left);
    case 11:
      return checkDeclaration(parser, left, right);
    case 12:
      return tTypeCartesian4Return::instance().check(parser, nullptr, left, right);
    default:
      return true;
  }
}

bool tCheckType::checkMultiplicative(tYaccClassAbs* parser, tInstrVar* node, tInstrVar* left, tInstrVar* right) {
  const bool ok = tTypeCartesian4MulArithmetic_1::instance().check(parser, node, left, right);
  Recode(parser, node, left, right, false);
  return ok;
}

bool tCheckType::checkParameters(tYaccClassAbs* parser, tInstrVar* list) {
  auto* parameters = dynamic_cast<tStatList*>(list);
  if (!parameters || parameters->Count() == 0) return true;
  int variadic = 0, last = -1;
  for (int i = 0; i < parameters->Count(); ++i) {
    auto* typed = dynamic_cast<tIdentifierTyped*>((*parameters)[i]);
    if (!typed || typed->typeLetter != 'H') continue;
    ++variadic;
    last = i;
  }
  const int line = LineOf((*parameters)[0]);
  if (variadic > 1) {
    Report(parser, line, vekTr("Too many parameters of 'variadic' type"));
    return false;
  }
  if (variadic == 1 && last != parameters->Count() - 1) {
    Report(parser, line, vekTr("'Variadic' parameter must be the last"));
    return false;
  }
  return true;
}

bool tCheckType::checkDeclaration(tYaccClassAbs* parser, tInstrVar* declaration, tInstrVar* typeName) {
  if (LetterOf(parser, declaration) == 'H') {
    Report(parser, LineOf(declaration), vekTr("A variable cannot be declared as 'variadic' type"));
    return false;
  }
  if (!declaration || declaration->eType() != kTypedCreation) return true;
  auto* creation = static_cast<tCreateTypedVarIdConst*>(declaration);
  // Without a type-name node the creation keeps its code; its descriptor is
  // still made, since the stored form carries one whenever a type is set.
  if (typeName) creation->contentType = static_cast<unsigned char>(getContentType(NameText(typeName).Str()));
  delete creation->descriptor;
  creation->descriptor = rContentTypeFactory::CreateContentFor(creation->contentType);
  return true;
}

bool tCheckType::checkType(int operation, tYaccClassAbs* parser, tInstrVar* node, char first, char second) {
  switch (operation) {
    case 0:
      if (tTypeCartesian4PropertyInitialValue::instance().entry(first, second)) return true;
      tTypeCartesian4PropertyInitialValue::instance().error(parser, first, second, LineOf(node));
      return false;
    case 6: {
      if (!node) return true;
      if (auto* compare = dynamic_cast<tCompare*>(node)) {
        if (compare->kind >= 2 && compare->kind <= 5)
          return tTypeCartesian4Relation_1::instance().check(parser, node, first, second);
        if (compare->kind == 0 || compare->kind == 1 || compare->kind == 6)
          return tTypeCartesian4Relation_2::instance().check(parser, node, first, second);
        return true;
      }
      if (node->eType() == kInStr) return tTypeCartesian4Relation_3::instance().check(parser, node, first, second);
      return true;
    }
    case 13:
    case 14:
      return tTypeCartesian4Arguments::instance().entry(first, second) != 0;
    default:
      return true;
  }
}

bool tCheckType::checkMethodImpl(tYaccClassAbs* parser, tInterFunctionAbs* method, char letter) {
  auto* function = dynamic_cast<tInterFunction*>(method);
  if (!function || letter == function->returnLetter) return true;
  tString text;
  text.sprintf("%s%c%s%s%c%s", vekTr("Return type ('").Str(), letter, "')",
               vekTr(" is incompatible with its declaration ('").Str(), function->returnLetter, "').");
  Report(parser, method->line, text);
  return false;
}

bool tCheckType::initialize(tNamedVar* variable, int contentType) {
  if (!variable) return false;
  switch (contentType) {
    case 1:
      *variable = tString("");
      return true;
    case 6:
      *variable = static_cast<unsigned char>(0);
      return true;
    case 7: {
      *variable = EmptyDate();
      rContent* content = variable->Content();
      if (content && content->pType && content->pType->typeID() != 0)
        static_cast<rContentTypeDateTime*>(content->pType)->setIsValid(1);
      return true;
    }
    case 21:
    case 24:
    case 25:
      *variable = 0.0;
      return true;
    case 5:
    case 10:
    case 22:
    case 26:
      return true;
    default:
      return false;
  }
}
