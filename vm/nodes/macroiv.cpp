// Macro nodes: runs, links and Norel printing. Records and destructors live
// with the other node records.
#include "vm/nodes/macroiv.h"

#include "lib_base/vektr.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/function.h"
#include "vm/nodes/ifuncall.h"
#include "vm/env/localenv.h"
#include "vm/values/namedvar.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/runproto.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"

namespace {

// Raises a macro error on the node's line and keeps the handler's answer.
void Raise(tInstrVar& node, tLocalEnv* frame, double code, const tString& text, const char* operation = nullptr) {
  if (tInstrVar* answer = frame->RecoverableException(2, code, text.Str(), node.line, nullptr, operation))
    node.assign(*answer);
}

// The value as the text a macro compiles; none when it holds no text.
bool TextOf(tInstrVar& value, tString& text) {
  if (value.currentLetter() != 'C') return false;
  text = value.get_tString();
  return true;
}

tString* PrintLine(tSrcFile& target, int line) { return target.line(line > 0 ? line : target.lastLine()); }

void ClearValue(tInstrVar& node) {
  node.setNil();
  if (node.content) node.content->mark = 0;
}

bool IsVariableNode(tInstrVar* node) {
  switch (node->eType()) {
    case 30:
    case 31:
    case 96:
    case 60:
    case 97:
    case 98:
      return true;
    default:
      return false;
  }
}

// Runs a temporary call over the arguments the macro call owns; the call's
// own list (a placeholder or none) goes back in place also when the run
// throws, so the arguments stay with the macro call.
template <class Call>
int RunBorrowing(Call& call, tStatList* args, tInstrVar& node, tLocalEnv* frame, tDebugger* debugger) {
  struct Restore {
    Call& call;
    tStatList* own;
    ~Restore() { call.args = own; }
  } restore{call, call.args};
  if (args && (args->Count() > 0 || (args->eType() != 2 && args->eType() != 93))) call.args = args;
  const int code = call.run(frame, debugger);
  node.assign(call);
  return code;
}

}  // namespace

// ---- &name -----------------------------------------------------------------------------------

int tMacro::run(tLocalEnv* frame, tDebugger* debugger) {
  if (debugger) StatementHook(debugger, frame, this);
  if (!frame) return 0;
  tNamedVar* variable = varName ? frame->vars(static_cast<int>(hash), varName, 1, nullptr) : nullptr;
  if (!variable) {
    Raise(*this, frame, 14,
          vekTr("variable ") + (varName ? varName : "") + vekTr(" does not exist on macro"));
    return 0;
  }
  tInstrVar& value = *variable;
  tString text;
  if (TextOf(value, text)) {
    doIt(text.Str(), frame, debugger, 1, nullptr);
    return 0;
  }
  tString shown;
  tPublicEnv::cValToChar(value, shown, frame->app);
  tString message = vekTr("invalid variable contents on macro :");
  message += varName;
  message += "(";
  message += value.currentLetter();
  message += ") = ";
  message += shown;
  Raise(*this, frame, 14, message);
  return 0;
}

void tMacro::reset() { ClearValue(*this); }

bool tMacro::transNorel(tLocalEnv*, tSrcFile& target) {
  *PrintLine(target, line) += vName(nullptr);
  return true;
}

tString tMacro::vName(tLocalEnv*) { return tString("&") + (varName ? varName : ""); }

// ---- &( expression ) ---------------------------------------------------------------------------

int tMacroExpr::run(tLocalEnv* frame, tDebugger* debugger) {
  if (debugger) StatementHook(debugger, frame, this);
  if (!expr || !frame) return 0;
  expr->run(frame, debugger);
  if (nameOnly && IsVariableNode(expr)) {
    assignRef(*expr);
    return 0;
  }
  tString text;
  if (TextOf(*expr, text)) {
    doIt(text.Str(), frame, debugger, 1, nullptr);
    return 0;
  }
  Raise(*this, frame, 33, vekTr("invalid expression type on macro"));
  return 0;
}

void tMacroExpr::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (expr) expr->link(program, function);
}

void tMacroExpr::reset() {
  ClearValue(*this);
  if (expr) expr->reset();
}

void tMacroExpr::newValue() {
  tInstrVar::newValue();
  if (expr) expr->newValue();
}

void tMacroExpr::deleteValue() {
  tInstrVar::deleteValue();
  if (expr) expr->deleteValue();
}

void tMacroExpr::ForceSourceLine(unsigned l) {
  line = static_cast<int>(l);
  if (expr) expr->ForceSourceLine(l);
}

bool tMacroExpr::transNorel(tLocalEnv* frame, tSrcFile& target) {
  *PrintLine(target, line) += "&(";
  if (!expr || !expr->transNorel(frame, target)) return false;
  *PrintLine(target, line) += ")";
  return true;
}

tString tMacroExpr::vName(tLocalEnv* frame) { return tString("&") + (expr ? expr->vName(frame) : tString()); }

// ---- &name( arguments ) --------------------------------------------------------------------------

int tMacroFunctionCall::run(tLocalEnv* frame, tDebugger* debugger) {
  auto* macro = dynamic_cast<tMacroExpr*>(nameExpr);
  if (!macro || !frame) return 0;
  macro->nameOnly = 1;
  macro->run(frame, debugger);
  tString name;
  if (!TextOf(*macro, name)) {
    Raise(*this, frame, 12, vekTr("invalid function name"));
    return 0;
  }
  const int significant = frame->extendedDialect ? 255 : 10;
  tFunction* function = frame->func(name.Str(), significant, 0, 1);
  tPublicEnv* app = frame->app;
  if (!function) {
    Raise(*this, frame, 12, vekTr("Macro FC: cannot find function :") + name, name.Str());
    return app && app->InsideTry() ? 4096 : 0;
  }
  auto* list = dynamic_cast<tStatList*>(args);
  if (function->eType() == 65) {
    tDirectFunctionCall call(static_cast<unsigned>(line), function, nullptr);
    return RunBorrowing(call, list, *this, frame, debugger);
  }
  tInterFunctionCall call(static_cast<unsigned>(line), nullptr);
  call.SetFuncName(GlobalSymTab().getSymTabRef(name.Str(), 1));
  return RunBorrowing(call, list, *this, frame, debugger);
}

void tMacroFunctionCall::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (nameExpr) nameExpr->link(program, function);
  if (args) args->link(program, function);
}

void tMacroFunctionCall::reset() {
  if (nameExpr) nameExpr->reset();
  if (args) args->reset();
}

void tMacroFunctionCall::newValue() {
  if (nameExpr) nameExpr->newValue();
  if (args) args->newValue();
}

void tMacroFunctionCall::deleteValue() {
  if (nameExpr) nameExpr->deleteValue();
  if (args) args->deleteValue();
}

bool tMacroFunctionCall::transNorel(tLocalEnv* frame, tSrcFile& target) {
  auto* macro = dynamic_cast<tMacroExpr*>(nameExpr);
  *PrintLine(target, line) += "&";
  if (macro && macro->expr && !macro->expr->transNorel(frame, target)) return false;
  *PrintLine(target, line) += ".(";
  if (args) {
    if (frame) frame->exprListFlag = 1;
    if (!args->transNorel(frame, target)) return false;
  }
  *PrintLine(target, line) += ")";
  return true;
}

// ---- Composed names ------------------------------------------------------------------------------

int tCompMacroLeft::run(tLocalEnv* frame, tDebugger* debugger) {
  if (second) second->run(frame, debugger);
  if (first) first->run(frame, debugger);
  return 0;
}

int tCompMacroRight::run(tLocalEnv* frame, tDebugger* debugger) {
  if (first) first->run(frame, debugger);
  if (second) second->run(frame, debugger);
  return 0;
}

void tCompMacroLeft::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (second) second->link(program, function);
  if (first) first->link(program, function);
}

void tCompMacroLeft::reset() {
  ClearValue(*this);
  if (second) second->reset();
  if (first) first->reset();
}

void tCompMacroLeft::newValue() {
  tInstrVar::newValue();
  if (second) second->newValue();
  if (first) first->newValue();
}

void tCompMacroLeft::deleteValue() {
  tInstrVar::deleteValue();
  if (second) second->deleteValue();
  if (first) first->deleteValue();
}

bool tCompMacroLeft::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (!first || !first->transNorel(frame, target)) return false;
  return !second || second->transNorel(frame, target);
}

bool tIdentMacroLeft::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (second) second->transNorel(frame, target);
  if (first) first->transNorel(frame, target);
  return true;
}

int tIdentMacroLeft::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!first || !second || !frame) return 0;
  second->run(frame, debugger);
  tString text;
  auto* macro = dynamic_cast<tMacroAbs*>(first);
  if (!macro || !TextOf(*second, text)) {
    Raise(*this, frame, 33, vekTr("type mismatch"));
    return 0;
  }
  macro->prefix = tString();
  macro->hasAffixes = 1;
  if (aliasMode == 1) macro->prefix += "_FIELD->";
  if (aliasMode == 2) macro->prefix += "MEMVAR->";
  macro->prefix += text;
  macro->linkedRun = linkedRun;
  macro->run(frame, debugger);
  if (linkedRun)
    assignRef(*macro);
  else
    assign(*macro);
  return 0;
}

int tIdentMacroRight::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!first || !second || !frame) return 0;
  second->run(frame, debugger);
  tString text;
  auto* macro = dynamic_cast<tMacroAbs*>(first);
  if (!macro || !TextOf(*second, text)) {
    Raise(*this, frame, 33, vekTr("type mismatch"));
    return 0;
  }
  macro->suffix = text;
  macro->hasAffixes = 1;
  macro->linkedRun = linkedRun;
  macro->run(frame, debugger);
  assign(*macro);
  return 0;
}
