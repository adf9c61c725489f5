// Printing comparisons, unary operators, increments, shifts and the inline
// built-ins: back as Norel source, as C++ over the stack calculator, and as
// the expression text of a query dialect.
#include <cstdio>
#include <cstring>

#include "lib_base/hosthooks.h"
#include "lib_base/vektr.h"
#include "vm/afld.h"
#include "vm/env.h"
#include "vm/operators.h"
#include "vm/parmiv.h"
#include "vm/srcfile.h"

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

// A term as an operand of Norel text: an inline assignment (and, where asked,
// an expression list) in parentheses on the term's own line; the frame is
// told while an expression list prints.
bool PrintTerm(tInstrVar* term, tLocalEnv* frame, tSrcFile& out, bool parenthesiseList) {
  if (!term) return false;
  const int kind = term->eType();
  const bool isList = kind == 2;
  const bool enclose = kind == 36 || (isList && parenthesiseList);
  if (enclose) At(out, term->line) += "(";
  if (isList && frame) frame->exprListFlag = 1;
  const bool ok = term->transNorel(frame, out);
  if (isList && frame) frame->exprListFlag = 0;
  if (enclose) At(out, term->line) += ")";
  return ok;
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
  if (!PrintTerm(left, frame, target, true)) return false;
  if (kind >= 0 && kind <= 6) At(target, line) += kCompareNorel[static_cast<int>(kind)];
  return PrintTerm(right, frame, target, false);
}

bool tCompare::transCpp(tLocalEnv* frame, tSrcFile& target) {
  if (!left || !left->transCpp(frame, target)) return true;
  Push(target);
  if (right && right->transCpp(frame, target)) Push(target);
  tString line("__rpnCalc.Cmp(");
  line += kind >= 0 && kind <= 6 ? kCompareCpp[static_cast<int>(kind)] : "";
  line += ");";
  Operation(target, line.Str());
  return true;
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

// ---- Unary operators ---------------------------------------------------------------------------

bool tUnary::transNorel(tLocalEnv* frame, tSrcFile& target) {
  static const char* const opening[3] = {"+ (", "- (", ".not. ("};
  if (op < 0 || op > 2 || !operand) return false;
  At(target, line) += opening[static_cast<int>(op)];
  const bool isList = operand->eType() == 2;
  if (isList && frame) frame->exprListFlag = 1;
  const bool ok = operand->transNorel(frame, target);
  if (isList && frame) frame->exprListFlag = 0;
  At(target, line) += ")";
  return ok;
}

bool tUnary::transCpp(tLocalEnv* frame, tSrcFile& target) {
  static const char* const operation[3] = {"__rpnCalc.UnaryPlus();", "__rpnCalc.UnaryMinus();", "__rpnCalc.UnaryNot();"};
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

namespace {
bool PrintShift(tSum& node, tLocalEnv* frame, tSrcFile& target, const char* middle) {
  At(target, node.line) += "(";
  if (!PrintTerm(node.left, frame, target, false)) return false;
  At(target, node.line) += middle;
  if (!PrintTerm(node.right, frame, target, false)) return false;
  At(target, node.line) += ")";
  return true;
}
}  // namespace

bool tLeftShift::transNorel(tLocalEnv* frame, tSrcFile& target) { return PrintShift(*this, frame, target, ") << ("); }
bool tLeftShift::transCpp(tLocalEnv*, tSrcFile&) { return false; }
bool tLeftShift::translate(tLocalEnv*, eLanguage, const char*, tString&) { return false; }

bool tRightShift::transNorel(tLocalEnv* frame, tSrcFile& target) { return PrintShift(*this, frame, target, ") >> ("); }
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

bool In(int code, std::initializer_list<int> codes) {
  for (int c : codes)
    if (c == code) return true;
  return false;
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
