// Conditional compilation (#ifdef, #ifndef, #else, #endif), decided while the
// directive grammar parses, and the control-structure checks of rewritten
// lines (IF, DO, WHILE, FOR, BEGIN SEQUENCE, TRY, functions).
#include <cstring>
#include <memory>

#include "compiler/norelpre/exprcheck.h"
#include "compiler/norelpre/norelprecls.h"
#include "compiler/norelpre/tokenkinds.h"
#include "lib_base/platform.h"

namespace precomp {

namespace {

int FirstKind(const tTknString& line) { return line.tokens.Count() > 0 ? line.tokens[0]->kind : 0; }
int SecondKind(const tTknString& line) { return line.tokens.Count() > 1 ? line.tokens[1]->kind : 0; }

// The error a closing line raises against the opener's keyword; 0 when it fits.
int ClosingError(const tTknString& closing, int opener) {
  switch (FirstKind(closing)) {
    case kdEndTry:
      if (opener == kdTry && SecondKind(closing) == kdCase) return 2030;
      return opener == kdTry ? 0 : 2033;
    case kdEndCase:
      return opener == kdDo ? 0 : 2030;
    case kdEndDo:
      return opener == kdWhile ? 0 : 2028;
    case kdNext:
      return opener == kdFor ? 0 : 2029;
    case kdEndIf:
    case kdEndIfDirective:
      return opener == kdIf ? 0 : 2027;
    case kdEnd:
      if (SecondKind(closing) == kdCase) return opener == kdDo ? 0 : 2030;
      if (SecondKind(closing) == kdSequence) return (opener == kdTry || opener == kdBegin) ? 0 : 2032;
      return 0;
    default:
      return 0;
  }
}

bool IsDefined(NorelPreYaccClass& engine, const tSpcString& name) {
  int lo = 0;
  int hi = -1;
  if (engine.defines()->FindRange(name.Str(), false, lo, hi)) return true;
  // The pending #defines are kept in source order, not sorted.
  tXChgArray* pending = engine.dynDefines();
  for (int i = 0; i < pending->Count(); ++i) {
    tBaseXChg* rule = (*pending)[i];
    if (rule->compare(rule->key.Str(), name.Str(), 0) == 0) return true;
  }
  return false;
}

}  // namespace

// ---- conditionals ---------------------------------------------------------------------

void NorelPreYaccClass::OpenConditional(tSpcString* name, int line, bool skipWhenDefined) {
  auto entry = std::make_unique<tIFDef>();
  entry->line = static_cast<unsigned>(line);
  if (name) {
    entry->name = *name;
    skipping = IsDefined(*this, *name) == skipWhenDefined ? 1 : 0;
    entry->state = skipping;
  } else {
    entry->name = "ignore";  // opened inside a skipped part: skipping goes on
    entry->state = 1;
  }
  ifStack.Add(entry.release());
}

void NorelPreYaccClass::doIfDef(tSpcString* name, int line) { OpenConditional(name, line, false); }

void NorelPreYaccClass::doIfNDef(tSpcString* name, int line) { OpenConditional(name, line, true); }

void NorelPreYaccClass::doElseIF(int line) {
  if (ifStack.Count() == 0) {
    *errLine() = static_cast<unsigned>(line);
    exception(2070, nullptr, nullptr);
  }
  tIFDef* innermost = ifStack[ifStack.Count() - 1];
  if (strcmp(innermost->name.Str(), "ignore") == 0) return;
  skipping = skipping ? 0 : 1;
  innermost->state = skipping;
}

void NorelPreYaccClass::doEndIF(int line) {
  if (ifStack.Count() == 0) {
    *errLine() = static_cast<unsigned>(line);
    exception(2069, nullptr, nullptr);
  }
  DeleteAt(ifStack, ifStack.Count() - 1);
  skipping = ifStack.Count() > 0 ? ifStack[ifStack.Count() - 1]->state : 0;
}

tNorelPreStackElement* NorelPreYaccClass::ifValid(tNorelPreStackElement* element) {
  if (skipping) element->DeleteValues();
  return element;
}

// ---- block stacks ------------------------------------------------------------------------

void tPrgStack::Push(tTknString* line) {
  ++innermost;
  if (innermost < Count())
    (*this)[innermost]->opener = line;
  else
    Add(new tBlockCmd(line));
}

void tPrgStack::Pop() {
  if (innermost < 0) return;
  (*this)[innermost]->opener = nullptr;
  --innermost;
}

void tPrgStack::Empty() {
  Destroy();
  innermost = -1;
}

bool tPrgStack::PointsInto(const tSourceCode& lines) const {
  for (int i = 0; i <= innermost && i < Count(); ++i)
    for (int j = 0; j < lines.Count(); ++j)
      if (Get(i)->opener == lines[j]) return true;
  return false;
}

void tPrgStack::checkErr(NorelPreYaccClass& engine, tTknString& line) {
  const int kind = FirstKind(line);
  if (!IsOpen()) {
    const int code = kind == kdExit ? 2011 : kind == kdLoop ? 2012 : kind == kdElse ? 2025 : 2026;
    engine.exception(code, &line, nullptr);
  }
  if (kind == kdExit || kind == kdLoop) {
    for (int i = innermost; i >= 0; --i) {
      const int opener = FirstKind(*Get(i)->opener);
      if (opener == kdWhile || opener == kdFor) return;
      if (opener == kdBegin) engine.exception(kind == kdExit ? 2013 : 2014, &line, nullptr);
    }
    engine.exception(kind == kdExit ? 2011 : 2012, &line, nullptr);
  }
  Innermost()->checkEnd(engine, line);
}

void tBlockCmd::checkEnd(NorelPreYaccClass& engine, tTknString& line) {
  const int opener = FirstKind(*this->opener);
  const int kind = FirstKind(line);
  if (kind == kdElse || kind == kdElseIf) {
    if (opener != kdIf) engine.exception(kind == kdElse ? 2025 : 2026, &line, nullptr);
    return;
  }
  const int code = ClosingError(line, opener);
  if (code) engine.exception(code, &line, nullptr);
}

// ---- the checks of one line ------------------------------------------------------------------

void NorelPreYaccClass::CheckBlocks(tTknString& line) {
  const int count = line.tokens.Count();
  if (count == 0) return;
  auto countStatement = [&] {
    if (funcStack.IsOpen()) {
      ++funcStack.Innermost()->opener->stmtCount;
    } else {
      exception(2006, &line, nullptr);
    }
  };
  auto openFunction = [&] {
    if (blockStack.IsOpen()) {
      *errLine() = static_cast<unsigned>(blockStack.Innermost()->opener->lineNumber);
      exception(2024, nullptr, nullptr);
    }
    funcStack.Push(&line);
  };

  const int kind = FirstKind(line);
  switch (kind) {
    case kdEndIfDirective:
    case kdEndTry:
    case kdEndCase:
    case kdEnd:
    case kdEndDo:
    case kdNext:
    case kdEndIf:
      if (blockStack.IsOpen()) {
        blockStack.Innermost()->checkEnd(*this, line);
        blockStack.Pop();
      }
      countStatement();
      break;
    case kdTry:
    case kdBegin:
    case kdDo:
    case kdWhile:
    case kdFor:
    case kdIf:
      if (count > 1 && line.tokens[1]->kind == kdLParen) {
        int first = 0;
        int last = count - 1;
        validateExpr(NorelYacc(), &line, first, last);
        if (first == 0 && last == count - 1) break;  // a call such as IF(a, b, c)
      }
      blockStack.Push(&line);
      countStatement();
      break;
    case kdExit:
    case kdLoop:
    case kdElse:
    case kdElseIf:
      blockStack.checkErr(*this, line);
      countStatement();
      break;
    case kdProcedure:
    case kdFunction:
      openFunction();
      break;
    case kdStatic:
    case kdMain:
      if (count >= 2 && (line.tokens[1]->kind == kdFunction || line.tokens[1]->kind == kdProcedure)) openFunction();
      break;
    case kdLocal:
      if (!funcStack.IsOpen()) exception(2006, &line, nullptr);
      if (funcStack.Innermost()->opener->stmtCount != 0) exception(2051, &line, nullptr);
      break;
    case kdColon:
      break;
    case kdName:
      if (funcStack.IsOpen() && count >= 4 && _stricmp(line.tokens[0]->Str(), "__SYNCHRONIZEDEBUG__") == 0 &&
          strcmp(line.tokens[1]->Str(), "(") == 0 && strcmp(line.tokens[3]->Str(), ")") == 0) {
        // The debugger's line synchronisation renumbers the line that follows.
        int at = line.lineNumber - 1;
        if (at < 0 || at >= lines.Count() || lines[at] != &line) {
          at = -1;
          for (int i = 0; i < lines.Count() && at < 0; ++i)
            if (lines[i] == &line) at = i;
        }
        if (at >= 0 && at + 1 < lines.Count()) lines[at + 1]->lineNumber = static_cast<int>(line.tokens[2]->atoi());
      }
      break;
    default:
      if (kind >= kdObjNewClass && kind <= kdObjEndClass) {
        if (blockStack.OpenCount() >= 2) exception(2006, &line, nullptr);
      } else if (funcStack.IsOpen()) {
        ++funcStack.Innermost()->opener->stmtCount;
      }
      break;
  }
}

}  // namespace precomp
