// tDecimal: the engine's exact decimal number, the value behind the
// language's decimal type. It wraps one decNumber of up to 128 digits with
// its own context and adds the declared precision and scale, conversions
// from and to text, integers and doubles, and rounding and rescaling.
// Arithmetic between two decimals is done by callers with decNumber directly
// on the wrapped numbers; this header makes every decNumber it declares hold
// 128 digits.
//
// Contexts have every trap off: error conditions are only recorded in the
// context's status, never raised as a signal. The rounding at rest is
// half-up; operations that round otherwise put it back.
#pragma once

#if defined(DECNUMDIGITS) && DECNUMDIGITS < 128
#error "decNumber was included with fewer digits than tDecimal needs: include lib_base/decimal.h first"
#endif
#ifndef DECNUMDIGITS
#define DECNUMDIGITS 128
#endif
#include <decNumber.h>

#include <cstddef>

#include "lib_base/stringz.h"

// Rounding of the last step of tDecimal::rescale.
enum eDecRescaleType : int { decRescaleHalfUp = 0, decRescaleHalfDown = 1, decRescaleTruncate = 2 };

class tDecimal {
 public:
  // Value 0.
  tDecimal(int precision, int scale);
  virtual ~tDecimal();
  tDecimal(const tDecimal&) = delete;
  tDecimal& operator=(const tDecimal&) = delete;

  static void* operator new(size_t size);
  static void operator delete(void* block);

  // The value as text with `point` as decimal point. A scale of -1 means the
  // object's scale: a shorter fraction is filled with zeros up to it (a
  // longer one is never cut). pad >= 0 adds the point and pad zeros to a text
  // without a point. The value is trimmed in place (trailing fractional zeros
  // removed), so an integral value prints without decimals unless padded.
  // Zero prints as 0, or 0, the point and one 0 per negative exponent step.
  void toString(tString& out, char point, int scale, int pad);

  // Through the text of toString(out, '.', -1, -1) and strtod; the integer
  // forms truncate towards zero (the 16-bit one keeps the int's low bits).
  double toDouble();
  bool toDouble(double& out);
  bool toInt(int& out);
  bool toInt16(short& out);
  bool toFloat(float& out);

  // The first word after leading blanks (the text is not changed); digits
  // beyond 128 are cut. False (and the value decNumber left, NaN after bad
  // syntax) when the conversion raised an error condition; empty text gives
  // 0 and false. A decimal point further in than precision - scale is only
  // logged as an overflow.
  bool fromString(const tString& text);
  // True when the value fits: digits + exponent <= precision + scale. Too
  // many integer digits for precision - scale are logged as an overflow.
  bool fromInt(int n);
  // At most 16 significant digits of x, no binary noise beyond them.
  bool fromDouble(double x);
  static void decNumberFromInt(decNumber* number, long long n);

  // The value of src, trimmed; precision and scale stay.
  void copy(tDecimal* src);
  // Truncated to n + 1 decimals, then rounded half-up to n. 0 <= n <= 99998.
  void adjustValue(int n);
  // Rounded half-up to n decimals. 0 <= n <= 99998.
  void roundTo(int n);
  // scale = n; truncated to n + 1 decimals, then rounded by mode to n and
  // trimmed. Another mode leaves n + 1 decimals and gives false.
  bool rescale(int n, eDecRescaleType mode);
  // Flips the sign (zero too).
  void invertSignal();

  // A number text with local separators, with "." as its decimal point:
  // blanks trimmed; when a "." follows the last "," the commas are
  // thousands separators and go; otherwise the last "," is the point and
  // the dots before it go.
  static void normalizeString(tString& text);

  decNumber value;
  decContext context;
  int precision;
  int scale;
  decNumber work;          // the exponent of a rescale
  decContext workContext;  // reads `work`
  char expText[7] = {};    // the exponent text `work` is read from

 private:
  bool Fits();
  // Rescales value to exponent -n under `round`; rounding is half-up after.
  void RescaleTo(int n, enum rounding round, bool fromText);
};
