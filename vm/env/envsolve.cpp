// Expression texts evaluated for callers outside running code (database
// filters, the TYPE built-in) and the display width of a field.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "lib_base/datetime.h"
#include "vm/values/afld.h"
#include "vm/builtins/corefuncs.h"
#include "vm/env/localenv.h"
#include "vm/nodes/macro.h"
#include "vm/values/namedvar.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/builtins/strfmt.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"
#include "vm/values/vmdiag.h"

namespace {

[[noreturn]] void InvalidTypecast(unsigned line) { vmAssert("publicenv", line, "invalid typecast", 1); }

// Runs the expression in the running frame, without a debugger; the
// macro node holds the result (or the answer its error got).
void Evaluate(tPublicEnv* app, const char* expression, tMacroAbs& macro) {
  macro.doIt(expression, app->RunningFrame(), nullptr, 1, nullptr);
}

// "YYYYMMDD", eight blanks for the empty date.
void DateDigits(long double date, tString& out) {
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day, dateZero());
  if (year == 0) {
    out = tString(9, ' ');
    return;
  }
  out.sprintf("%04d%02d%02d", year, month, day);
}

// The kind of the frame that holds the variable, looked for from `frame`
// along its owners and then in the application frame; -1 when none does.
int HomeFrameKind(tNamedVar* var, tLocalEnv* frame, tPublicEnv* app) {
  auto holds = [var](tLocalEnv* f) {
    tVariableList* list = f->getVarListPointer();
    if (!list || !list->buckets || var->bucket < 0 || var->bucket >= list->bucketCount) return false;
    for (tNamedVar* v = list->buckets[var->bucket]; v; v = v->next)
      if (v == var) return true;
    return false;
  };
  for (tLocalEnv* f = frame; f; f = f->owner())
    if (holds(f)) return f->kind;
  return holds(&app->baseFrame) ? app->baseFrame.kind : -1;
}

// The variable a reference node is bound to, or none.
tNamedVar* BoundVariable(tInstrVar* node) {
  switch (node->eType()) {
    case 30:
      return static_cast<tVarRef*>(node)->var;
    case 31:
    case 96:
      return static_cast<tVarRefIdConst*>(node)->var;
    default:
      return nullptr;
  }
}

}  // namespace

void tPublicEnv::solveExpr(const char* expression, tString& result) {
  tMacroAbs macro;
  Evaluate(this, expression, macro);
  switch (macro.currentLetter()) {
    case 'C':
      result = macro.get_tString();
      return;
    case 'L':
      result = static_cast<unsigned char>(macro) ? "T" : "F";
      return;
    case 'D':
      DateDigits(static_cast<long double>(macro), result);
      return;
    default:
      InvalidTypecast(__LINE__);
  }
}

void tPublicEnv::solveExpr(const char* expression, unsigned char& result) {
  tMacroAbs macro;
  Evaluate(this, expression, macro);
  if (macro.currentLetter() != 'L') InvalidTypecast(__LINE__);
  result = static_cast<unsigned char>(macro);
}

void tPublicEnv::solveExpr(const char* expression, double& result) {
  tMacroAbs macro;
  Evaluate(this, expression, macro);
  if (macro.currentLetter() != 'N') InvalidTypecast(__LINE__);
  result = static_cast<double>(macro);
}

void tPublicEnv::solveExpr(const char* expression, long double& result) {
  tMacroAbs macro;
  Evaluate(this, expression, macro);
  if (macro.currentLetter() != 'D') InvalidTypecast(__LINE__);
  // A table field keeps its date as text: its own conversion reads it.
  result = macro.ContentKind() == ckField ? macro.ConvFldDate() : static_cast<long double>(macro);
}

int tPublicEnv::CalcFieldSize(const char* type, int length, int, const char* picture, const char* title,
                              tString& sample) {
  tString mask(picture ? picture : "");
  mask.Trim();
  const tString kind(type ? type : "");
  int width = 4;
  char fill = 'W';
  if (strcmp(kind.Str(), "C") == 0) {
    width = length;
    fill = 'B';
    if (mask.Len() > 0) {
      tString upper(mask);
      upper.Upper();
      if (strstr(upper.Str(), "@S")) {
        const char* digits = mask.Str();
        while (*digits && !isdigit(static_cast<unsigned char>(*digits))) ++digits;
        width = static_cast<int>(strtol(digits, nullptr, 10));
        if (width <= 0) width = 40;
      } else {
        tInstrVar letters;
        letters = tString(length > 0 ? length + 1 : 0, 'B');
        tString shown;
        Transform(letters, upper.Str(), shown);
        width = shown.Len();
      }
    }
  } else if (strcmp(kind.Str(), "D") == 0) {
    sample = "99/99/9999";
    width = 11;
    fill = 0;
  } else if (strcmp(kind.Str(), "N") == 0) {
    fill = '9';
    if (mask.Len() == 0) {
      width = length + 1;
    } else {
      if (strchr(mask.Str(), '@') && strchr(mask.Str(), '9')) {
        mask = tString(strchr(mask.Str(), '9'));
        mask.Trim();
      }
      width = mask.Len();
    }
  }
  if (fill) sample = tString(width > 0 ? width + 1 : 0, fill);
  tString heading(title ? title : "");
  heading.Trim();
  if (heading.Len() > width) {
    sample = heading;
    width = heading.Len();
  }
  return TextSize2WinSize(width);
}

char tPublicEnv::Type(tMacroAbs* macro, tStatList* list, const char* expression) {
  tLocalEnv* frame = RunningFrame();
  try {
    tRtErrorSuppression speculative(this);
    if (!macro->doItReg(expression, frame, nullptr, 1, list)) return 'U';
  } catch (tRtException* e) {
    delete e;
    return 'U';
  }
  tInstrVar* first = list && list->Count() > 0 ? (*list)[0] : nullptr;
  if (first && first->ContentKind() == ckField) return first->Content()->data.fld->TypeLetter();
  if (first) {
    if (tNamedVar* var = BoundVariable(first)) {
      const int kind = HomeFrameKind(var, frame, this);
      return kind == 1 || kind == 2 || kind == 6 ? var->currentLetter() : 'U';
    }
  }
  return macro->currentLetter();
}
