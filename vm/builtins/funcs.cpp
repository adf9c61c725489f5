#include "lib_base/decimal.h"  // before any other decNumber include

#include "vm/builtins/funcs.h"

#include "vm/nodes/codeblockref.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "lib_base/datetime.h"
#include "lib_base/platform.h"
#include "vm/values/afld.h"
#include "vm/objects/classinst.h"
#include "vm/values/codeblock.h"
#include "vm/builtins/corefuncs.h"
#include "vm/env/datefrmt.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/objs.h"
#include "vm/builtins/strfmt.h"
#include "vm/values/varlist.h"

namespace {

// Decimals shown for a number: 15 significant digits in all.
int DisplayDecimals(double x) {
  int decimals = 15;
  double magnitude = std::fabs(x);
  while (magnitude > 0.99999999 && decimals > 0) {
    magnitude /= 10;
    --decimals;
  }
  return decimals;
}

tString NumberText(tInstrVar* value) {
  double x = value->get_vekdouble();
  if (x == 0) x = 0;  // minus zero shows as 0
  int decimals;
  if (value->ContentKind() == ckField && value->Content()->data.fld)
    decimals = std::max(0, value->Content()->data.fld->Decimals());
  else
    decimals = DisplayDecimals(x);
  tString text;
  STR(x, 30, decimals, text, true);
  text.LTrim();
  return text;
}

tString DecimalText(tLocalEnv* frame, tInstrVar* value) {
  char point = ',';
  if (frame && frame->app) {
    if (const char separator = frame->app->get4GLDecimalSeparator()) point = separator;
  }
  tString text;
  if (tDecimal* decimal = value->get_tDecimal()) decimal->toString(text, point, -1, -1);
  return text;
}

tString DateText(tLocalEnv* frame, tInstrVar* value) {
  long double day = 0;
  try {
    day = static_cast<long double>(*value);
  } catch (tAssertException* e) {
    delete e;
  }
  tPublicEnv* app = frame ? frame->app : nullptr;
  char text[64];
  if (app && app->get4GLDBLanguage() >= 16 && app->get4GLDBLanguage() <= 20 && day != std::floor(day)) {
    int y, m, d, h, mi, s, ms;
    DecodeDateTime(day, y, m, d, h, mi, s, ms, dateZero());
    snprintf(text, sizeof text, "%04i/%02i/%02i %02i:%02i:%02i:%03i", y, m, d, h, mi, s, ms);
    return tString(text);
  }
  int y, m, d;
  DecodeDate(day, y, m, d, dateZero());
  if (app) {
    tString out;
    app->getDateFrmLst().format(frame, y, m, d, out);
    return out;
  }
  snprintf(text, sizeof text, "%02i/%02i/%02i", y, m, d);
  return tString(text);
}

tString ObjectText(tLocalEnv* frame, tInstrVar* value) {
  tString text;
  if (!CallOperatorToString(frame, value, text)) return tString("O");
  return text;
}

}  // namespace

bool CallOperatorToString(tLocalEnv* frame, tInstrVar* value, tString& text) {
  tClassInstance* object = value ? value->get_tClassInstance() : nullptr;
  tClassInterface* intf = object ? object->ClassIntf() : nullptr;
  if (!intf || !FindSortedMethod(intf, "OperatorToString")) return false;
  const unsigned line = static_cast<unsigned>(value->line);
  tMethodCall call(line, value, new tIdentifier(line, "OperatorToString"), nullptr);
  // The value is the caller's: it leaves the call before the call goes.
  struct Detach {
    tMethodCall& call;
    ~Detach() { call.objectNode = nullptr; }
  } detach{call};
  call.run(frame, nullptr);
  text.sprintf("%s", call.get_tString().Str());
  return true;
}

tString convStr(tLocalEnv* frame, tInstrVar* value) {
  if (!value) return tString();
  const char letter = value->currentLetter();
  switch (letter) {
    case 'U':
      return tString("NIL");
    case 'C': {
      tString text = value->get_tString();
      for (int i = 0; i < text.Len(); ++i)
        if (text[i] == 0) text[i] = ' ';
      return text;
    }
    case 'N':
      return NumberText(value);
    case 'F':
      return DecimalText(frame, value);
    case 'D':
      return DateText(frame, value);
    case 'L':
      return tString(static_cast<unsigned char>(*value) ? ".T." : ".F.");
    case 'B': {
      tCodeBlock* block = value->get_tCodeBlock();
      const char* source = block && block->compiled ? block->compiled->source : nullptr;
      return tString(source ? source : "");
    }
    case 'O':
      return ObjectText(frame, value);
    case 'A':
    case 'R':
      return tString();
    default: {
      const char text[2] = {letter, 0};
      return tString(text);
    }
  }
}

namespace {

tString TrimmedText(tInstrVar* value) {
  tString text = value->get_tString();
  text.RTrim();
  return text;
}

// The row's first element, trimmed, against the start of the name.
bool RowMatches(const char* name, tInstrVar* row) {
  tVarList* cells = row->get_tVarList();
  if (!cells || cells->Count() == 0) return false;
  tInstrVar* first = (*cells)[0];
  if (!first || first->currentLetter() != 'C') return false;
  const tString key = TrimmedText(first);
  if (key.Len() == 0) return true;
  for (int i = 0; i < key.Len(); ++i) {
    const unsigned char a = static_cast<unsigned char>(name[i]);
    const unsigned char b = static_cast<unsigned char>(key[i]);
    if (a == 0 || b == 0) return a == b;
    if ((a & ~0x20) != (b & ~0x20)) return false;
  }
  return true;
}

}  // namespace

int StrInArray(const char* name, tVarList* list) {
  if (!name || !list) return -1;
  for (int i = 0; i < list->Count(); ++i) {
    tInstrVar* element = (*list)[i];
    if (!element) continue;
    switch (element->currentLetter()) {
      case 'C':
        if (_stricmp(TrimmedText(element).Str(), name) == 0) return i;
        break;
      case 'A':
        if (RowMatches(name, element)) return i;
        break;
      default:
        break;
    }
  }
  return -1;
}

void DateTime2StrWithMills(long double dateTime, tString& out) {
  int y, m, d, h, mi, s, ms;
  DecodeDateTime(dateTime, y, m, d, h, mi, s, ms, false);
  out.sprintf("%04d%02d%02d %02d:%02d:%02d.%03d", y, m, d, h, mi, s, ms);
}
