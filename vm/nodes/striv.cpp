// The runs of the inline string and number built-ins.
#include "vm/nodes/striv.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lib_base/dblround.h"
#include "lib_base/numtext.h"
#include "lib_base/vektr.h"
#include "vm/values/afld.h"
#include "vm/env/env.h"
#include "vm/values/hashmap.h"
#include "vm/values/varlist.h"

namespace {

// Positions, counts, widths and decimals: truncated toward zero to 32 bits
// (out of range and not a number give the lowest integer, as the machine's
// conversion does).
int Int(tInstrVar* node) {
  const double x = node->get_vekdouble();
  if (std::isnan(x) || x >= 2147483648.0 || x <= -2147483649.0) return INT32_MIN;
  return static_cast<int>(x);
}

void SetText(tInstrVar& node, const char* text, int n) {
  tString out;
  if (n > 0) out.Concat(text, n);
  node = out;
}

void SetNumber(tInstrVar& node, double x) {
  if (node.Type() != 'N') node.ValueType('N');
  node = x;
}

// SubStr's start: 0 is 1, a negative start counts from the end; false when
// the result is empty whatever the count.
bool Start(int len, long long& s) {
  if (s == 0) s = 1;
  if (s < 0) {
    s += len + 1;
    if (s <= 0) return false;
  }
  return s - 1 <= len;
}

tString Mapped(const tString& text, const unsigned char* table) {
  tString out(text);
  if (!table || out.Len() == 0) return out;
  out.Unlink(out.Len() + 1);
  unsigned char* p = reinterpret_cast<unsigned char*>(out.Data());
  for (int i = 0; i < out.Len(); ++i) p[i] = table[p[i]];
  return out;
}

}  // namespace

int tSubStrTwoParms::run(tLocalEnv* frame, tDebugger* debugger) {
  checkAll(frame, debugger);
  const tString text = parms[0]->get_tString();
  long long s = Int(parms[1]);
  if (!Start(text.Len(), s)) {
    SetText(*this, "", 0);
    return 0;
  }
  SetText(*this, text.Str() + (s - 1), static_cast<int>(text.Len() - (s - 1)));
  return 0;
}

int tSubStrThreeParms::run(tLocalEnv* frame, tDebugger* debugger) {
  checkAll(frame, debugger);
  const tString text = parms[0]->get_tString();
  long long s = Int(parms[1]);
  const long long count = Int(parms[2]);
  if (!Start(text.Len(), s) || count <= 0) {
    SetText(*this, "", 0);
    return 0;
  }
  const long long rest = text.Len() - (s - 1);
  SetText(*this, text.Str() + (s - 1), static_cast<int>(count < rest ? count : rest));
  return 0;
}

namespace {

// Only byte 32 is trimmed; tabs and line ends stay.
void Trim(tInstrVar& node, const tString& text, bool leading, bool trailing) {
  int from = 0, to = text.Len();
  while (leading && from < to && text.Str()[from] == ' ') ++from;
  while (trailing && to > from && text.Str()[to - 1] == ' ') --to;
  SetText(node, text.Str() + from, to - from);
}

}  // namespace

int tTrim::run(tLocalEnv* frame, tDebugger* debugger) {
  checkAll(frame, debugger);
  if (parms[0]->currentLetter() == 'C')
    Trim(*this, parms[0]->get_tString(), true, true);
  else
    SetText(*this, "", 0);
  return 0;
}

int tRTrim::run(tLocalEnv* frame, tDebugger* debugger) {
  checkAll(frame, debugger);
  Trim(*this, parms[0]->get_tString(), false, true);
  return 0;
}

int tLTrim::run(tLocalEnv* frame, tDebugger* debugger) {
  checkAll(frame, debugger);
  Trim(*this, parms[0]->get_tString(), true, false);
  return 0;
}

int tUpper::run(tLocalEnv* frame, tDebugger* debugger) {
  checkAll(frame, debugger);
  const unsigned char* table = glbUsedEncodingVar == 0   ? tString::_toUpper1252
                               : glbUsedEncodingVar == 1 ? tString::_toUpper1251
                                                         : nullptr;
  static_cast<tInstrVar&>(*this) = Mapped(parms[0]->get_tString(), table);
  return 0;
}

int tLower::run(tLocalEnv* frame, tDebugger* debugger) {
  checkAll(frame, debugger);
  const unsigned char* table = glbUsedEncodingVar == 0   ? tString::_toLower1252
                               : glbUsedEncodingVar == 1 ? tString::_toLower1251
                                                         : nullptr;
  static_cast<tInstrVar&>(*this) = Mapped(parms[0]->get_tString(), table);
  return 0;
}

int tLen::run(tLocalEnv* frame, tDebugger* debugger) {
  checkAll(frame, debugger);
  tInstrVar* arg = parms[0];
  double n = -1;
  if (arg->ContentKind() == ckField) {
    aFld* field = arg->Content()->data.fld;
    if (field->TypeLetter() == 'C') n = field->AType() == 11 ? field->toStr().Len() : field->Size();
  } else {
    switch (arg->currentLetter()) {
      case 'C':
        n = arg->get_tString().Len();
        break;
      case 'A':
      case 'R': {
        tVarList* list = arg->get_tVarList();
        n = list ? list->Count() : 0;
        break;
      }
      case 'J': {
        tHashMap* json = arg->get_tJsonObj();
        tVarList* list = json && json->Type() == 'A' ? json->get_tVarList() : nullptr;
        n = list ? list->Count() : 0;
        break;
      }
      default:
        break;
    }
  }
  if (n >= 0) {
    SetNumber(*this, n);
    return 0;
  }
  tInstrVar* value = RaiseRecoverable(frame, 2, 1, vekTr("argument error in function Len()").Str(), line);
  if (value && value != this) assign(*value);
  return 0;
}

int tRound::run(tLocalEnv* frame, tDebugger* debugger) {
  checkAll(frame, debugger);
  const double value = parms[0]->get_vekdouble();
  // Beyond 300 places either way every double rounds the same; the bound
  // keeps the power arithmetic inside the int range.
  int d = Int(parms[1]);
  if (d > 300) d = 300;
  if (d < -300) d = -300;
  if (bNewArithmetic) {
    SetNumber(*this, xdblround(value, d));
    return 0;
  }
  const double p = d >= 0 && d <= 20 ? precArr[d] : std::pow(10.0, d);
  const double a = std::fabs(value) * p;
  const double f = std::floor(a);
  const double frac = xdblround(a - f, 8);
  const double r = frac < 0.5 ? f : f + 1;
  SetNumber(*this, value < 0 ? -r / p : r / p);
  return 0;
}

int tVal::run(tLocalEnv* frame, tDebugger* debugger) {
  checkAll(frame, debugger);
  SetNumber(*this, parms[0]->currentLetter() == 'C' ? std::atof(parms[0]->get_tString().Str()) : 0);
  return 0;
}

int tStrZero::run(tLocalEnv* frame, tDebugger* debugger) {
  checkAll(frame, debugger);
  tInstrVar* number = parms[0];
  const char letter = number->currentLetter();
  if (letter != 'N' && letter != 'F') {
    tString message;
    message.sprintf("%s%c%s%s", vekTr("argument #0 error, expected N or F->").Str(), letter,
                    vekTr(",  function ").Str(), "strzero");
    RaiseRecoverable(frame, 2, 1, message.Str(), line);
  }
  double v = number->get_vekdouble();
  if (v == 0) v = 0;  // no negative zero
  int w = 30;
  if (parms[1]) {
    const int given = Int(parms[1]);
    w = given > 0 ? given : 10;
  }
  int d = 0;
  if (parms[2] && parms[2]->currentLetter() == 'N') {
    d = Int(parms[2]);
    if (d < 0) d = 0;
    if (d > 15) d = 15;
  }
  const bool overflow = w == 1 ? d != 0 : (d >= w - 1 || (d >= w - 2 && v < 0));
  // The mask's runs of nines are cut from a hundred of them; a wider call
  // lies beyond what the mask can say and overflows too.
  if (overflow || w - d - 2 > 100) {
    outBuf = tString(w + 1, '*');
    static_cast<tInstrVar&>(*this) = outBuf;
    return 0;
  }
  static const char kNines[] =
      "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999";
  if (w == 1) {
    maskBuf = "9";
  } else {
    maskBuf = v < 0 ? "Z" : "9";
    if (w - d - 2 > 0) maskBuf.Concat(kNines, w - d - 2);
    if (d > 0) {
      maskBuf.Concat('.');
      maskBuf.Concat(kNines, d);
    } else {
      maskBuf.Concat('9');
    }
  }
  edtCharDec(maskBuf.Str(), v, '.', outBuf, false);
  static_cast<tInstrVar&>(*this) = outBuf;
  return 0;
}
