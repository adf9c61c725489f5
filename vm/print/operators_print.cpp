// Printing the operators (arithmetic, logical, substring, comparisons, unary,
// increments, shifts) and the inline built-ins: back as Norel source, as C++
// over the stack calculator, and as the expression text of a query dialect.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "lib_base/hosthooks.h"
#include "lib_base/vektr.h"
#include "vm/values/afld.h"
#include "vm/env/env.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/parmiv.h"
#include "vm/print/srcfile.h"

namespace {

const char kUse[] = "__rpnCalc.Use()";
const char kNotSupported[] = "#NOT_SUPPORTED#";

// The buffer line of a source line; line 0 means the last line written.
tString& At(tSrcFile& out, int line) { return *out.line(line > 0 ? line : out.lastLine()); }

// The pending operand goes on the calculator's stack (by reference for the
// increments), unless it is already there.
void Push(tSrcFile& out, const char* enter = "__rpnCalc.Enter(") {
  if (strcmp(out.expr.Str(), kUse) != 0) {
    tString& text = *out.line(-1);
    text += enter;
    text += out.expr;
    text += ");";
  }
  out.expr = tString();
}

void Operation(tSrcFile& out, const char* line) {
  *out.line(-1) += line;
  out.expr = kUse;
}

// A term as an operand of Norel text, in parentheses on the term's own line
// when asked. With `listFlag` the frame is told while a term that is an
// expression list prints, so that the list prints as one expression.
bool PrintTerm(tInstrVar* term, tLocalEnv* frame, tSrcFile& out, bool listFlag, bool enclose) {
  if (!term) return false;
  const bool flagged = listFlag && term->eType() == 2 && frame;
  if (enclose) At(out, term->line) += "(";
  if (flagged) frame->exprListFlag = 1;
  const bool ok = term->transNorel(frame, out);
  if (flagged) frame->exprListFlag = 0;
  if (enclose) At(out, term->line) += ")";
  return ok;
}

bool Kind(tInstrVar* term, std::initializer_list<int> kinds) {
  if (!term) return false;
  const int kind = term->eType();
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}

// "(" L middle R ")" with the terms flagged as asked.
bool PrintEnclosed(tSum& node, tLocalEnv* frame, tSrcFile& target, const char* middle, bool leftFlag = true,
                   bool rightFlag = true) {
  At(target, node.line) += "(";
  if (!PrintTerm(node.left, frame, target, leftFlag, false)) return false;
  At(target, node.line) += middle;
  if (!PrintTerm(node.right, frame, target, rightFlag, false)) return false;
  At(target, node.line) += ")";
  return true;
}

// Translates a term into a fresh text.
bool TranslateTerm(tInstrVar* term, tLocalEnv* frame, eLanguage language, const char* separator, tString& text) {
  text = tString();
  return term && term->translate(frame, language, separator, text);
}

bool Contains(const tString& text, const char* what) { return text.Len() > 0 && strstr(text.Str(), what) != nullptr; }

bool Is(const tString& text, const char* what) { return strcmp(text.Str(), what) == 0; }

void AppendIfAny(tString& out, const tString& piece) {
  if (piece.Len() > 0) out += piece;
}

}  // namespace

// ---- Comparisons ---------------------------------------------------------------------------

namespace {

const char* const kCompareNorel[7] = {"=", "==", "<", "<=", ">", ">=", "<>"};
const char* const kCompareCpp[7] = {"eEq", "eAEq", "eLe", "eLeEq", "eGr", "eGrEq", "eDif"};

// The operator text by dialect code (null: the dialect has none).
const char* CompareText(int language, int kind) {
  static const char* const english[7] = {" equal to ",  " equal to ",           " less than ", " less or equal than ",
                                         " greather than ", " greather or equal than ", " not equal "};
  static const char* const xbase[7] = {"=", "==", "<", "<=", ">", ">=", "<>"};
  static const char* const xbaseExact[7] = {"=", "=", "<", "<=", ">", ">=", "<>"};
  static const char* const spaced[7] = {" = ", " = ", " < ", " <= ", " > ", " >= ", " != "};
  static const char* const starred[7] = {" *EQ ", " *EQ ", " *LT ", " *LE ", " *GT ", " *GE ", " *NE "};
  static const char* const sql[7] = {"=", "=", "<", "<=", ">", ">=", "!="};
  if (kind < 0 || kind > 6) return nullptr;
  switch (language) {
    case 0:
      return english[kind];
    case 3:
    case 9:
    case 12:
      return xbase[kind];
    case 7:
      return xbaseExact[kind];
    case 21:
      return spaced[kind];
    case 4:
    case 5:
      return starred[kind];
    default:
      return language >= 16 && language <= 20 ? sql[kind] : nullptr;
  }
}

// An empty text literal compares as one blank under the orderings.
void BlankEmptyLiteral(tString& text) {
  if (Is(text, "\"\"")) text = "\" \"";
  if (Is(text, "''")) text = "' '";
}

// The width a term has in the c-tree expression: a field's defined length,
// else (exact) the content of a quoted literal or (ordering) the whole text.
bool FieldWidth(tInstrVar* term, int& width) {
  if (term->ContentKind() != ckField || !term->Content()->data.fld) return false;
  width = term->Content()->data.fld->Size();
  return true;
}

// Code 11: the comparison as C over the c-tree record, by the terms' types.
bool CompareForCTree(tCompare& node, tLocalEnv* frame, const tString& l, const tString& r, tString& out) {
  auto letter = [&](tInstrVar* term) {
    if (term->currentLetter() == 'U') term->run(frame, nullptr);
    return term->currentLetter();
  };
  const char a = letter(node.left), b = letter(node.right);
  if (a != b) {
    vekprintf("%s", vekTr("\nTranslate Error - compare different types\n").Str());
    return false;
  }
  static const char* const numeric[7] = {"==", nullptr, "<", "<=", ">", ">=", "!="};
  static const char* const suffix[7] = {"==0", nullptr, "<0", "<=0", ">0", ">=0", "!=0"};
  const int kind = node.kind;
  if (kind < 0 || kind > 6) return false;
  if (a == 'N' || a == 'L') {
    if (!numeric[kind]) return false;
    out += l;
    out += numeric[kind];
    out += r;
    return true;
  }
  if (a != 'C' && a != 'D') return false;
  int lw = 0, rw = 0;
  const bool lf = FieldWidth(node.left, lw), rf = FieldWidth(node.right, rw);
  char text[48];
  if (kind == 1) {
    if (!lf) lw = l.Len() - 2;
    if (!rf) rw = r.Len() - 2;
    if (!lf && !rf) {
      lw &= 0xFFFF;
      rw &= 0xFFFF;
    }
    if (lw != rw) {
      out += "0";
      return true;
    }
    snprintf(text, sizeof text, ",%d)==0", lw);
  } else {
    if (!lf) lw = l.Len();
    if (!rf) rw = r.Len();
    snprintf(text, sizeof text, ",%d)%s", lw < rw ? lw : rw, suffix[kind]);
  }
  out += "strncmp(";
  out += l;
  out += ",";
  out += r;
  out += text;
  return true;
}

}  // namespace

bool tCompare::transNorel(tLocalEnv* frame, tSrcFile& target) {
  // An inline assignment or an expression list on the left goes in
  // parentheses; on the right only an inline assignment does.
  if (!PrintTerm(left, frame, target, true, Kind(left, {36, 2}))) return false;
  if (kind >= 0 && kind <= 6) At(target, line) += kCompareNorel[static_cast<int>(kind)];
  return PrintTerm(right, frame, target, true, Kind(right, {36}));
}

bool tCompare::transCpp(tLocalEnv* frame, tSrcFile& target) {
  tString line("__rpnCalc.Cmp(");
  line += kind >= 0 && kind <= 6 ? kCompareCpp[static_cast<int>(kind)] : "";
  line += ");";
  return binaryCpp(frame, target, line.Str());
}

bool tCompare::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  const int code = static_cast<int>(language);
  tString l, r;
  if (!TranslateTerm(left, frame, language, separator, l) || !TranslateTerm(right, frame, language, separator, r))
    return false;
  if ((code == 4 || code == 5 || code == 21) && (Is(l, kNotSupported) || Is(r, kNotSupported))) {
    out += kNotSupported;
    return true;
  }
  if (code == 11) return CompareForCTree(*this, frame, l, r, out);
  const char* op = CompareText(code, kind);
  if (!op) return false;
  if ((code == 3 || code == 7 || code == 9 || code == 12) && kind >= 2 && kind <= 5) {
    BlankEmptyLiteral(l);
    BlankEmptyLiteral(r);
  }
  if (code == 7 && kind == 0 && r.Len() > 0 && (r.Str()[0] == '\'' || r.Str()[0] == '"')) {
    // The target's "=" is exact: compare only as far as the literal goes.
    char width[24];
    snprintf(width, sizeof width, ",%d)", r.Len() - 2);
    tString prefix(" left(");
    prefix += l;
    prefix += width;
    l = prefix;
  }
  tString text;
  AppendIfAny(text, l);
  text += op;
  AppendIfAny(text, r);
  const bool replaces = code == 3 || code == 4 || code == 5 || code == 7 || code == 9 || code == 12 || code == 21;
  if (replaces) out = text;
  else out += text;
  return true;
}

// ---- Binary arithmetic and logical operators ---------------------------------------------------

namespace {

// Both terms translated into texts of their own; false when either fails.
bool Both(tSum& node, tLocalEnv* frame, eLanguage language, const char* separator, tString& l, tString& r) {
  const bool left = TranslateTerm(node.left, frame, language, separator, l);
  const bool right = TranslateTerm(node.right, frame, language, separator, r);
  return left && right;
}

// A term's type letter; a NIL-typed term runs first so that its type is known.
char TypeOf(tInstrVar* term, tLocalEnv* frame) {
  if (term->currentLetter() == 'U') term->run(frame, nullptr);
  return term->currentLetter();
}

bool IsConstant(tInstrVar* term) { return Kind(term, {25, 121}); }

bool Unsupported(const tString& l, const tString& r, tString& out) {
  if (!Is(l, kNotSupported) && !Is(r, kNotSupported)) return false;
  out += kNotSupported;
  return true;
}

// before L middle R after, each term only when it has text.
void Join(tString& out, const char* before, const tString& l, const char* middle, const tString& r,
          const char* after = "") {
  out += before;
  AppendIfAny(out, l);
  out += middle;
  AppendIfAny(out, r);
  out += after;
}

bool In(int code, std::initializer_list<int> codes) {
  for (int c : codes)
    if (c == code) return true;
  return false;
}

bool Sql(int code) { return code >= 16 && code <= 20; }

// L and R in the plain-language description, the xBase and c-tree filters and
// the SQL dialects: what "-", "*" and "/" share.
bool ArithmeticCode(int code) { return In(code, {0, 3, 7, 11, 12}) || Sql(code); }

// A term of .AND. that counts in the IBM i and SQLite conditions: translated,
// and not a constant that is true (it adds nothing to a conjunction).
bool Counts(tInstrVar* term, bool translated) {
  if (!translated) return false;
  if (!term || term->eType() != 25) return true;
  switch (term->currentLetter()) {
    case 'L':
      return static_cast<unsigned char>(*term) == 0;
    case 'N': {
      const double x = term->get_vekdouble();
      return !(x >= 1 || x <= -1);
    }
    default:
      return true;
  }
}

// A term of .AND. or .OR. in parentheses when it is an .OR. node.
void AppendOperand(tString& out, tInstrVar* term, const tString& text) {
  const bool enclose = Kind(term, {21});
  if (enclose) out += "(";
  out += text;
  if (enclose) out += ")";
}

// The right term of .AND. or .OR. runs only inside a condition on the left
// value; the indentation steps back also when printing the right term throws.
bool ConditionalCpp(tSum& node, tLocalEnv* frame, tSrcFile& target, const char* condition, const char* operation) {
  if (!node.left || !node.left->transCpp(frame, target)) return true;
  Push(target);
  *target.line(-1) += condition;
  *target.line(-1) += "{";
  {
    struct Indent {
      tSrcFile& out;
      explicit Indent(tSrcFile& out_) : out(out_) { out.identLevel() += 2; }
      ~Indent() { out.identLevel() -= 2; }
    } indent(target);
    if (node.right && node.right->transCpp(frame, target)) Push(target);
    *target.line(-1) += operation;
  }
  *target.line(-1) += "}";
  target.expr = kUse;
  return true;
}

}  // namespace

bool tSum::binaryCpp(tLocalEnv* frame, tSrcFile& target, const char* operation) {
  if (!left || !left->transCpp(frame, target)) return true;
  Push(target);
  if (right && right->transCpp(frame, target)) Push(target);
  Operation(target, operation);
  return true;
}

bool tSum::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (!PrintTerm(left, frame, target, true, false)) return false;
  At(target, line) += "+";
  return PrintTerm(right, frame, target, true, false);
}

bool tSum::transCpp(tLocalEnv* frame, tSrcFile& target) { return binaryCpp(frame, target, "__rpnCalc.Sum();"); }

bool tSum::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  const int code = static_cast<int>(language);
  tString l, r;
  if (code == 11) {
    // Texts join into one literal, numbers add; a field or mixed types cannot.
    if (!left || !right || left->ContentKind() == ckField || right->ContentKind() == ckField) return false;
    if (!Both(*this, frame, language, separator, l, r)) return false;
    const char a = TypeOf(left, frame), b = TypeOf(right, frame);
    if (a != b) return false;
    if (a == 'N') {
      Join(out, "", l, "+", r);
      return true;
    }
    if (a != 'C' || l.Len() == 0 || r.Len() == 0) return false;
    out.Concat(l.Str(), l.Len() - 1);
    out.Concat(r.Str() + 1, r.Len() - 1);
    return true;
  }
  if (!In(code, {0, 3, 4, 5, 6, 7, 8, 12, 21}) && !Sql(code)) return false;
  if (!Both(*this, frame, language, separator, l, r)) return false;
  if (In(code, {4, 5, 21}) && Unsupported(l, r, out)) return true;
  Join(out, "", l, code == 4 || code == 5 ? " *CAT " : code == 21 ? " || " : code == 8 ? "," : "+", r);
  return true;
}

bool tSub::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (!PrintTerm(left, frame, target, true, false)) return false;
  At(target, line) += "-";
  return PrintTerm(right, frame, target, true, false);
}

bool tSub::transCpp(tLocalEnv* frame, tSrcFile& target) { return binaryCpp(frame, target, "__rpnCalc.Sub();"); }

bool tSub::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  tString l, r;
  if (!ArithmeticCode(static_cast<int>(language)) || !Both(*this, frame, language, separator, l, r)) return false;
  Join(out, "", l, "-", r);
  return true;
}

bool tMult::transNorel(tLocalEnv* frame, tSrcFile& target) { return PrintEnclosed(*this, frame, target, ") * ("); }

bool tMult::transCpp(tLocalEnv* frame, tSrcFile& target) { return binaryCpp(frame, target, "__rpnCalc.Mul();"); }

bool tMult::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  tString l, r;
  if (!ArithmeticCode(static_cast<int>(language)) || !Both(*this, frame, language, separator, l, r)) return false;
  Join(out, "(", l, ")*(", r, ")");
  return true;
}

bool tDiv::transNorel(tLocalEnv* frame, tSrcFile& target) { return PrintEnclosed(*this, frame, target, ") / ("); }

bool tDiv::transCpp(tLocalEnv* frame, tSrcFile& target) { return binaryCpp(frame, target, "__rpnCalc.Div();"); }

bool tDiv::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  tString l, r;
  if (!ArithmeticCode(static_cast<int>(language)) || !Both(*this, frame, language, separator, l, r)) return false;
  Join(out, "(", l, ")/(", r, ")");
  return true;
}

bool tMod::transNorel(tLocalEnv* frame, tSrcFile& target) {
  return PrintEnclosed(*this, frame, target, ") % (", false, false);
}

bool tMod::transCpp(tLocalEnv* frame, tSrcFile& target) { return binaryCpp(frame, target, "__rpnCalc.Mod();"); }

bool tMod::translate(tLocalEnv*, eLanguage, const char*, tString&) { return false; }

bool tPow::transNorel(tLocalEnv* frame, tSrcFile& target) {
  return PrintEnclosed(*this, frame, target, ") ^ (", false, false);
}

bool tPow::transCpp(tLocalEnv* frame, tSrcFile& target) { return binaryCpp(frame, target, "__rpnCalc.Pow();"); }

bool tPow::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  tString l, r;
  if (!In(static_cast<int>(language), {3, 7, 12}) || !Both(*this, frame, language, separator, l, r)) return false;
  Join(out, "(", l, ")^(", r, ")");
  return true;
}

bool tInStr::transNorel(tLocalEnv* frame, tSrcFile& target) {
  return PrintEnclosed(*this, frame, target, ") $ (", false, true);
}

bool tInStr::transCpp(tLocalEnv* frame, tSrcFile& target) { return binaryCpp(frame, target, "__rpnCalc.InStr();"); }

bool tInStr::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  const int code = static_cast<int>(language);
  tString l, r;
  if (!In(code, {3, 4, 5, 7, 12, 21}) || !Both(*this, frame, language, separator, l, r)) return false;
  if (In(code, {4, 5, 21}) && Unsupported(l, r, out)) return true;
  switch (code) {
    case 4:
      Join(out, " (", r, ") *CT (", l, ")");
      break;
    case 5:
      if (Contains(l, "\"")) Join(out, "", r, " *CT (", l, ")");
      else Join(out, " %NONNULL(", r, " \" \") *CT ", l);
      break;
    case 21:
      Join(out, " INSTR(", r, ",", l, ") > 0 ");
      if (!IsConstant(left)) Join(out, " AND LENGTH(", l, ") > 0 ", tString());
      if (!IsConstant(right)) Join(out, " AND LENGTH(", r, ") > 0 ", tString());
      break;
    default:
      Join(out, "(", l, ")$(", r, ")");
      break;
  }
  return true;
}

bool tOr::transNorel(tLocalEnv* frame, tSrcFile& target) { return PrintEnclosed(*this, frame, target, ") .or. ("); }

bool tOr::transCpp(tLocalEnv* frame, tSrcFile& target) {
  return ConditionalCpp(*this, frame, target, "if( !(vekboolean) __rpnCalc )", "__rpnCalc.Or();");
}

bool tOr::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  const int code = static_cast<int>(language);
  tString l, r;
  if (!In(code, {0, 3, 4, 5, 7, 9, 11, 12, 21}) && !Sql(code)) return false;
  if (!Both(*this, frame, language, separator, l, r)) return false;
  if (In(code, {4, 5, 21}) && Unsupported(l, r, out)) return true;
  if (code == 0 || Sql(code)) {
    Join(out, "", l, " or ", r);
  } else if (code == 9) {
    Join(out, "", l, " .or. ", r);
  } else if (code == 11) {
    if (TypeOf(left, frame) != 'L' || TypeOf(right, frame) != 'L') return false;
    Join(out, "(", l, ")||(", r, ")");
  } else {
    Join(out, "(", l, code == 4 || code == 5 ? ") *OR (" : code == 21 ? ") OR (" : ").or.(", r, ")");
  }
  return true;
}

bool tAnd::transNorel(tLocalEnv* frame, tSrcFile& target) {
  // .OR., assignments and expression lists keep their own grouping in
  // parentheses; so does an array element with constant indexes on the right.
  if (!PrintTerm(left, frame, target, true, Kind(left, {21, 36, 2}))) return false;
  At(target, line) += " .and. ";
  return PrintTerm(right, frame, target, true, Kind(right, {21, 36, 2, 97}));
}

bool tAnd::transCpp(tLocalEnv* frame, tSrcFile& target) {
  return ConditionalCpp(*this, frame, target, "if( (vekboolean) __rpnCalc )", "__rpnCalc.And();");
}

bool tAnd::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  const int code = static_cast<int>(language);
  tString l, r;
  if (code == 0 || Sql(code)) {
    // A term that cannot be translated is left out of the condition.
    const bool hasLeft = TranslateTerm(left, frame, language, separator, l);
    if (hasLeft) Join(out, "(", l, ")", tString());
    if (TranslateTerm(right, frame, language, separator, r)) {
      if (hasLeft && l.Len() > 0) out += " and ";
      Join(out, "(", r, ")", tString());
    }
    return true;
  }
  if (In(code, {3, 7, 12})) {
    if (!Both(*this, frame, language, separator, l, r)) return false;
    AppendOperand(out, left, l);
    out += ".and.";
    AppendOperand(out, right, r);
    return true;
  }
  if (In(code, {4, 5, 21})) {
    const bool hasLeft = TranslateTerm(left, frame, language, separator, l);
    const bool hasRight = TranslateTerm(right, frame, language, separator, r);
    if (Is(l, kNotSupported) && Is(r, kNotSupported)) {
      out += kNotSupported;
      return true;
    }
    if (frame && frame->app && frame->app->strictTranslation && (!hasLeft || !hasRight)) return false;
    const bool leftCounts = Counts(left, hasLeft), rightCounts = Counts(right, hasRight);
    if (!leftCounts && !rightCounts) return false;
    if (leftCounts) AppendOperand(out, left, l);
    if (leftCounts && rightCounts) out += code == 21 ? " AND " : " *AND ";
    if (rightCounts) AppendOperand(out, right, r);
    return true;
  }
  if (code == 9) {
    if (Both(*this, frame, language, separator, l, r)) vekprintf("%s", "tAnd::translate in Btrieve! - verify");
    return true;
  }
  if (code == 11) {
    if (!Both(*this, frame, language, separator, l, r)) return false;
    if (TypeOf(left, frame) != 'L' || TypeOf(right, frame) != 'L') return false;
    Join(out, "(", l, ")&&(", r, ")");
    return true;
  }
  return false;
}

// ---- Unary operators ---------------------------------------------------------------------------

bool tUnary::transNorel(tLocalEnv* frame, tSrcFile& target) {
  static const char* const opening[3] = {"+ (", "- (", ".not. ("};
  if (op < 0 || op > 2 || !operand) return false;
  At(target, line) += opening[static_cast<int>(op)];
  const bool ok = PrintTerm(operand, frame, target, true, false);
  At(target, line) += ")";
  return ok;
}

bool tUnary::transCpp(tLocalEnv* frame, tSrcFile& target) {
  static const char* const operation[3] = {"__rpnCalc.UnaryPlus();", "__rpnCalc.UnaryMinus();",
                                           "__rpnCalc.UnaryNot();"};
  if (op < 0 || op > 2) return false;
  if (!operand || !operand->transCpp(frame, target)) return true;
  Push(target);
  Operation(target, operation[static_cast<int>(op)]);
  return true;
}

bool tUnary::translate(tLocalEnv* frame, eLanguage language, const char* separator, tString& out) {
  const int code = static_cast<int>(language);
  if (op < 0 || op > 2 || !operand) return false;
  if (code >= 16 && code <= 20) {
    // The prefix goes first and the operand straight after it.
    out += op == 0 ? "+" : op == 1 ? "-" : " not ";
    return operand->translate(frame, language, separator, out);
  }
  const bool starred = code == 4 || code == 5;
  const bool spaced = code == 21;
  const bool xbase = code == 3 || code == 7 || code == 12;
  if (!starred && !spaced && !xbase && code != 0 && code != 11) return false;
  tString text;
  if (!TranslateTerm(operand, frame, language, separator, text)) return false;
  if ((starred || spaced) && Contains(text, kNotSupported)) {
    out += kNotSupported;
    return true;
  }
  tString result;
  if (op == 0) {
    if (starred || spaced) {
      result = starred ? " *CAT " : " || ";
      if (text.Len() > 0) {
        result += "(";
        result += text;
        result += ")";
      }
    } else {
      result = "+";
      result += text;
    }
  } else if (op == 1) {
    result = starred || spaced ? " -" : "-";
    result += text;
  } else {
    result = code == 0 ? " not " : xbase ? ".not.(" : code == 11 ? "!(" : starred ? " *NOT (" : " NOT (";
    result += text;
    if (code != 0) result += ")";
  }
  out += result;
  return true;
}

// ---- Increments and decrements -------------------------------------------------------------

bool tIncr::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (!operand) return false;
  if (position == 0) At(target, line) += symbol();
  const bool ok = operand->transNorel(frame, target);
  if (position != 0) At(target, line) += symbol();
  return ok;
}

bool tIncr::transCpp(tLocalEnv* frame, tSrcFile& target) {
  if (operand && operand->transCpp(frame, target)) Push(target, "__rpnCalc.EnterRef(");
  Operation(target, cppOperation());
  return true;
}

bool tIncr::translate(tLocalEnv*, eLanguage, const char*, tString&) { return false; }

// ---- Shifts ------------------------------------------------------------------------------------

bool tLeftShift::transNorel(tLocalEnv* frame, tSrcFile& target) {
  return PrintEnclosed(*this, frame, target, ") << (");
}
bool tLeftShift::transCpp(tLocalEnv*, tSrcFile&) { return false; }
bool tLeftShift::translate(tLocalEnv*, eLanguage, const char*, tString&) { return false; }

bool tRightShift::transNorel(tLocalEnv* frame, tSrcFile& target) {
  return PrintEnclosed(*this, frame, target, ") >> (");
}
bool tRightShift::transCpp(tLocalEnv*, tSrcFile&) { return false; }
bool tRightShift::translate(tLocalEnv*, eLanguage, const char*, tString&) { return false; }

// ---- Inline built-ins: the shared argument list ---------------------------------------------

bool tOneParmInstr::printArguments(tLocalEnv* frame, tSrcFile& target) {
  if (!parms[0] || !parms[0]->transNorel(frame, target)) return false;
  for (int i = 1; i < slotCount(); ++i) {
    if (!parms[i]) continue;
    At(target, line) += ",";
    if (!parms[i]->transNorel(frame, target)) return false;
  }
  return true;
}

void tOneParmInstr::pushArguments(tLocalEnv* frame, tSrcFile& target) {
  for (int i = 0; i < slotCount(); ++i)
    if (parms[i] && parms[i]->transCpp(frame, target)) Push(target);
}

bool tOneParmInstr::translateArguments(tLocalEnv* frame, eLanguage language, const char* separator, tString& out,
                                       const char* between) {
  const int code = static_cast<int>(language);
  const int slots = slotCount();
  const bool sql = code >= 16 && code <= 20;
  if (code == 10) {
    // Bare arguments separated by ","; every slot of the class must be there.
    if (!parms[0] || !parms[0]->translate(frame, language, separator, out)) return false;
    for (int i = 1; i < slots; ++i) {
      if (!parms[i]) return false;
      out += ",";
      if (!parms[i]->translate(frame, language, separator, out)) return false;
    }
    return true;
  }
  if (slots == 1 && code == 8) return parms[0] && parms[0]->translate(frame, language, separator, out);
  const bool listed = code == 3 || code == 7 || code == 12 || sql || code == 4 || code == 5 || code == 21 ||
                      (slots == 1 && (code == 11));
  if (!listed) return false;
  tString first("(");
  if (!parms[0] || !parms[0]->translate(frame, language, separator, first)) return false;
  out += first;
  for (int i = 1; i < slots; ++i) {
    if (!parms[i]) continue;
    // The caller's separator stands between arguments in the starred and
    // spaced dialects (and for the third argument in the SQL ones).
    const bool ownSeparator = code == 4 || code == 5 || code == 21 || (i == 2 && sql);
    if (ownSeparator) {
      if (between) out += between;
      else if (separator) out += separator;
    } else {
      out += ",";
    }
    if (!parms[i]->translate(frame, language, separator, out)) return false;
  }
  return true;
}

// ---- Inline built-ins: each function's forms ----------------------------------------------------

namespace {

const char* CppOperation(int code) {
  switch (code) {
    case 80:
      return "__rpnCalc.Substr2();";
    case 81:
      return "__rpnCalc.Substr3();";
    case 82:
      return "__rpnCalc.Trim();";
    case 83:
      return "__rpnCalc.RTrim();";
    case 84:
      return "__rpnCalc.LTrim();";
    case 85:
      return "__rpnCalc.Lower();";
    case 86:
      return "__rpnCalc.Upper();";
    case 87:
      return "__rpnCalc.Len();";
    case 88:
      return "__rpnCalc.Round();";
    case 89:
      return "__rpnCalc.Val();";
    default:
      return "__rpnCalc.StrZero();";
  }
}

// What a function prints in a dialect: a name before the argument list, the
// marker of a function the dialect cannot run, the first argument bare, or
// nothing at all.
enum class Form { none, list, marker, bare, call };
struct SqlForm {
  Form form = Form::none;
  const char* name = "";
};

SqlForm FormOf(int node, int code) {
  const bool sql = code >= 16 && code <= 20;
  if (code == 8) return {Form::bare};
  switch (node) {
    case 80:
    case 81:
      if (In(code, {3, 7, 12, 21})) return {Form::list, " SUBSTR"};
      if (In(code, {4, 5})) return {Form::list, "%SST"};
      return {};
    case 82:
      return In(code, {3, 4, 7, 12, 21}) ? SqlForm{Form::list, " TRIM"} : SqlForm{};
    case 83:
      return In(code, {3, 7, 12}) ? SqlForm{Form::list, " RTRIM"} : SqlForm{};
    case 84:
      return In(code, {3, 7, 12}) ? SqlForm{Form::list, " LTRIM"} : SqlForm{};
    case 85:
    case 86:
      if (code == 5) return {Form::marker};
      return In(code, {3, 4, 7, 12}) ? SqlForm{Form::list, node == 86 ? " UPPER" : " LOWER"} : SqlForm{};
    case 87:
      if (code == 5) return {Form::marker};
      if (In(code, {3, 4, 7, 12, 18})) return {Form::list, " LEN"};
      if (code == 11) return {Form::list, " strlen"};
      if (In(code, {16, 17, 19, 20})) return {Form::list, " LENGTH"};
      return {};
    case 88:
      if (code == 5) return {Form::marker};
      return In(code, {3, 4, 7, 12}) || sql ? SqlForm{Form::list, " ROUND"} : SqlForm{};
    case 89:
      if (code == 5) return {Form::marker};
      if (In(code, {3, 4, 7, 12, 21})) return {Form::call, "VAL("};
      if (code == 11) return {Form::call, "atof("};
      return {};
    case 90:
      if (code == 5) return {Form::marker};
      return In(code, {3, 4, 7, 12}) ? SqlForm{Form::list, " STRZERO"} : SqlForm{};
    default:
      return {};
  }
}

}  // namespace

template <int Code, class Base, bool Fold>
bool tInlineCall<Code, Base, Fold>::transNorel(tLocalEnv* frame, tSrcFile& target) {
  tString opening(" ");
  opening += this->name();
  opening += "(";
  At(target, this->line) += opening;
  if (!this->printArguments(frame, target)) return false;
  At(target, this->line) += ")";
  return true;
}

template <int Code, class Base, bool Fold>
bool tInlineCall<Code, Base, Fold>::transCpp(tLocalEnv* frame, tSrcFile& target) {
  this->pushArguments(frame, target);
  Operation(target, CppOperation(Code));
  return true;
}

template <int Code, class Base, bool Fold>
bool tInlineCall<Code, Base, Fold>::translate(tLocalEnv* frame, eLanguage language, const char* separator,
                                              tString& out) {
  const int code = static_cast<int>(language);
  const SqlForm form = FormOf(Code, code);
  tInstrVar* first = this->parms[0];
  tString text;
  switch (form.form) {
    case Form::none:
      return false;
    case Form::marker:
      out += kNotSupported;
      return true;
    case Form::bare:
      if (!first || !first->translate(frame, language, separator, text)) return false;
      out += text;
      return true;
    case Form::call:
      text = form.name;
      if (!first || !first->translate(frame, language, separator, text)) return false;
      break;
    case Form::list: {
      // StrZero in its exact-compare dialect leads with the caller's separator.
      if (Code == 90 && code == 7 && separator) text = separator;
      text += form.name;
      // %SST takes its arguments separated by blanks.
      const bool blanks = (Code == 80 || Code == 81) && (code == 4 || code == 5);
      if (!this->translateArguments(frame, language, separator, text, blanks ? " " : nullptr)) return false;
      if ((Code == 80 || Code == 81) && code == 21 && Contains(text, kNotSupported)) {
        out += kNotSupported;
        return true;
      }
      break;
    }
  }
  out += text;
  out += ")";
  return true;
}

template class tInlineCall<80, tTwoParmInstr, true>;
template class tInlineCall<81, tThreeParmInstr, true>;
template class tInlineCall<82, tOneParmInstr, true>;
template class tInlineCall<83, tOneParmInstr, true>;
template class tInlineCall<84, tOneParmInstr, true>;
template class tInlineCall<85, tOneParmInstr, true>;
template class tInlineCall<86, tOneParmInstr, true>;
template class tInlineCall<87, tOneParmInstr, true>;
template class tInlineCall<88, tTwoParmInstr, false>;
template class tInlineCall<89, tOneParmInstr, true>;
template class tInlineCall<90, tThreeParmInstr, true>;
template class tInlineCall<91, tOneParmInstr, false>;
