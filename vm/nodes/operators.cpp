// Running the operator nodes: arithmetic by operand-type pair, the typed
// forms the type checker chose, logical operators, the substring test,
// comparisons, unary operators, increments and shifts.
#include "vm/nodes/operators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>

#include "lib_base/dblround.h"
#include "lib_base/decimal.h"
#include "lib_base/vektr.h"
#include "vm/objects/classinst.h"
#include "vm/env/debugger.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/objs.h"
#include "vm/env/replay.h"
#include "vm/nodes/statlist.h"

namespace {

bool InsideTry(tLocalEnv* frame) { return frame && frame->app && frame->app->InsideTry(); }

// A number stored in a node whose last value may have been of another type
// (a decimal handed back by the error handling must not turn every later
// result into a decimal).
void SetNumber(tInstrVar& node, double x) {
  if (node.Type() != 'N') node.ValueType('N');
  node = x;
}

void SetDate(tInstrVar& node, long double day) {
  if (node.Type() != 'D') node.ValueType('D');
  node = day;
}

void SetLogical(tInstrVar& node, bool on) { node = static_cast<unsigned char>(on ? 1 : 0); }

// The day number of a date (a field date converted) or the number.
long double Day(tInstrVar* term) { return static_cast<long double>(term->get_vekdouble()); }

// C++ conversion of an out-of-range double is undefined; the machine gives
// the lowest integer for those, and so does this.
int32_t TruncInt32(double x) {
  if (std::isnan(x) || x >= 2147483648.0 || x <= -2147483649.0) return INT32_MIN;
  return static_cast<int32_t>(x);
}

// The truth of the left operand of .AND. and .OR.; false for a type they
// refuse (then `accepted` is false).
bool Truth(tInstrVar* term, bool& accepted) {
  accepted = true;
  switch (term->currentLetter()) {
    case 'U':
      return false;
    case 'N': {
      const double x = term->get_vekdouble();
      // Outside the 32-bit range (and not a number) the integer part is not 0.
      if (std::isnan(x) || x >= 2147483648.0 || x <= -2147483649.0) return true;
      return static_cast<int32_t>(x) != 0;
    }
    case 'L':
      return static_cast<unsigned char>(*term) != 0;
    default:
      accepted = false;
      return false;
  }
}

// Writes the term's replay record when the run that made it ends, whichever
// way it ended short of an error leaving the run.
class tReplayAfter {
 public:
  tReplayAfter(tLocalEnv* frame_, tInstrVar*& term_) : frame(frame_), term(term_) {}
  ~tReplayAfter() {
    if (std::uncaught_exceptions() == pending && ReplayActive(frame)) ReplayTerm(frame, term);
  }
  tReplayAfter(const tReplayAfter&) = delete;
  tReplayAfter& operator=(const tReplayAfter&) = delete;

 private:
  tLocalEnv* frame;
  tInstrVar*& term;
  const int pending = std::uncaught_exceptions();
};

}  // namespace

// ---- The binary base ---------------------------------------------------------------

tSum::~tSum() {
  delete left;
  delete right;
}

void tSum::setTerms(tInstrVar* left_, tInstrVar* right_) {
  delete left;
  delete right;
  left = left_;
  right = right_;
  leftmostLetter = 0;
}

void tSum::ForceSourceLine(unsigned l) {
  tInstrVar::ForceSourceLine(l);
  if (left) left->ForceSourceLine(l);
  if (right) right->ForceSourceLine(l);
}

void tSum::reset() {
  tInstrVar::reset();
  if (left) left->reset();
  if (right) right->reset();
}

void tSum::newValue() {
  tInstrVar::newValue();
  if (left) left->newValue();
  if (right) right->newValue();
}

void tSum::deleteValue() {
  tInstrVar::deleteValue();
  if (left) left->deleteValue();
  if (right) right->deleteValue();
}

void tSum::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (left) left->link(program, function);
  if (right) right->link(program, function);
}

bool tSum::runTerms(tLocalEnv* frame, tDebugger* debugger) {
  DebuggerStep(debugger, frame, this);
  if (!left || !right) return false;
  left->run(frame, debugger);
  right->run(frame, debugger);
  return true;
}

int tSum::refuse(tLocalEnv* frame, const char* message, double code) {
  tInstrVar* value = RaiseRecoverable(frame, 2, code, vekTr(message).Str(), line);
  if (value && value != this) assign(*value);
  return InsideTry(frame) ? 4096 : 0;
}

void tSum::joinTexts(const tString& a, const tString& b) {
  if (ContentKind() != ckPlain || Borrowed() || Type() != 'C' || !Data()->str) {
    if (Type() != 'C' || Borrowed()) ValueType('C');
    if (ContentKind() != ckPlain || !Data()->str) {
      *this = a + b;
      return;
    }
  }
  // The buffer is made private at the full length once, so a join that fits
  // what an earlier run left allocates nothing.
  tString& out = *Data()->str;
  const int la = a.Len(), lb = b.Len();
  out.Unlink(la + lb + 1);
  out.SetLength(0);
  if (la > 0) out.Concat(a.Str(), la);
  if (lb > 0) out.Concat(b.Str(), lb);
}

void tSum::objectOperator(tLocalEnv* frame, tDebugger* debugger, const char* method) {
  tClassInstance* object = left->get_tClassInstance();
  tClassInterface* intf = object ? object->ClassIntf() : nullptr;
  // A class without the operator (or an empty reference) makes no call and
  // raises nothing: the node keeps its last value.
  if (!intf || !FindSortedMethod(intf, method)) return;
  tMethodCall call(static_cast<unsigned>(left->line), left, new tIdentifier(static_cast<unsigned>(left->line), method),
                   new tStatList(right));
  // Both terms stay the operator's: they are taken out before the call goes.
  struct Detach {
    tMethodCall& call;
    ~Detach() {
      if (call.args && call.args->Count() > 0) call.args->stats.RemoveLast();
      call.objectNode = nullptr;
    }
  } detach{call};
  call.run(frame, debugger);
  assignObj(call.currentLetter() == 'O' ? call.get_tClassInstance() : nullptr);
}

// ---- + - * / % ^ ------------------------------------------------------------------------

int tSum::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!runTerms(frame, debugger)) return refuse(frame, "type mismatch on + ");
  const char a = left->currentLetter(), b = right->currentLetter();
  if (a == 'C' && b == 'C') {
    joinTexts(left->get_tString(), right->get_tString());
  } else if (a == 'N' && b == 'N') {
    SetNumber(*this, xbround(left->get_vekdouble() + right->get_vekdouble()));
  } else if ((a == 'D' || a == 'N') && (b == 'D' || b == 'N') && (a == 'D' || b == 'D')) {
    SetDate(*this, Day(left) + Day(right));
  } else if (a == 'O') {
    objectOperator(frame, debugger, "OperatorAdd");
  } else {
    return refuse(frame, "type mismatch on + ");
  }
  return 0;
}

int tSub::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!runTerms(frame, debugger)) return refuse(frame, "type mismatch on - ");
  const char a = left->currentLetter(), b = right->currentLetter();
  if (a == 'C' && b == 'C') {
    // The left text's trailing blanks go to the end of the result.
    const tString l = left->get_tString(), r = right->get_tString();
    int kept = l.Len();
    while (kept > 0 && l.Str()[kept - 1] == ' ') --kept;
    tString out;
    if (kept > 0) out.Concat(l.Str(), kept);
    if (r.Len() > 0) out.Concat(r.Str(), r.Len());
    for (int i = kept; i < l.Len(); ++i) out.Concat(' ');
    *this = out;
  } else if (a == 'N' && b == 'N') {
    SetNumber(*this, xbround(left->get_vekdouble() - right->get_vekdouble()));
  } else if (a == 'D' && b == 'N') {
    SetDate(*this, Day(left) - Day(right));
  } else if (a == 'D' && b == 'D') {
    SetNumber(*this, static_cast<double>(Day(left) - Day(right)));
  } else if (a == 'O') {
    objectOperator(frame, debugger, "OperatorSub");
  } else if ((a == 'U') != (b == 'U')) {
    setNil();
  } else {
    return refuse(frame, "type mismatch on - ");
  }
  return 0;
}

int tMult::run(tLocalEnv* frame, tDebugger* debugger) {
  const tReplayAfter replay(frame, left);
  if (!runTerms(frame, debugger)) return refuse(frame, "type mismatch on * ");
  const char a = left->currentLetter(), b = right->currentLetter();
  if (a == 'O') {
    objectOperator(frame, debugger, "OperatorMult");
  } else if (a == 'N' && b == 'N') {
    SetNumber(*this, xbround(left->get_vekdouble() * right->get_vekdouble()));
  } else {
    return refuse(frame, "type mismatch on * ");
  }
  return 0;
}

int tDiv::run(tLocalEnv* frame, tDebugger* debugger) {
  const tReplayAfter replay(frame, left);
  if (!runTerms(frame, debugger)) return refuse(frame, "type mismatch on / ");
  const char a = left->currentLetter(), b = right->currentLetter();
  if (a == 'O') {
    objectOperator(frame, debugger, "OperatorDiv");
  } else if (a == 'N' && b == 'N') {
    const double divisor = right->get_vekdouble();
    if (divisor == 0.0) {
      SetNumber(*this, 0);
    } else {
      const double q = left->get_vekdouble() / divisor;
      SetNumber(*this, bNewArithmetic ? xbround(q) : xdblround(q, 13));
    }
  } else {
    return refuse(frame, "type mismatch on / ");
  }
  return 0;
}

int tMod::run(tLocalEnv* frame, tDebugger* debugger) {
  const tReplayAfter replay(frame, left);
  if (!runTerms(frame, debugger) || left->currentLetter() != 'N' || right->currentLetter() != 'N')
    return refuse(frame, "type mismatch on % ");
  const double divisor = right->get_vekdouble();
  if (xdblround(divisor, 6) == 0) return refuse(frame, "Division By Zero", 5);
  SetNumber(*this, vekmod(left->get_vekdouble(), divisor));
  return 0;
}

int tPow::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!runTerms(frame, debugger) || left->currentLetter() != 'N' || right->currentLetter() != 'N')
    return refuse(frame, "type mismatch on ^ ");
  // Not a number and infinity are results like any other.
  SetNumber(*this, std::pow(left->get_vekdouble(), right->get_vekdouble()));
  return 0;
}

// ---- Static retyping --------------------------------------------------------------------

bool tSum::setDatatype(char l, char r) {
  if (l == 'U' || r == 'U') return true;
  if (l == 'D' || r == 'D') {
    typeCode = 119;
  } else if (l == 'E' || r == 'E') {
    typeCode = 4004;
  } else if (l == 'N') {
    typeCode = 120;
  } else if (l == 'I') {
    typeCode = 4005;
  } else if (l == 'C') {
    typeCode = 118;
  } else {
    return false;
  }
  return true;
}

bool tSub::setDatatype(char l, char r) {
  if (l == 'U' || r == 'U') return true;
  if (l == 'E' && r == 'E') {
    typeCode = 4008;
    return true;
  }
  if (l == 'D' || r == 'D') return true;
  return l == r;
}

bool tMult::setDatatype(char l, char r) {
  if (l == 'U' || r == 'U') return true;
  if (l == 'E' && r == 'E') {
    typeCode = 4006;
    return true;
  }
  return l == r;
}

bool tDiv::setDatatype(char l, char r) {
  if (l == 'U' || r == 'U') return true;
  if (l == 'E' && r == 'E') {
    typeCode = 4007;
    return true;
  }
  return l == r;
}

// ---- Typed forms ------------------------------------------------------------------------

int tSumChar::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!runTerms(frame, debugger)) return refuse(frame, "type mismatch on + ");
  const tString l = left->get_tString(), r = right->get_tString();
  if (left->currentLetter() == 'U')
    joinTexts(tString(), r);
  else if (right->currentLetter() == 'U')
    joinTexts(l, tString());
  else
    joinTexts(l, r);
  return 0;
}

int tSumNumeric::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!runTerms(frame, debugger)) return refuse(frame, "type mismatch on + ");
  SetNumber(*this, xbround(left->get_vekdouble() + right->get_vekdouble()));
  return 0;
}

int tSumDate::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!runTerms(frame, debugger)) return refuse(frame, "type mismatch on + ");
  const char a = left->currentLetter(), b = right->currentLetter();
  if (a == 'N' && b != 'D') {
    SetNumber(*this, xbround(left->get_vekdouble() + right->get_vekdouble()));
  } else if ((a == 'N' || a == 'D') && (b == 'N' || b == 'D')) {
    SetDate(*this, Day(left) + Day(right));
  } else {
    // A date with anything but a number or a date: reading its content as a
    // day number would give a date out of a text or an object's address.
    return refuse(frame, "type mismatch on + ");
  }
  return 0;
}

int tSumDouble::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!runTerms(frame, debugger)) return refuse(frame, "type mismatch on + ");
  SetNumber(*this, left->get_vekdouble() + right->get_vekdouble());
  return 0;
}

int tSubDouble::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!runTerms(frame, debugger)) return refuse(frame, "type mismatch on - ");
  SetNumber(*this, left->get_vekdouble() - right->get_vekdouble());
  return 0;
}

int tMultDouble::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!runTerms(frame, debugger)) return refuse(frame, "type mismatch on * ");
  SetNumber(*this, left->get_vekdouble() * right->get_vekdouble());
  return 0;
}

int tDivDouble::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!runTerms(frame, debugger)) return refuse(frame, "type mismatch on / ");
  SetNumber(*this, left->get_vekdouble() / right->get_vekdouble());
  return 0;
}

// ---- .AND. .OR. $ -----------------------------------------------------------------------

int tAnd::run(tLocalEnv* frame, tDebugger* debugger) {
  DebuggerStep(debugger, frame, this);
  if (!left || !right) return refuse(frame, "type mismatch on .AND. ");
  left->run(frame, debugger);
  bool accepted = true;
  const bool truth = Truth(left, accepted);
  if (!accepted) return refuse(frame, "type mismatch on .AND. ");
  SetLogical(*this, truth);
  if (!truth) return 0;
  right->run(frame, debugger);
  assign(*right);
  return 0;
}

int tOr::run(tLocalEnv* frame, tDebugger* debugger) {
  DebuggerStep(debugger, frame, this);
  if (!left || !right) return refuse(frame, "type mismatch on .OR.");
  left->run(frame, debugger);
  bool accepted = true;
  const bool truth = Truth(left, accepted);
  if (!accepted) return refuse(frame, "type mismatch on .OR.");
  SetLogical(*this, truth);
  if (truth) return 0;
  right->run(frame, debugger);
  assign(*right);
  return 0;
}

int tInStr::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!runTerms(frame, debugger) || left->currentLetter() != 'C' || right->currentLetter() != 'C')
    return refuse(frame, "type mismatch on $ ");
  const tString needle = left->get_tString(), hay = right->get_tString();
  bool found = false;
  if (needle.Len() > 0 && hay.Len() > 0 && needle.Len() <= hay.Len()) {
    const char* h = hay.Str();
    const char* n = needle.Str();
    found = std::search(h, h + hay.Len(), n, n + needle.Len()) != h + hay.Len();
  }
  SetLogical(*this, found);
  return 0;
}

// ---- Shifts -----------------------------------------------------------------------------

int tLeftShift::run(tLocalEnv* frame, tDebugger* debugger) {
  const tReplayAfter replay(frame, left);
  if (!runTerms(frame, debugger) || left->currentLetter() != 'N' || right->currentLetter() != 'N')
    return refuse(frame, "type mismatch on << ");
  const uint32_t value = static_cast<uint32_t>(TruncInt32(left->get_vekdouble()));
  const int count = static_cast<int>(static_cast<uint32_t>(TruncInt32(right->get_vekdouble())) % 32u);
  SetNumber(*this, static_cast<double>(static_cast<int32_t>(value << count)));
  return 0;
}

int tRightShift::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!runTerms(frame, debugger) || left->currentLetter() != 'N' || right->currentLetter() != 'N')
    return refuse(frame, "type mismatch on >> ");
  const int32_t value = TruncInt32(left->get_vekdouble());
  const int count = static_cast<int>(static_cast<uint32_t>(TruncInt32(right->get_vekdouble())) % 32u);
  SetNumber(*this, static_cast<double>(value >> count));
  return 0;
}

// ---- Comparisons ------------------------------------------------------------------------

bool tCompare::holds(int order) const {
  switch (kind) {
    case 0:
    case 1:
      return order == 0;
    case 2:
      return order == -1;
    case 3:
      return order != 1;
    case 4:
      return order == 1;
    case 5:
      return order != -1;
    case 6:
      return order != 0;
    default:
      return false;
  }
}

bool tCompare::soft(tLocalEnv* frame) const {
  if (kind == 1) return false;
  return !(frame && frame->app && frame->app->getGlobalExact());
}

namespace {

bool CursorMode(tLocalEnv* frame) { return frame && frame->app && frame->app->cursorMode; }

// The result of a comparison with NIL on a side, by operator: left and right
// NIL, left NIL only, right NIL only.
constexpr bool kNilTable[7][3] = {
    {true, false, false},  // =
    {true, false, false},  // ==
    {false, true, true},   // <
    {true, false, false},  // <=
    {true, false, true},   // >
    {true, false, false},  // >=
    {false, true, true},   // !=
};

}  // namespace

int tCompare::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!runTerms(frame, debugger)) return refuseCompare(frame);
  const char a = left->currentLetter(), b = right->currentLetter();
  if (a == 'U' || b == 'U') {
    const int column = a == 'U' && b == 'U' ? 0 : a == 'U' ? 1 : 2;
    const unsigned k = static_cast<unsigned char>(kind);
    SetLogical(*this, k < 7 && kNilTable[k][column]);
    return 0;
  }
  if (a != 'O' && a != b) return refuseCompare(frame);
  const int order =
      left->_compare(*right, a, b, soft(frame) ? 1 : 0, CursorMode(frame) ? 0 : 1, frame, debugger);
  SetLogical(*this, holds(order < 0 ? -1 : order > 0 ? 1 : 0));
  return 0;
}

int tCompare_EQ_IV_NIL::run(tLocalEnv* frame, tDebugger* debugger) {
  DebuggerStep(debugger, frame, this);
  if (!left) return refuseCompare(frame);
  left->run(frame, debugger);
  SetLogical(*this, left->currentLetter() == 'U');
  return 0;
}

int tCompare_NE_IV_NIL::run(tLocalEnv* frame, tDebugger* debugger) {
  DebuggerStep(debugger, frame, this);
  if (!left) return refuseCompare(frame);
  left->run(frame, debugger);
  SetLogical(*this, left->currentLetter() != 'U');
  return 0;
}

int tCompare_CMP_IV_C::run(tLocalEnv* frame, tDebugger* debugger) {
  DebuggerStep(debugger, frame, this);
  if (!left || !right) return refuseCompare(frame);
  left->run(frame, debugger);
  const char a = left->currentLetter();
  if (a == 'U') {
    if (kind == 0 || kind == 1 || kind == 6) {
      SetLogical(*this, kind == 6);
      return 0;
    }
    return refuseCompare(frame);
  }
  if (a != 'C') return refuseCompare(frame);
  // The constant's own rules (a prefix match under soft comparison, an empty
  // constant equal only to an empty text) are those of the value model.
  const int order = left->_compare(*right, 'C', 'C', soft(frame) ? 1 : 0, CursorMode(frame) ? 0 : 1, frame, nullptr);
  SetLogical(*this, holds(order < 0 ? -1 : order > 0 ? 1 : 0));
  return 0;
}

int tCompare_CMP_IV_N::run(tLocalEnv* frame, tDebugger* debugger) {
  DebuggerStep(debugger, frame, this);
  if (!left || !right) return refuseCompare(frame);
  left->run(frame, debugger);
  const char a = left->currentLetter();
  if (a == 'U') {
    SetLogical(*this, kind == 6);
    return 0;
  }
  if (a != 'N') return refuseCompare(frame);
  const double d = left->get_vekdouble() - right->get_vekdouble();
  SetLogical(*this, holds(d < -5e-8 ? -1 : d > 5e-8 ? 1 : 0));
  return 0;
}

// ---- Unary operators --------------------------------------------------------------------

tUnary::~tUnary() { delete operand; }

void tUnary::ForceSourceLine(unsigned l) {
  tInstrVar::ForceSourceLine(l);
  if (operand) operand->ForceSourceLine(l);
}

void tUnary::reset() {
  tInstrVar::reset();
  if (operand) operand->reset();
}

void tUnary::newValue() {
  tInstrVar::newValue();
  if (operand) operand->newValue();
}

void tUnary::deleteValue() {
  tInstrVar::deleteValue();
  if (operand) operand->deleteValue();
}

void tUnary::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (operand) operand->link(program, function);
}

int tUnary::run(tLocalEnv* frame, tDebugger* debugger) {
  DebuggerStep(debugger, frame, this);
  static constexpr const char* kMismatch[] = {"type mismatch on unary + ", "type mismatch on unary - ",
                                              "type mismatch on .NOT. "};
  if (op < 0 || op > 2) return 0;
  const char a = operand ? (operand->run(frame, debugger), operand->currentLetter()) : 'X';
  switch (op * 256 + a) {
    case 0 * 256 + 'C':
      *this = operand->get_tString();
      return 0;
    case 0 * 256 + 'N':
      SetNumber(*this, operand->get_vekdouble());
      return 0;
    case 1 * 256 + 'N':
      SetNumber(*this, -operand->get_vekdouble());
      return 0;
    case 0 * 256 + 'F':
    case 1 * 256 + 'F':
      if (Type() != 'F') ValueType('F');
      if (!Data()->dec) Data()->dec = new tDecimal(16, 2);
      if (tDecimal* source = operand->get_tDecimal()) Data()->dec->copy(source);
      if (op == 1) Data()->dec->invertSignal();
      return 0;
    case 2 * 256 + 'L':
      SetLogical(*this, static_cast<unsigned char>(*operand) == 0);
      return 0;
    case 2 * 256 + 'U':
      SetLogical(*this, true);
      return 0;
    case 2 * 256 + 'N':
      SetLogical(*this, operand->get_vekdouble() == 0.0);
      return 0;
    default: {
      tInstrVar* value = RaiseRecoverable(frame, 2, 33, vekTr(kMismatch[static_cast<int>(op)]).Str(), line);
      if (value && value != this) assign(*value);
      return InsideTry(frame) ? 4096 : 0;
    }
  }
}

// ---- Increment and decrement ------------------------------------------------------------

tIncr::~tIncr() { delete operand; }

void tIncr::ForceSourceLine(unsigned l) {
  tInstrVar::ForceSourceLine(l);
  if (operand) operand->ForceSourceLine(l);
}

void tIncr::reset() {
  tInstrVar::reset();
  if (operand) operand->reset();
}

void tIncr::newValue() {
  tInstrVar::newValue();
  if (operand) operand->newValue();
}

void tIncr::deleteValue() {
  tInstrVar::deleteValue();
  if (operand) operand->deleteValue();
}

void tIncr::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (operand) operand->link(program, function);
}

int tIncr::step(tLocalEnv* frame, tDebugger* debugger, double by) {
  DebuggerStep(debugger, frame, this);
  if (!operand) return 0;
  const tReplayAfter replay(frame, operand);
  operand->run(frame, debugger);
  const bool postfix = position != 0;
  if (postfix) assign(*operand);
  // Anything but a number or a date is left as it is, without an error.
  switch (operand->currentLetter()) {
    case 'N':
      *operand = operand->get_vekdouble() + by;
      break;
    case 'D':
      *operand = Day(operand) + static_cast<long double>(by);
      break;
    default:
      break;
  }
  if (!postfix) assign(*operand);
  return 0;
}

int tIncr::run(tLocalEnv* frame, tDebugger* debugger) { return step(frame, debugger, 1); }

int tDecr::run(tLocalEnv* frame, tDebugger* debugger) { return step(frame, debugger, -1); }

// ---- Writing a specialised comparison ---------------------------------------------------

// The reader has no class for the specialised codes: the node is written as
// the comparison it was read from, terms and operator byte included.
template <int Code>
void tCompareCoded<Code>::save(tInstrVarStream* stream) {
  tCompare plain(static_cast<unsigned>(this->line), this->kind);
  plain.forcedLine = this->forcedLine;
  plain.left = this->left;
  plain.right = this->right;
  struct Release {
    tCompare& node;
    ~Release() { node.left = node.right = nullptr; }
  } release{plain};
  plain.save(stream);
}

template class tCompareCoded<4000>;
template class tCompareCoded<4001>;
template class tCompareCoded<4002>;
template class tCompareCoded<4003>;
