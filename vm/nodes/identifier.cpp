#include "vm/nodes/identifier.h"

#include <locale.h>
#include <stdlib.h>

#include <cstring>

#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/env/env.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/program.h"
#include "vm/print/srcfile.h"
#include "vm/print/translate.h"
#include "vm/values/varlist.h"
#include "vm/values/vmdiag.h"

namespace {

constexpr char kModule[] = "identifier";

// Numbers in source texts always use "." whatever the process locale says.
double SourceNumber(const char* text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(text, nullptr, cLocale);
}

bool IsSqlDialect(eLanguage language) { return language >= 16 && language <= 20; }

bool IsUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }

char ToCase(char c, bool upper) {
  if (upper && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (!upper && IsUpperAscii(c)) return static_cast<char>(c - 'A' + 'a');
  return c;
}

// Replaces every occurrence of `find` (case ignored) in `result` by `repl`,
// giving each replaced character the case of the character it overwrote.
void ExchangeWord(tString& result, const tString& findText, const tString& repl) {
  tString find(findText.Str());
  find.Upper();
  const int findLength = find.Len();
  if (findLength == 0) return;
  tString work(result.Str());
  work.Upper();
  const char* hit = strstr(work.Str(), find.Str());
  while (hit) {
    const int at = static_cast<int>(hit - work.Str());
    const tString before = result.Copy(at, findLength);
    work.Remove(at, findLength);
    result.Remove(at, findLength);
    work.Insert(at, repl);
    result.Insert(at, repl);
    for (int i = 0; i < repl.Len() && i < findLength; ++i)
      result[at + i] = ToCase(result[at + i], IsUpperAscii(before[i]));
    const int next = at + repl.Len();
    if (next >= work.Len()) break;
    hit = strstr(work.Str() + next, find.Str());
  }
}

// The text of a pair item, or false when it is not a text.
bool PairText(tVarList* pair, int i, tString& text) {
  tInstrVar* item = (*pair)[i];
  if (!item || item->currentLetter() != 'C') return false;
  text = item->get_tString();
  return true;
}

// The display text of a constant's value; a text in double quotes.
tString ConstDisplay(tInstrVar& value, tLocalEnv* frame) {
  tString text;
  tPublicEnv::cValToChar(value, text, frame ? frame->app : nullptr);
  if (value.currentLetter() != 'C') return text;
  return tString("\"") + text + "\"";
}

tConst* PlainConstant(tInstrVar& value) {
  auto* copy = new tConst(static_cast<unsigned>(value.line));
  copy->assign(value);
  return copy;
}

// Walks 2, 5, 6 and 7 keep a constant; the others are the base walk's.
tInstrVar* ConstWalk(tInstrVar* node, eWalkOp op, void* data) {
  switch (static_cast<int>(op)) {
    case 2:
    case 5:
    case 6:
    case 7:
      return node;
    default:
      return node->tInstrVar::walkNode(op, data);
  }
}

}  // namespace

// ---- Constants -----------------------------------------------------------------------------

tConst::tConst(unsigned line_, int kind, const char* text) : tInstrVar(line_) { assignValue(kind, text); }

tConst::tConst(unsigned line_, int kind, const char* first, const char* second) : tInstrVar(line_) {
  tString text(first ? first : "");
  if (second) text += second;
  assignValue(kind, text.Str());
}

void tConst::assignValue(int kind, const char* text) {
  if (!text) text = "";
  switch (kind) {
    case eConstNumber:
      *this = SourceNumber(text);
      break;
    case eConstText:
      *this = tString(text);
      break;
    case eConstLogical:
      *this = static_cast<unsigned char>(text[0] == 'T' ? 1 : 0);
      break;
    default:
      break;
  }
}

// The constant exchange: the application's exchange value (set by
// "__xchghcons") is an array of pairs (text to find, replacement). Each
// character constant of a program being linked has every pair applied in
// order; the rewrite goes into the text value itself, so constants that
// share a cached text all change.
void tConst::link(tProgramAbs* program, tInterFunctionAbs*) {
  tPublicEnv* app = program ? program->env : nullptr;
  if (!app || currentLetter() != 'C' || ContentKind() != ckPlain || !content->data.str) return;
  tInstrVar& exchange = app->getXCghConstArray();
  if (exchange.currentLetter() != 'A') return;
  tVarList* pairs = exchange.get_tVarList();
  tString result(content->data.str->Str());
  for (int i = 0; pairs && i < pairs->Count(); ++i) {
    tInstrVar* element = (*pairs)[i];
    tVarList* pair = element && element->currentLetter() == 'A' ? element->get_tVarList() : nullptr;
    if (!pair || pair->Count() < 2) {
      tString message = vekTr("invalid");
      message += " xchgconst ";
      message += vekTr("array");
      vekLog(vlError, "%s", message.Str());
      continue;
    }
    tString find, repl;
    if (PairText(pair, 0, find) && PairText(pair, 1, repl)) ExchangeWord(result, find, repl);
  }
  *content->data.str = result;
}

tString tConst::vName(tLocalEnv* frame) { return ConstDisplay(*this, frame); }

bool tConst::transNorel(tLocalEnv*, tSrcFile& target) {
  tString text;
  const int result = transConst(this, static_cast<eLanguage>(13), text);
  *target.line(line > 0 ? line : target.lastLine()) += text;
  return result != 0;
}

bool tConst::transCpp(tLocalEnv*, tSrcFile& target) {
  target.expr = tString();
  if (!transConst(this, static_cast<eLanguage>(10), target.expr)) target.expr = tString();
  return true;
}

bool tConst::translate(tLocalEnv*, eLanguage language, const char*, tString& out) {
  return transConst(this, language, out) != 0;
}

void tConst::setNil() { vmAssert(kModule, 132, "Invalid call to tConst::setNil()"); }

tInstrVar* tConst::clone() {
  if (eType() != 25) vmAssert(kModule, 140, "method clone not implemented - derived of tConst");
  return PlainConstant(*this);
}

tInstrVar* tConst::walkNode(eWalkOp op, void* data) { return ConstWalk(this, op, data); }

tString tNil::vName(tLocalEnv*) { return tString("Nil"); }

bool tNil::transNorel(tLocalEnv*, tSrcFile& target) {
  if (line > 0) *target.line(line) += "NIL";
  return true;
}

bool tNil::transCpp(tLocalEnv*, tSrcFile&) { return false; }

bool tNil::translate(tLocalEnv*, eLanguage language, const char*, tString& out) {
  if (!IsSqlDialect(language)) return false;
  out += "NULL";
  return true;
}

// ---- Constant references ---------------------------------------------------------------------

void tConstRef::link(tProgramAbs*, tInterFunctionAbs* function) {
  tAutoArray<tInstrVar>* constants = function ? function->getConstList() : nullptr;
  if (constants && index >= 0 && index < constants->Count() && (*constants)[index]) assignRef(*(*constants)[index]);
}

tString tConstRef::vName(tLocalEnv* frame) { return ConstDisplay(*this, frame); }

bool tConstRef::transNorel(tLocalEnv* frame, tSrcFile& target) {
  tString* text = target.line(line > 0 ? line : target.lastLine());
  tInterFunctionAbs* printing = frame && frame->app ? frame->app->printingFunction : nullptr;
  tAutoArray<tInstrVar>* constants = printing ? printing->getConstList() : nullptr;
  if (!constants) {
    *text += "#CONST_UNDEF#";
    return false;
  }
  tInstrVar entry;
  if (index >= 0 && index < constants->Count() && (*constants)[index]) entry.assign(*(*constants)[index]);
  tString literal;
  const int result = transConst(&entry, static_cast<eLanguage>(13), literal);
  *text += literal;
  return result != 0;
}

bool tConstRef::translate(tLocalEnv*, eLanguage language, const char*, tString& out) {
  return transConst(this, language, out) != 0;
}

void tConstRef::setNil() { vmAssert(kModule, 210, "Invalid call to tConstRef::setNil()"); }

tInstrVar* tConstRef::clone() { return PlainConstant(*this); }

tInstrVar* tConstRef::walkNode(eWalkOp op, void* data) { return ConstWalk(this, op, data); }

// ---- Identifiers ---------------------------------------------------------------------------

tIdentifier::tIdentifier(unsigned line_, const char* name_) : tInstrVar(line_) {
  tString text(name_ ? name_ : "");
  text.Upper();
  *this = text;
}

tIdentifier::tIdentifier(unsigned line_, const char* token, bool upper) : tInstrVar(line_) {
  if (!token) token = "";
  if (*token == ':') ++token;
  tString text(token);
  if (upper) text.Upper();
  *this = text;
}

const char* tIdentifier::name() {
  if (!content || content->kind != ckPlain || content->type != 'C' || !content->data.str) return "";
  return content->data.str->Str();
}

tString tIdentifier::vName(tLocalEnv*) { return tString(name()); }

bool tIdentifier::transNorel(tLocalEnv*, tSrcFile& target) {
  tString text(name());
  text.Upper();
  *target.line(line > 0 ? line : target.lastLine()) += text;
  return true;
}

bool tIdentifier::transCpp(tLocalEnv*, tSrcFile&) { return false; }

bool tIdentifier::translate(tLocalEnv*, eLanguage language, const char*, tString& out) {
  tString text(name());
  if (IsSqlDialect(language)) {
    text.Upper();
    out += text;
  } else {
    out += text;
    out.Upper();
  }
  return true;
}

void tIdentifier::setNil() { vmAssert(kModule, 330, "Invalid call to tIdentifier::setNil()"); }

tInstrVar* tIdentifier::clone() { return new tIdentifier(static_cast<unsigned>(line), name()); }

tInstrVar* tIdentifier::walkNode(eWalkOp op, void* data) {
  const int walk = static_cast<int>(op);
  if (walk == 4) return clone();
  if (walk >= 1 && walk <= 7) return this;
  return tInstrVar::walkNode(op, data);
}

tIdentifierTyped::tIdentifierTyped(unsigned line_, const char* name_, char typeLetter_, tAnnotationRT* annotation_)
    : tIdentifier(line_, name_), typeLetter(typeLetter_), annotation(annotation_) {
  typeCode = 116;
}

tInstrVar* tIdentifierTyped::clone() {
  return new tIdentifierTyped(static_cast<unsigned>(line), name(), typeLetter, annotation);
}
