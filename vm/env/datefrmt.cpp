#include "vm/env/datefrmt.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "vm/env/publicenv.h"

namespace {

void AppendPadded(int value, int width, tString& text) {
  char digits[32];
  snprintf(digits, sizeof digits, "%0*d", width, value);
  if (static_cast<int>(strlen(digits)) > width)
    text += tString(width + 1, '*');
  else
    text += digits;
}

// Takes the leading run of digits off the text as a number (0 without one).
int TakeNumber(const char*& rest) {
  int value = 0;
  for (int n = 0; isdigit(static_cast<unsigned char>(*rest)); ++rest, ++n)
    if (n < 9) value = value * 10 + (*rest - '0');
  return value;
}

void SkipNonDigits(const char*& rest) {
  while (*rest && !isdigit(static_cast<unsigned char>(*rest))) ++rest;
}

}  // namespace

void tDateFrmtLst::setDateFormat(const char* picture, tDateFrmtLst& list) {
  list.tokens.Destroy();
  list.separator = nullptr;
  tString lower(picture ? picture : "");
  lower.Lower();
  const char* p = lower.Str();
  while (*p) {
    const char* run = p;
    while (*p == *run) ++p;
    addDateToken(tString(run, static_cast<unsigned char>(0), static_cast<unsigned long>(p - run)), list);
  }
}

void tDateFrmtLst::addDateToken(const tString& run, tDateFrmtLst& list) {
  tDateToken* token;
  switch (run.Len() > 0 ? run[0] : '\0') {
    case 'd':
      token = new tDateTokenDay(run, &list);
      break;
    case 'm':
      token = new tDateTokenMonth(run, &list);
      break;
    case 'y':
      token = new tDateTokenYear(run, &list);
      break;
    default:
      token = new tDateTokenSep(run, &list);
      list.separator = token;
  }
  list.tokens.Add(token);
}

void tDateFrmtLst::format(tLocalEnv* frame, int year, int month, int day, tString& text) {
  const bool empty = year == 0 && month == 0 && day == 0;
  // Room for every token at once: a long picture must not regrow the text
  // token by token.
  int room = 16;
  for (int i = 0; i < tokens.Count(); ++i) room += tokens[i]->text.Len() + 2;
  tString rendered(room);
  for (int i = 0; i < tokens.Count(); ++i) tokens[i]->format(frame, empty ? -1 : year, month, day, rendered);
  text += rendered;
}

void tDateFrmtLst::unformat(tLocalEnv* frame, int& year, int& month, int& day, const char* text) {
  year = month = day = 0;
  const char* rest = text ? text : "";
  if (separator) SkipNonDigits(rest);
  for (int i = 0; i < tokens.Count(); ++i) tokens[i]->unformat(frame, year, month, day, rest);
}

void tDateTokenDay::format(tLocalEnv*, int, int, int day, tString& out) {
  if (day == 0)
    out += "  ";
  else
    AppendPadded(day, text.Len(), out);
}

void tDateTokenDay::unformat(tLocalEnv*, int&, int&, int& day, const char*& rest) { day = TakeNumber(rest); }

void tDateTokenMonth::format(tLocalEnv*, int, int month, int, tString& out) {
  if (month == 0)
    out += "  ";
  else
    AppendPadded(month, text.Len(), out);
}

void tDateTokenMonth::unformat(tLocalEnv*, int&, int& month, int&, const char*& rest) { month = TakeNumber(rest); }

void tDateTokenYear::format(tLocalEnv* frame, int year, int, int, tString& out) {
  const int width = text.Len();
  if (year == -1) {
    out += tString(width + 1, ' ');
    return;
  }
  const int epoch = frame && frame->app ? frame->app->getGlobalEpoch() : 0;
  int shown = year < 100 ? year + epoch : year;
  if (width < 4) {
    int modulus = 1;
    for (int k = 0; k < width; ++k) modulus *= 10;
    shown %= modulus;
  }
  AppendPadded(shown, width < 4 ? width : 4, out);
}

void tDateTokenYear::unformat(tLocalEnv*, int& year, int&, int&, const char*& rest) { year = TakeNumber(rest); }

void tDateTokenSep::format(tLocalEnv*, int, int, int, tString& out) { out += text; }

void tDateTokenSep::unformat(tLocalEnv*, int&, int&, int&, const char*& rest) { SkipNonDigits(rest); }
