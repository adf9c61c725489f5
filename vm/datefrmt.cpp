#include "vm/datefrmt.h"

#include <cstdio>
#include <cstring>

tDateFrmtLst::tDateFrmtLst(const char* picture) {
  tString lower(picture ? picture : "");
  lower.Lower();
  const char* p = lower.Str();
  while (*p) {
    const char* run = p;
    while (*p == *run) ++p;
    auto* token = new Token{0, tString(run, static_cast<unsigned char>(0), static_cast<unsigned long>(p - run))};
    if (*run == 'd' || *run == 'm' || *run == 'y') token->kind = *run;
    tokens.Add(token);
  }
}

namespace {

void AppendPadded(int value, int width, tString& text) {
  char digits[32];
  snprintf(digits, sizeof digits, "%0*d", width, value);
  if (static_cast<int>(strlen(digits)) > width)
    text += tString(width + 1, '*');
  else
    text += digits;
}

}  // namespace

void tDateFrmtLst::format(tLocalEnv*, int year, int month, int day, tString& text) const {
  const bool empty = year == 0 && month == 0 && day == 0;
  for (int i = 0; i < tokens.Count(); ++i) {
    const Token* token = tokens[i];
    const int width = token->text.Len();
    switch (token->kind) {
      case 'd':
      case 'm': {
        const int part = token->kind == 'd' ? day : month;
        if (part == 0)
          text += "  ";
        else
          AppendPadded(part, width, text);
        break;
      }
      case 'y': {
        if (empty) {
          text += tString(width + 1, ' ');
          break;
        }
        int shown = year < 100 ? year + epoch : year;
        if (width < 4) {
          int modulus = 1;
          for (int k = 0; k < width; ++k) modulus *= 10;
          shown %= modulus;
        }
        AppendPadded(shown, width < 4 ? width : 4, text);
        break;
      }
      default:
        text += token->text;
    }
  }
}
