#include "vm/nodes/typecartesian.h"

#include <cstring>

#include "lib_base/stringz.h"
#include "lib_base/vektr.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/yaccintf.h"

namespace {

constexpr int kNil = 26;
constexpr int kSum = 16;
constexpr int kSub = 17;

int LineOf(tInstrVar* node) { return node ? node->line : 0; }

char LetterOf(tYaccClassAbs* parser, tInstrVar* node) { return parser ? parser->getDatatype(node) : 'U'; }

bool IsNil(tInstrVar* node) { return node && node->eType() == kNil; }

// The letters whose targets and comparisons a NIL value is reported against,
// even where the table accepts the pair.
bool NilSensitive(char letter) { return letter && std::strchr("CDEILN", letter); }

void Report(tYaccClassAbs* parser, int line, const tString& text) {
  if (parser) parser->typeError(line, text.Str());
}

}  // namespace

// ---- The base ---------------------------------------------------------------------------

char tTypeCartesian::entry(char first, char second) const {
  if (first < 'A' || first > 'Z' || second < 'A' || second > 'Z') return 0;
  return static_cast<char>(cells_[first - 'A'][second - 'A']);
}

void tTypeCartesian::set(char first, char second, char result) {
  cells_[first - 'A'][second - 'A'] = static_cast<unsigned char>(result);
}

void tTypeCartesian::row(char first, const char* columns, const char* cells) {
  for (int i = 0; columns[i] && cells[i]; ++i)
    if (cells[i] != '-') set(first, columns[i], cells[i]);
}

void tTypeCartesian::pairs(const char* firsts, const char* seconds, char result) {
  for (const char* f = firsts; *f; ++f)
    for (const char* s = seconds; *s; ++s) set(*f, *s, result);
}

void tTypeCartesian::propagateType(tInstrVar* node, char letter) {
  if (node && letter) node->ValueType(letter);
}

void tTypeCartesian::error(tYaccClassAbs* parser, char first, char second, int line) {
  tString text;
  text.sprintf("%s %c%s%c", vekTr("Incompatible types between").Str(), first, vekTr(" and ").Str(), second);
  Report(parser, line, text);
}

void tTypeCartesian::errorVariadic(tYaccClassAbs* parser, int line) {
  Report(parser, line, vekTr("Invalid use of 'variadic' type"));
}

bool tTypeCartesian::check(tYaccClassAbs* parser, tInstrVar* node, tInstrVar* left, tInstrVar* right) {
  const char l = LetterOf(parser, left), r = LetterOf(parser, right);
  const char result = entry(l, r);
  if (l == 'H') {
    errorVariadic(parser, LineOf(left));
  } else if (r == 'H') {
    errorVariadic(parser, LineOf(right));
  } else if (result) {
    propagateType(node, result);
    return true;
  }
  // A variadic operand is reported twice: as such, and as a refused pair.
  error(parser, l, r, LineOf(left));
  propagateType(node, result);
  return false;
}

// ---- Assignment, RETURN and property initial values -----------------------------------------

tTypeCartesian4Assign::tTypeCartesian4Assign() {
  static const char kColumns[] = "ABCDEFIJLNORUY";
  row('A', kColumns, "A-----------U-");
  row('B', kColumns, "-B----------U-");
  row('C', kColumns, "--C---------U-");
  row('D', kColumns, "---D--------U-");
  row('E', kColumns, "----E-I--N--U-");
  row('F', kColumns, "-----F------F-");
  row('I', kColumns, "------I--N--U-");
  row('J', kColumns, "-------J----U-");
  row('L', kColumns, "--------L---U-");
  row('N', kColumns, "----EFI--N--U-");
  row('O', kColumns, "----------O-U-");
  row('R', kColumns, "-----------RU-");
  row('U', kColumns, "ABCDEFIJLNORUY");
  row('Y', kColumns, "------------UY");
}

tTypeCartesian4Assign& tTypeCartesian4Assign::instance() {
  static tTypeCartesian4Assign table;
  return table;
}

tTypeCartesian4Return& tTypeCartesian4Return::instance() {
  static tTypeCartesian4Return table;
  return table;
}

tTypeCartesian4PropertyInitialValue& tTypeCartesian4PropertyInitialValue::instance() {
  static tTypeCartesian4PropertyInitialValue table;
  return table;
}

bool tTypeCartesian4Assign::check(tYaccClassAbs* parser, tInstrVar* node, tInstrVar* left, tInstrVar* right) {
  const char l = LetterOf(parser, left), r = LetterOf(parser, right);
  const char result = entry(l, r);
  bool accepted = false;
  bool refused = l == 'H' || r == 'H';
  if (l == 'H')
    errorVariadic(parser, LineOf(left));
  else if (r == 'H')
    errorVariadic(parser, LineOf(right));
  else if (result)
    accepted = true;
  else
    refused = true;
  if (refused) {
    // A date plus a number with an untyped term has the letter N here; it
    // still makes a date, so it passes without a report (a sum of two typed
    // numbers has been recoded and counts no more as a sum).
    const bool dateSum =
        right && l == 'D' && r == 'N' && (right->eType() == kSum || right->eType() == kSub);
    if (!dateSum) error(parser, l, r, LineOf(left));
  }
  if (NilSensitive(l) && IsNil(right)) error(parser, l, r, LineOf(node));
  propagateType(node, result);
  return accepted;
}

void tTypeCartesian4Return::error(tYaccClassAbs* parser, char declared, char value, int line) {
  tString text;
  text.sprintf("%s%s%c%s%c", vekTr("'return':").Str(), vekTr(" cannot convert from ").Str(), value, vekTr(" to ").Str(),
               declared);
  Report(parser, line, text);
}

// ---- Arithmetic and logical operators -----------------------------------------------------

tTypeCartesian4AddArithmetic::tTypeCartesian4AddArithmetic() {
  static const char kColumns[] = "CDEINU";
  row('C', kColumns, "C----C");
  row('D', kColumns, "-D-DDD");
  row('E', kColumns, "--EENN");
  row('I', kColumns, "-DEINN");
  row('N', kColumns, "-DNNNN");
  row('U', kColumns, "CDEINU");
}

tTypeCartesian4AddArithmetic& tTypeCartesian4AddArithmetic::instance() {
  static tTypeCartesian4AddArithmetic table;
  return table;
}

tTypeCartesian4MulArithmetic_1::tTypeCartesian4MulArithmetic_1() {
  static const char kColumns[] = "EINU";
  row('E', kColumns, "EENN");
  row('I', kColumns, "EINN");
  row('N', kColumns, "NNNN");
  row('U', kColumns, "NNNN");
}

tTypeCartesian4MulArithmetic_1& tTypeCartesian4MulArithmetic_1::instance() {
  static tTypeCartesian4MulArithmetic_1 table;
  return table;
}

tTypeCartesian4MulArithmetic_2::tTypeCartesian4MulArithmetic_2() { pairs("INU", "INU", 'I'); }

tTypeCartesian4MulArithmetic_2& tTypeCartesian4MulArithmetic_2::instance() {
  static tTypeCartesian4MulArithmetic_2 table;
  return table;
}

tTypeCartesian4Logical::tTypeCartesian4Logical() {
  // The result is the right operand's letter.
  static const char kRight[] = "ABCDFIJLNORUY";
  for (const char* left = "LNU"; *left; ++left)
    for (const char* right = kRight; *right; ++right) set(*left, *right, *right);
}

tTypeCartesian4Logical& tTypeCartesian4Logical::instance() {
  static tTypeCartesian4Logical table;
  return table;
}

// ---- One operand --------------------------------------------------------------------------

tTypeCartesian4Unary::tTypeCartesian4Unary(const char* accepted) {
  for (const char* letter = accepted; *letter; ++letter) set(*letter, *letter, *letter);
}

void tTypeCartesian4Unary::error(tYaccClassAbs* parser, char letter, int line) {
  tString text;
  text.sprintf("%s %c", vekTr("Incompatible type").Str(), letter);
  Report(parser, line, text);
}

bool tTypeCartesian4Unary::checkOperand(tYaccClassAbs* parser, tInstrVar* operand) {
  const char letter = LetterOf(parser, operand);
  if (letter != 'H' && entry(letter, letter)) return true;
  if (letter == 'H') errorVariadic(parser, LineOf(operand));
  error(parser, letter, LineOf(operand));
  return false;
}

tTypeCartesian4UnaryNot::tTypeCartesian4UnaryNot() : tTypeCartesian4Unary("LU") {}
tTypeCartesian4UnaryNot& tTypeCartesian4UnaryNot::instance() {
  static tTypeCartesian4UnaryNot table;
  return table;
}

tTypeCartesian4Condition::tTypeCartesian4Condition() : tTypeCartesian4Unary("LU") {}
tTypeCartesian4Condition& tTypeCartesian4Condition::instance() {
  static tTypeCartesian4Condition table;
  return table;
}

tTypeCartesian4UnarySign::tTypeCartesian4UnarySign() : tTypeCartesian4Unary("EFINU") {}
tTypeCartesian4UnarySign& tTypeCartesian4UnarySign::instance() {
  static tTypeCartesian4UnarySign table;
  return table;
}

tTypeCartesian4Increment::tTypeCartesian4Increment() : tTypeCartesian4Unary("DINU") {}
tTypeCartesian4Increment& tTypeCartesian4Increment::instance() {
  static tTypeCartesian4Increment table;
  return table;
}

// ---- IIF branches and arguments -----------------------------------------------------------

tTypeCartesian4IF3::tTypeCartesian4IF3() {
  static const char kColumns[] = "ABCDEFGIJLNORUY";
  row('A', kColumns, "A------------A-");
  row('B', kColumns, "-B-----------B-");
  row('C', kColumns, "--C----------C-");
  row('D', kColumns, "---D---------D-");
  row('E', kColumns, "----E-----N--E-");
  row('F', kColumns, "-----F-------F-");
  row('G', kColumns, "------G--------");
  row('I', kColumns, "-------I--N--I-");
  row('J', kColumns, "--------J----J-");
  row('L', kColumns, "---------L---L-");
  row('N', kColumns, "----N--N--N--N-");
  row('O', kColumns, "-----------O-O-");
  row('R', kColumns, "------------RR-");
  row('U', kColumns, "ABCDEF-IJLNORUY");
  row('Y', kColumns, "-------------YY");
}

tTypeCartesian4IF3& tTypeCartesian4IF3::instance() {
  static tTypeCartesian4IF3 table;
  return table;
}

tTypeCartesian4Arguments::tTypeCartesian4Arguments() {
  static const char kColumns[] = "ABCDEFHIJLNORUY";
  row('A', kColumns, "A------------A-");
  row('B', kColumns, "-B-----------B-");
  row('C', kColumns, "--C----------C-");
  row('D', kColumns, "---D---------D-");
  row('E', kColumns, "----E--I--N--E-");
  row('F', kColumns, "-----F-------F-");
  row('H', kColumns, "ABCDEFHIJLNORHY");
  row('I', kColumns, "-------I--I--I-");
  row('J', kColumns, "--------J----J-");
  row('L', kColumns, "---------L---L-");
  row('N', kColumns, "----EF-I--N--N-");
  row('O', kColumns, "-----------O-O-");
  row('R', kColumns, "------------RR-");
  row('U', kColumns, "ABCDEF-IJLNORUY");
  row('Y', kColumns, "-------------YY");
}

tTypeCartesian4Arguments& tTypeCartesian4Arguments::instance() {
  static tTypeCartesian4Arguments table;
  return table;
}

// ---- Comparisons --------------------------------------------------------------------------

void tTypeCartesianRelation::orderingPairs() {
  static const char kOrdered[] = "ABCDEFIJLNO";
  for (const char* letter = kOrdered; *letter; ++letter) set(*letter, *letter, 'L');
  pairs("EIN", "EIN", 'L');
  pairs("U", "ABCDEFIJLNOU", 'L');
  pairs("ABCDEFIJLNOU", "U", 'L');
}

bool tTypeCartesianRelation::check(tYaccClassAbs* parser, tInstrVar* node, char left, char right) {
  const char result = entry(left, right);
  if (!result) {
    error(parser, left, right, LineOf(node));
    return false;
  }
  if (auto* compare = dynamic_cast<tCompare*>(node);
      compare && (NilSensitive(left) || NilSensitive(right)) && (IsNil(compare->left) || IsNil(compare->right)))
    error(parser, left, right, LineOf(node));
  propagateType(node, result);
  return true;
}

tTypeCartesian4Relation_1::tTypeCartesian4Relation_1() { orderingPairs(); }
tTypeCartesian4Relation_1& tTypeCartesian4Relation_1::instance() {
  static tTypeCartesian4Relation_1 table;
  return table;
}

tTypeCartesian4Relation_2::tTypeCartesian4Relation_2() {
  orderingPairs();
  set('H', 'U', 'L');
  set('U', 'H', 'L');
}
tTypeCartesian4Relation_2& tTypeCartesian4Relation_2::instance() {
  static tTypeCartesian4Relation_2 table;
  return table;
}

tTypeCartesian4Relation_3::tTypeCartesian4Relation_3() { pairs("CU", "CU", 'L'); }
tTypeCartesian4Relation_3& tTypeCartesian4Relation_3::instance() {
  static tTypeCartesian4Relation_3 table;
  return table;
}
