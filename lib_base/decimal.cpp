#include "lib_base/decimal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib_base/assertexp.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vekmem.h"
#include "lib_base/vektr.h"

static const char kDecFile[] = "decimal.cpp";
static const int mtDecimal = 1;  // the decimal's memory type

// The conditions that make a conversion fail (Inexact and Rounded, from cut
// digits, do not).
static const uint32_t kConversionErrors = DEC_Conversion_syntax | DEC_Division_by_zero | DEC_Division_impossible |
                                          DEC_Division_undefined | DEC_Insufficient_storage | DEC_Invalid_context |
                                          DEC_Invalid_operation | DEC_Overflow | DEC_Underflow;
static_assert(kConversionErrors == 0x22DF, "decNumber built with extended status flags");

// The exponent text holds a sign and at most five digits.
static const int kMaxDecimals = 99998;

static void InitContext(decContext& c) {
  decContextDefault(&c, DEC_INIT_BASE);
  c.digits = DECNUMDIGITS;
  c.emax = 999999;
  c.emin = -999999;
  c.round = DEC_ROUND_HALF_UP;
  c.clamp = 0;
  c.traps = 0;
  c.status = 0;
}

static void LogOverflow() {
  vekLog(vlWarn, "\n[WARN ][SERVER] [Thread %u] %s\n", vekThreadId(), vekTr("Decimal number overflow.").Str());
}

tDecimal::tDecimal(int precision_, int scale_) : precision(precision_), scale(scale_) {
  InitContext(context);
  InitContext(workContext);
  decNumberZero(&value);
  decNumberZero(&work);
}

tDecimal::~tDecimal() = default;

void* tDecimal::operator new(size_t size) {
  void* block = _vekmalloc(size, mtDecimal, kDecFile, __LINE__);
  if (!block) DoAssertAllocFailure(kDecFile, __LINE__, size);
  return block;
}

void tDecimal::operator delete(void* block) { _vekfree(block, mtDecimal, kDecFile, __LINE__); }

void tDecimal::decNumberFromInt(decNumber* number, long long n) {
  char text[24];
  snprintf(text, sizeof text, "%lld", n);
  decContext c;
  InitContext(c);
  decNumberFromString(number, text, &c);
}

// ---- text -----------------------------------------------------------------------

void tDecimal::toString(tString& out, char point, int scaleArg, int pad) {
  if (decNumberIsZero(&value) && value.digits == 1) {
    std::string text = "0";
    if (value.exponent < 0) {
      text += point;
      text.append(static_cast<size_t>(-static_cast<long long>(value.exponent)), '0');
    }
    out = text.c_str();
    return;
  }
  decNumberTrim(&value);
  char sci[DECNUMDIGITS + 16];
  decNumberToString(&value, sci);
  std::string text = sci;
  const int exponent = value.exponent;
  // The scientific form writes an exponent beyond the plain range (below
  // 1E-6 in magnitude, or a positive exponent). The steps below work on plain
  // digits, so such values are written out in full.
  if (decNumberIsFinite(&value) && text.find('E') != std::string::npos) {
    std::string digits;
    for (char c : text.substr(0, text.find('E')))
      if (c >= '0' && c <= '9') digits += c;
    std::string plain = decNumberIsNegative(&value) ? "-" : "";
    if (exponent > 0) {
      plain += digits;
      plain.append(static_cast<size_t>(exponent), '0');
    } else {
      const long long zeros = -static_cast<long long>(exponent) - static_cast<long long>(digits.size());
      plain += "0.";
      plain.append(static_cast<size_t>(std::max(0LL, zeros)), '0');
      plain += digits;
    }
    text = plain;
  }
  const int wanted = scaleArg == -1 ? scale : scaleArg;
  if (exponent < 0 && wanted + exponent > 0) text.append(static_cast<size_t>(wanted + exponent), '0');
  if (point != '.' && exponent != 0) {
    const size_t dot = text.find('.');
    if (dot != std::string::npos) text[dot] = point;
  }
  if (pad >= 0 && text.find(point) == std::string::npos) {
    text += point;
    text.append(static_cast<size_t>(pad), '0');
  }
  out = text.c_str();
}

double tDecimal::toDouble() {
  tString text;
  toString(text, '.', -1, -1);
  return strtod(text.Str(), nullptr);
}

bool tDecimal::toDouble(double& out) {
  out = toDouble();
  return true;
}

bool tDecimal::toInt(int& out) {
  // Truncated towards zero; beyond the int range the nearest end (a plain
  // conversion would be undefined there).
  const double d = std::trunc(toDouble());
  if (std::isnan(d))
    out = 0;
  else if (d >= static_cast<double>(INT_MAX))
    out = INT_MAX;
  else if (d <= static_cast<double>(INT_MIN))
    out = INT_MIN;
  else
    out = static_cast<int>(d);
  return true;
}

bool tDecimal::toInt16(short& out) {
  int whole = 0;
  toInt(whole);
  out = static_cast<short>(static_cast<unsigned short>(static_cast<unsigned>(whole) & 0xFFFFu));
  return true;
}

bool tDecimal::toFloat(float& out) {
  out = static_cast<float>(toDouble());
  return true;
}

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool tDecimal::fromString(const tString& text) {
  const char* s = text.Str();
  while (IsBlank(*s)) ++s;
  if (!*s) {
    decNumberZero(&value);
    return false;
  }
  const char* end = s;
  while (*end && !IsBlank(*end)) ++end;
  const std::string number(s, end);
  const size_t dot = number.find('.');
  if (dot != std::string::npos && static_cast<long long>(dot) > static_cast<long long>(precision) - scale) LogOverflow();

  context.round = DEC_ROUND_DOWN;
  context.status = 0;
  decNumberFromString(&value, number.c_str(), &context);
  context.round = DEC_ROUND_HALF_UP;
  if (context.status & kConversionErrors) return false;
  decNumberTrim(&value);
  return true;
}

void tDecimal::normalizeString(tString& text) {
  text.Trim();
  std::string s(text.Str(), static_cast<size_t>(text.Len()));
  const size_t comma = s.rfind(',');
  if (comma == std::string::npos) return;
  if (s.find('.', comma) != std::string::npos) {
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
  } else {
    s[comma] = '.';
    const std::string before = s.substr(0, comma);
    std::string kept;
    for (char c : before)
      if (c != '.') kept += c;
    s = kept + s.substr(comma);
  }
  text = s.c_str();
}

// ---- numbers --------------------------------------------------------------------

bool tDecimal::Fits() {
  const long long digits = value.digits;
  const long long exponent = value.exponent;
  if (digits + std::min(exponent, 0LL) > static_cast<long long>(precision) - scale) LogOverflow();
  return digits + exponent <= static_cast<long long>(precision) + scale;
}

bool tDecimal::fromInt(int n) {
  decNumberFromInt(&value, n);
  return Fits();
}

bool tDecimal::fromDouble(double x) {
  if (x == 0) {
    decNumberZero(&value);
    return Fits();
  }
  if (!std::isfinite(x)) {
    // No decimal holds them: NaN (or an infinity) and a failed fit.
    context.status = 0;
    decNumberFromString(&value, std::isnan(x) ? "NaN" : (x > 0 ? "Infinity" : "-Infinity"), &context);
    return false;
  }
  const double magnitude = std::fabs(x);
  char text[64];
  if (magnitude >= 9.2e18) {
    // Beyond 64-bit integers every double is integral: its exact digits.
    snprintf(text, sizeof text, "%.0f", x);
    decNumberFromString(&value, text, &context);
    return Fits();
  }
  if (x == static_cast<double>(static_cast<long long>(x))) {
    decNumberFromInt(&value, static_cast<long long>(x));
    return Fits();
  }
  // Integer and fraction digits together stay at 16: the fraction field
  // starts 16 digits wide and loses one digit per integer digit.
  const unsigned long long whole = static_cast<unsigned long long>(magnitude);
  unsigned long long fraction = static_cast<unsigned long long>((magnitude - static_cast<double>(whole)) * 1e16);
  int width = 16;
  for (unsigned long long i = whole; i != 0; i /= 10) {
    fraction /= 10;
    --width;
  }
  while (fraction != 0 && fraction % 10 == 0) {
    fraction /= 10;
    --width;
  }
  if (fraction == 0 || width <= 0)
    snprintf(text, sizeof text, "%s%llu", x < 0 ? "-" : "", whole);
  else
    snprintf(text, sizeof text, "%s%llu.%0*llu", x < 0 ? "-" : "", whole, width, fraction);
  decNumberFromString(&value, text, &context);
  return Fits();
}

void tDecimal::copy(tDecimal* src) {
  decNumberCopy(&value, &src->value);
  decNumberTrim(&value);
}

void tDecimal::RescaleTo(int n, enum rounding round, bool fromText) {
  if (fromText) {
    snprintf(expText, sizeof expText, "-%d", n);
    decNumberFromString(&work, expText, &workContext);
  } else {
    decNumberFromInt(&work, -static_cast<long long>(n));
  }
  context.round = round;
  decNumberRescale(&value, &value, &work, &context);
  context.round = DEC_ROUND_HALF_UP;
}

void tDecimal::adjustValue(int n) {
  if (n < 0 || n > kMaxDecimals) return;
  RescaleTo(n + 1, DEC_ROUND_DOWN, true);
  RescaleTo(n, DEC_ROUND_HALF_UP, true);
}

void tDecimal::roundTo(int n) {
  if (n < 0 || n > kMaxDecimals) return;
  RescaleTo(n, DEC_ROUND_HALF_UP, true);
}

bool tDecimal::rescale(int n, eDecRescaleType mode) {
  scale = n;
  RescaleTo(n + 1, DEC_ROUND_DOWN, false);
  switch (mode) {
    case decRescaleHalfUp:
      RescaleTo(n, DEC_ROUND_HALF_UP, false);
      break;
    case decRescaleHalfDown:
      RescaleTo(n, DEC_ROUND_HALF_DOWN, false);
      break;
    case decRescaleTruncate:
      RescaleTo(n, DEC_ROUND_DOWN, false);
      break;
    default:
      return false;
  }
  decNumberTrim(&value);
  return true;
}

void tDecimal::invertSignal() { value.bits ^= DECNEG; }
