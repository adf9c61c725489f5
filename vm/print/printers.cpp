// Printing the statements back: as Norel source that keeps every statement
// on its own line, and as C++ over the calculator runtime.
#include <cstdio>
#include <cstring>

#include "lib_base/vektr.h"
#include "vm/nodes/assign.h"
#include "vm/nodes/begseq.h"
#include "vm/nodes/blocks.h"
#include "vm/env/env.h"
#include "vm/print/srcfile.h"

namespace {
// The buffer line of a source line; line 0 means the last line written.
tString& At(tSrcFile& out, int line) { return *out.line(line > 0 ? line : out.lastLine()); }
tString& Last(tSrcFile& out) { return *out.line(out.lastLine()); }
tString& Next(tSrcFile& out) { return *out.line(out.lastLine() + 1); }
// A new C++ line at the current indentation.
void Emit(tSrcFile& out, const char* text) { *out.line(-1) += text; }
void Emit(tSrcFile& out, const char* before, const tString& middle, const char* after) {
  tString& text = *out.line(-1);
  text += before;
  text += middle;
  text += after;
}

bool HasText(const tString& text) {
  for (int i = 0; i < text.Len(); ++i)
    if (text.Str()[i] != ' ') return true;
  return false;
}

// The real line of a list's first statement, else the list's own.
int FirstRealLine(tStatList& list) {
  const int first = list.Count() > 0 ? list[0]->RealSourceLine() : 0;
  return first != 0 ? first : list.line;
}

bool IsNil(tInstrVar* node) { return node && node->eType() == 26; }
bool IsList(tInstrVar* node) { return node && node->eType() == 2; }

// Nested blocks step the indentation by 2, also when a child fails.
class tIndent {
 public:
  explicit tIndent(tSrcFile& out_) : out(out_) { out.identLevel() += 2; }
  ~tIndent() { out.identLevel() -= 2; }
  tIndent(const tIndent&) = delete;
  tIndent& operator=(const tIndent&) = delete;

 private:
  tSrcFile& out;
};

// A statement list standing where an expression goes prints as a
// parenthesised list joined with ", ".
bool PrintExpression(tInstrVar* node, tLocalEnv* frame, tSrcFile& out, int parenLine) {
  if (!IsList(node)) return node->transNorel(frame, out);
  At(out, parenLine) += "(";
  if (frame) frame->exprListFlag = 1;
  const bool ok = node->transNorel(frame, out);
  if (frame) frame->exprListFlag = 0;
  At(out, parenLine) += ")";
  return ok;
}

// The pending operand goes on the calculator's stack.
void Enter(tSrcFile& out) {
  if (out.expr.Len() > 0 && strcmp(out.expr.Str(), "__rpnCalc.Use()") != 0) Emit(out, "__rpnCalc.Enter(", out.expr, ");");
  out.expr = tString();
}
}  // namespace

// ---- Loops -----------------------------------------------------------------------------

bool tForStmt::transNorel(tLocalEnv* frame, tSrcFile& out) {
  if (!init || !limit || !step || !body) return false;
  At(out, line) += "for ";
  if (!init->transNorel(frame, out)) return false;
  Last(out) += " to ";
  const int kind = limit->eType();
  const bool bare = kind == 27 || kind == 31 || kind == 96;
  if (!bare) At(out, limit->line) += "(";
  if (!limit->transNorel(frame, out)) return false;
  if (!bare) At(out, limit->line) += ")";
  Last(out) += " step ";
  if (!step->transNorel(frame, out)) return false;
  if (limit->line == body->RealSourceLine()) At(out, step->line) += "; ";
  {
    tIndent indent(out);
    if (!body->transNorel(frame, out)) return false;
  }
  if (step->line == body->RealSourceLine())
    Last(out) += "; next";
  else
    Next(out) += "next";
  return true;
}

bool tForStmt::transCpp(tLocalEnv* frame, tSrcFile& out) {
  auto* start = static_cast<tAssignBase*>(init);
  Emit(out, "{");
  out.expr = tString();
  if (start && start->target) start->target->transCpp(frame, out);
  const tString counter = out.expr;
  out.expr = tString();
  {
    tIndent outer(out);
    Emit(out, "vekboolean __forCond;");
    Emit(out, "vekdouble __forStart, __forEnd;");
    if (init) init->transCpp(frame, out);
    out.expr = tString();
    // The counter's start value is what the first test compares.
    Emit(out, "__forStart = ", counter, ";");
    Emit(out, "do");
    Emit(out, "{");
    {
      tIndent inner(out);
      if (limit) limit->transCpp(frame, out);
      Emit(out, " __forEnd = ", out.expr, ";");
      out.expr = tString();
      Emit(out, "__forCond = (__forStart - __forEnd) <= 1e-9;");
      Emit(out, "if( __forCond )");
      Emit(out, "{");
      {
        tIndent block(out);
        if (body) body->transCpp(frame, out);
      }
      Emit(out, "}");
      out.expr = tString();
      if (step) step->transCpp(frame, out);
      Emit(out, "__forStart += ", out.expr, ";");
      out.expr = tString();
      Emit(out, "", counter, " = __forStart;");
    }
    Emit(out, "} while( __forCond );");
  }
  Emit(out, "}");
  return true;
}

bool tWhileStmt::transNorel(tLocalEnv* frame, tSrcFile& out) {
  if (!condition) return false;
  if (line == 0) line = condition->RealSourceLine();
  const int conditionLine = condition->RealSourceLine();
  tString& head = At(out, conditionLine);
  if (HasText(head)) head += ";";
  At(out, conditionLine) += "while ";
  if (IsList(condition)) {
    At(out, conditionLine) += "( ";
    if (frame) frame->exprListFlag = 1;
    const bool ok = condition->transNorel(frame, out);
    if (frame) frame->exprListFlag = 0;
    At(out, conditionLine) += ") ";
    if (!ok) return false;
  } else if (!condition->transNorel(frame, out)) {
    return false;
  }
  bool printed;
  const bool empty = Count() == 1 && IsNil(stats[0]);
  {
    tIndent indent(out);
    if (line == condition->line) At(out, conditionLine) += "; ";
    printed = tStatList::transNorel(frame, out);
  }
  if (!empty && !printed) return false;
  if (printed && line != condition->line)
    Next(out) += "end";
  else
    Last(out) += "; end";
  return true;
}

bool tWhileStmt::transCpp(tLocalEnv* frame, tSrcFile& out) {
  Emit(out, "{");
  {
    tIndent outer(out);
    Emit(out, "vekboolean __whileCond;");
    Emit(out, "do");
    Emit(out, "{");
    {
      tIndent inner(out);
      out.expr = tString();
      if (condition) condition->transCpp(frame, out);
      Emit(out, " __whileCond = ", out.expr, ";");
      out.expr = tString();
      Emit(out, "if( __whileCond )");
      Emit(out, "{");
      {
        tIndent block(out);
        tStatList::transCpp(frame, out);
      }
      Emit(out, "}");
    }
    Emit(out, "} while( __whileCond );");
  }
  Emit(out, "}");
  return true;
}

// ---- Conditionals -----------------------------------------------------------------------

namespace {
bool PrintIf(tBaseIf& node, tLocalEnv* frame, tSrcFile& out) {
  tInstrVar* condition = node.condition;
  tInstrVar* thenPart = node.thenPart;
  tInstrVar* elsePart = node.elsePart;
  if (!condition || !thenPart) return false;
  if (condition->line == 0) condition->ForceSourceLine(node.line);
  if (thenPart->line == 0) thenPart->ForceSourceLine(node.line);
  tString& head = At(out, condition->line);
  if (HasText(head)) head += "; ";
  const bool oneLine = thenPart->line == condition->line && thenPart->RealSourceLine() == condition->line;
  At(out, condition->line) += oneLine ? "if (" : "if ";
  if (!condition->transNorel(frame, out)) return false;
  {
    tIndent indent(out);
    if (oneLine) At(out, condition->line) += ") ; ";
    if (!IsNil(thenPart) && !thenPart->transNorel(frame, out)) return false;
  }
  if (!elsePart) {
    if (oneLine)
      Last(out) += "; endif";
    else
      Next(out) += "endif";
    return true;
  }
  if (elsePart->RealSourceLine() == 0) elsePart->ForceSourceLine(node.line);
  if (IsNil(elsePart)) {
    Next(out) += "endif";
    return true;
  }
  if (elsePart->eType() == 13) return elsePart->transNorel(frame, out);
  const bool stays = condition->line == thenPart->RealSourceLine() &&
                     (thenPart->line == elsePart->line || thenPart->RealSourceLine() == elsePart->RealSourceLine());
  if (stays)
    Last(out) += "; else";
  else
    Next(out) += "else ";
  if (out.lastLine() == elsePart->RealSourceLine()) Last(out) += "; ";
  {
    tIndent indent(out);
    if (!elsePart->transNorel(frame, out)) return false;
  }
  if (stays)
    Last(out) += "; endif";
  else
    Next(out) += "endif";
  return true;
}

bool PrintElseIf(tBaseIf& node, tLocalEnv* frame, tSrcFile& out) {
  if (!node.condition || !node.thenPart) return false;
  const int noted = out.lastLine();
  At(out, node.line) += node.line == noted ? "; elseif " : "elseif ";
  if (!node.condition->transNorel(frame, out)) return false;
  {
    tIndent indent(out);
    if (node.thenPart->RealSourceLine() == node.line) At(out, node.line) += "; ";
    if (!node.thenPart->transNorel(frame, out)) return false;
  }
  tInstrVar* elsePart = node.elsePart;
  if (elsePart && elsePart->eType() == 13) return elsePart->transNorel(frame, out);
  if (elsePart) {
    const bool stays = node.condition->line == node.thenPart->RealSourceLine() &&
                       (node.thenPart->line == elsePart->line ||
                        node.thenPart->RealSourceLine() == elsePart->RealSourceLine());
    if (stays)
      Last(out) += "; else ";
    else
      Next(out) += "else ";
    if (out.lastLine() == elsePart->RealSourceLine()) Last(out) += "; ";
    {
      tIndent indent(out);
      if (!elsePart->transNorel(frame, out)) return false;
    }
    if (noted != node.line)
      Next(out) += "endif";
    else
      Last(out) += "; endif";
    return true;
  }
  const int thenLine = node.thenPart->RealSourceLine();
  if (noted == node.line || (thenLine == node.condition->RealSourceLine() && thenLine == node.line))
    Last(out) += "; endif";
  else
    Next(out) += "endif";
  return true;
}

bool PrintCase(tCaseStmt& node, tLocalEnv* frame, tSrcFile& out) {
  if (!node.condition || !node.thenPart) return false;
  if (!node.continuation) At(out, node.line) += HasText(At(out, node.line)) ? "; do case " : "do case ";
  tString& line = At(out, node.line);
  if (HasText(line)) line += "; ";
  At(out, node.line) += "case ";
  if (!node.condition->transNorel(frame, out)) return false;
  tInstrVar* block = node.thenPart;
  if (block->line == 0) block->ForceSourceLine(node.line);
  if (block->line == node.condition->line && node.condition->RealSourceLine() == block->RealSourceLine())
    At(out, node.line) += "; ";
  if (!IsNil(block) && !block->transNorel(frame, out)) return false;
  tInstrVar* elsePart = node.elsePart;
  if (!elsePart) {
    if (node.line == block->RealSourceLine())
      Last(out) += "; endcase";
    else
      Next(out) += "endcase";
    return true;
  }
  if (elsePart->line == 0) elsePart->ForceSourceLine(node.line);
  if (IsNil(elsePart)) {
    Next(out) += "endcase";
    return true;
  }
  if (elsePart->eType() == 15) {
    static_cast<tCaseStmt*>(elsePart)->continuation = 1;
    return elsePart->transNorel(frame, out);
  }
  const bool stays =
      elsePart->RealSourceLine() == block->RealSourceLine() || node.line == block->RealSourceLine();
  if (stays)
    Last(out) += "; otherwise";
  else
    Next(out) += "otherwise";
  if (!elsePart->transNorel(frame, out)) return false;
  if (stays)
    Last(out) += "; endcase";
  else
    Next(out) += "endcase";
  return true;
}

bool PrintIIf(tBaseIf& node, tLocalEnv* frame, tSrcFile& out) {
  if (!node.condition || !node.thenPart || !node.elsePart) return false;
  At(out, node.line) += "iif(";
  if (!node.condition->transNorel(frame, out)) return false;
  Last(out) += ",";
  if (node.thenPart->line == 0) node.thenPart->line = node.line;
  if (!PrintExpression(node.thenPart, frame, out, node.thenPart->RealSourceLine())) return false;
  Last(out) += ",";
  const bool result = PrintExpression(node.elsePart, frame, out, node.elsePart->RealSourceLine());
  Last(out) += ")";
  return result;
}
}  // namespace

bool tBaseIf::transNorel(tLocalEnv* frame, tSrcFile& out) {
  switch (eType()) {
    case 13:
      return PrintElseIf(*this, frame, out);
    case 14:
      return PrintIIf(*this, frame, out);
    case 15:
      return PrintCase(*static_cast<tCaseStmt*>(this), frame, out);
    default:
      return PrintIf(*this, frame, out);
  }
}

bool tBaseIf::transCpp(tLocalEnv* frame, tSrcFile& out) {
  const bool iif = eType() == 14;
  out.expr = tString();
  if (!condition || !condition->transCpp(frame, out)) return true;
  Emit(out, "if( (vekboolean)", out.expr, " )");
  out.expr = tString();
  Emit(out, "{");
  bool result = true;
  {
    tIndent indent(out);
    if (thenPart) result = thenPart->transCpp(frame, out);
    if (iif) Enter(out);
  }
  Emit(out, "}");
  if (elsePart) {
    Emit(out, "else ");
    Emit(out, "{");
    {
      tIndent indent(out);
      const bool elseResult = elsePart->transCpp(frame, out);
      if (elsePart->eType() == 13) result = elseResult;
      if (iif) Enter(out);
    }
    Emit(out, "}");
  }
  if (iif) out.expr = "__rpnCalc.Use()";
  return result;
}

// ---- RETURN and the jumps -----------------------------------------------------------------

bool tReturn::transNorel(tLocalEnv* frame, tSrcFile& out) {
  const int kind = eType();
  if (kind == 73 || kind == 103) {
    At(out, line) += "break ";
    if (!value) return true;
    Last(out) += "( ";
    const bool ok = value->transNorel(frame, out);
    Last(out) += ") ";
    return ok;
  }
  if (kind != 72) {
    At(out, line) += kind == 74 || kind == 1075 ? "exit " : "loop ";
    return value ? value->transNorel(frame, out) : true;
  }
  At(out, line) += line == out.lastLine() ? ";return " : "return ";
  if (!value) return true;
  return PrintExpression(value, frame, out, value->RealSourceLine());
}

bool tReturn::transCpp(tLocalEnv* frame, tSrcFile& out) {
  const int kind = eType();
  out.expr = tString();
  bool result = true;
  if (value)
    result = value->transCpp(frame, out);
  else if (kind == 72)
    out.expr = "tInstrVar()";
  const char* head = kind == 72                   ? "return "
                     : kind == 74 || kind == 1075 ? "break "
                     : kind == 75 || kind == 1072 ? "continue "
                                                  : "throw tBreak(";
  Emit(out, head, out.expr, kind == 73 || kind == 103 ? ");" : ";");
  out.expr = tString();
  return kind == 72 ? result : true;
}

bool tLabelNorelStmt::transCpp(tLocalEnv*, tSrcFile& out) {
  out.expr = "tInstrVar()";
  return true;
}

// ---- Assignments ---------------------------------------------------------------------------

bool tAssignBase::transNorel(tLocalEnv* frame, tSrcFile& out) {
  const int kind = eType();
  if (!target) return false;
  if (kind == 36 && frame && frame->declScope == 3 && target->line != out.lastLine())
    At(out, target->line) += "static ";
  if (target->line == 0) target->line = line;
  if (!target->transNorel(frame, out)) return false;
  if (kind == 39 && !value) {
    At(out, line) = vekTr("#error Failed on tAssignSub::transNorel.");
    return false;
  }
  if (!value) return true;
  const char* op = kind == 35   ? " = "
                   : kind == 36 ? " := "
                   : kind == 38 ? " += "
                   : kind == 39 ? " -= "
                   : kind == 40 ? " *= "
                                : " /= ";
  At(out, line) += op;
  if (value->line == 0) value->line = line;
  if (kind == 35 || kind == 36) return PrintExpression(value, frame, out, value->RealSourceLine());
  return value->transNorel(frame, out);
}

bool tAssignBase::transCpp(tLocalEnv* frame, tSrcFile& out) {
  const int kind = eType();
  if (kind == 35) return false;
  out.expr = tString();
  if (!target || !target->transCpp(frame, out)) return kind != 36;
  Enter(out);
  const char* op = kind == 36   ? "__rpnCalc.Asn();"
                   : kind == 38 ? "__rpnCalc.AsnSum();"
                   : kind == 39 ? "__rpnCalc.AsnSub();"
                   : kind == 40 ? "__rpnCalc.AsnMul();"
                                : "__rpnCalc.AsnDiv();";
  const bool valued = value && value->transCpp(frame, out);
  if (!valued && kind == 36) return true;
  if (valued) Enter(out);
  Emit(out, op);
  out.expr = "__rpnCalc.Use()";
  return true;
}

bool tAssignList::transNorel(tLocalEnv* frame, tSrcFile& out) {
  At(out, line);
  for (int i = 0; i < Count(); ++i) {
    auto* item = static_cast<tAssignBase*>(stats[i]);
    if (item->target && !item->target->transNorel(frame, out)) return false;
    At(out, item->line) += ":=";
  }
  if (!value) return true;
  if (value->line == 0) value->line = line;
  return value->transNorel(frame, out);
}

bool tAssignList::transCpp(tLocalEnv* frame, tSrcFile& out) {
  for (int i = 0; i < Count(); ++i) {
    auto* item = static_cast<tAssignBase*>(stats[i]);
    out.expr = tString();
    if (item->target) item->target->transCpp(frame, out);
    Enter(out);
  }
  if (value && value->transCpp(frame, out)) {
    Enter(out);
    char text[48];
    snprintf(text, sizeof text, "__rpnCalc.AsnList(%d);", Count());
    Emit(out, text);
    out.expr = "__rpnCalc.Use()";
  }
  return true;
}

// ---- Sequences and TRY ---------------------------------------------------------------------

bool tBeginSequence::transNorel(tLocalEnv* frame, tSrcFile& out) {
  if (line == 0) line = out.lastLine();
  if (recover) {
    tString& head = At(out, line);
    head += head.Len() == 0 ? "begin sequence" : "; begin sequence";
    if (line == FirstRealLine(*this)) At(out, line) += ";";
  }
  tIndent indent(out);
  if (!tStatList::transNorel(frame, out)) return false;
  if (!recover) return true;
  if (!recover->transNorel(frame, out)) return false;
  Last(out) += "; end sequence";
  return true;
}

bool tBeginSequence::transCpp(tLocalEnv* frame, tSrcFile& out) {
  if (Count() == 0) return true;
  Emit(out, "try");
  Emit(out, "{");
  {
    tIndent indent(out);
    tStatList::transCpp(frame, out);
  }
  Emit(out, "}");
  Emit(out, "catch( tBreak __brk )");
  Emit(out, "{");
  {
    tIndent indent(out);
    if (recover) recover->transCpp(frame, out);
  }
  Emit(out, "}");
  return true;
}

bool tRecover::transNorel(tLocalEnv* frame, tSrcFile& out) {
  if (line == out.lastLine()) Last(out) += "; ";
  tString& text = At(out, line);
  text += "recover";
  if (varName) {
    text += " using ";
    text += varName;
  }
  text += "\n";
  return statements ? statements->transNorel(frame, out) : true;
}

bool tRecover::transCpp(tLocalEnv* frame, tSrcFile& out) {
  if (!varName) return true;
  Emit(out, "tInstrVar ", tString(varName), ";");
  Emit(out, "", tString(varName), ".assign(__brk);");
  if (statements) statements->transCpp(frame, out);
  out.expr = tString();
  return true;
}

bool tTryCatch::transNorel(tLocalEnv* frame, tSrcFile& out) {
  if (line == out.lastLine()) Last(out) += "; ";
  At(out, line) += line == FirstRealLine(*this) ? "Try; " : "Try ";
  tStatList::transNorel(frame, out);
  if (catchPart) catchPart->transNorel(frame, out);
  Last(out) += "; End";
  return true;
}

bool tCatch::transNorel(tLocalEnv* frame, tSrcFile& out) {
  tString& text = At(out, line);
  text += "Catch ";
  if (varName) text += varName;
  return body ? body->transNorel(frame, out) : true;
}
