// Wildcards, number text, picture editing, rounding and the random source.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/dblround.h"
#include "lib_base/locks.h"
#include "lib_base/numtext.h"
#include "lib_base/platform.h"
#include "lib_base/stringz.h"
#include "lib_base/vektr.h"
#include "lib_base/wildcard.h"

static const char kMiscFile[] = "misc.cpp";

const double precArr[34] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22, 1e23,
                            1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31, 1e32, 1e33};

namespace {

// 10^k for any k the table does not cover too.
double Pow10(int k) { return k >= 0 && k < 34 ? precArr[k] : std::pow(10.0, k); }

// Serialises FCVT: its result buffers are process-wide.
tCriticalSection& fcvtCrSec() {
  static tCriticalSection lock;
  return lock;
}

// Serialises Random: the C library's generator is process-wide.
tCriticalSection& rndCrSec() {
  static tCriticalSection lock;
  return lock;
}

char vekfcvt_buffer[20];
char* vekfcvt_bufptr = nullptr;  // 328 bytes once needed; never freed
constexpr int kFcvtLarge = 328;

}  // namespace

// ---- wildcards -------------------------------------------------------------------

bool Match(const char* text, const char* pattern) { return Rmatch(text, 0, pattern, 0, nullptr) == 1; }

int Rmatch(const char* text, int i, const char* pattern, int j, int* endPos) {
  if (!text || !pattern) return 0;
  if (!*pattern) {
    if (endPos) *endPos = i;
    return 1;
  }
  for (;;) {
    const char p = pattern[j];
    const char t = text[i];
    if (!t && !p) break;
    if (p == '?') {
      if (!t) return 0;
    } else if (p == '*') {
      if (!pattern[j + 1]) break;
      for (int k = i; text[k]; ++k)
        if (Rmatch(text, k, pattern, j + 1, endPos)) return 1;
      return 0;
    } else if (!p || toupper(static_cast<unsigned char>(t)) != toupper(static_cast<unsigned char>(p))) {
      return 0;
    }
    ++i;
    ++j;
  }
  if (endPos) *endPos = i;
  return 1;
}

// ---- fixed-point digits ------------------------------------------------------------

int vekfcvt_r(double value, int ndigit, int* decpt, int* sign, char* buf, size_t len) {
  if (!buf) return -1;
  int left = 0;
  if (std::isfinite(value)) {
    *sign = std::signbit(value) ? 1 : 0;
    if (*sign) value = -value;
    // Rounding left of the point: scale down while the value stays >= 1.
    while (ndigit < 0) {
      const double smaller = value / 10;
      if (smaller < 1) {
        ndigit = 0;
        break;
      }
      value = smaller;
      ++left;
      ++ndigit;
    }
  } else {
    *sign = 0;
  }
  const int n = snprintf(buf, len, "%.*f", ndigit < 17 ? ndigit : 17, value);
  if (n < 0 || static_cast<size_t>(n) >= len) return -1;
  int i = 0;
  while (i < n && isdigit(static_cast<unsigned char>(buf[i]))) ++i;
  *decpt = i;
  if (i == 0) return 0;  // infinity or NaN: the text as printed
  if (i < n) {
    ++i;  // past the point
    if (*decpt == 1 && buf[0] == '0' && value != 0.0) {
      // No leading zeros: a value below 1 starts at its first significant digit.
      *decpt = 0;
      while (i < n && buf[i] == '0') {
        --*decpt;
        ++i;
      }
    }
    const int at = *decpt > 0 ? *decpt : 0;
    memmove(buf + at, buf + i, static_cast<size_t>(n - i));
    buf[at + n - i] = '\0';
  }
  if (left > 0) {
    *decpt += left;
    int end = static_cast<int>(strlen(buf));
    while (left-- > 0 && static_cast<size_t>(end) < len - 1) buf[end++] = '0';
    buf[end] = '\0';
  }
  return 0;
}

void FCVT(double value, int ndigit, int* decpt, int* sign, char* dst, int dstSize) {
  if (!dst || dstSize <= 0) return;
  memset(dst, 0, static_cast<size_t>(dstSize));
  tCSLocker hold(fcvtCrSec());
  if (value == 0) value = 0.0;  // -0.0 converts without its sign
  const char* result = nullptr;
  if (vekfcvt_bufptr) {
    if (vekfcvt_r(value, ndigit, decpt, sign, vekfcvt_bufptr, kFcvtLarge) == 0) result = vekfcvt_bufptr;
  } else if (vekfcvt_r(value, ndigit, decpt, sign, vekfcvt_buffer, sizeof vekfcvt_buffer) == 0) {
    result = vekfcvt_buffer;
  } else {
    vekfcvt_bufptr = static_cast<char*>(malloc(kFcvtLarge));
    if (vekfcvt_bufptr && vekfcvt_r(value, ndigit, decpt, sign, vekfcvt_bufptr, kFcvtLarge) == 0)
      result = vekfcvt_bufptr;
  }
  if (!result) return;
  strncpy(dst, result, static_cast<size_t>(dstSize - 1));
  // The result is at most 30 characters (callers pass 40 or more bytes).
  dst[dstSize > 30 ? 30 : dstSize - 1] = '\0';
}

// ---- picture editing ------------------------------------------------------------------

namespace {

struct PictureScan {
  int length = 0;     // picture length
  int positions = 0;  // digit positions ('9' and 'Z')
  int firstNine = -1;
  int decimals = 0;   // digit positions after the decimal character
};

PictureScan ScanPicture(const char* picture, char decimalChar) {
  PictureScan scan;
  int decimalAt = -1;
  for (int i = 0; picture[i]; ++i, ++scan.length) {
    const char c = picture[i];
    if (c == '9' || c == 'Z') {
      ++scan.positions;
      if (c == '9' && scan.firstNine < 0) scan.firstNine = i;
      if (decimalAt >= 0) ++scan.decimals;
    } else if (c == decimalChar && i > 0 && decimalAt < 0) {
      decimalAt = i;
    }
  }
  return scan;
}

// Places `count` characters (the tail of `chars`) into the picture's digit
// positions from the right, or stars when they do not fit; fills the rest;
// a negative value gets '-' in the first blank next to the number.
void EditPicture(const char* picture, const PictureScan& scan, const char* chars, int count, bool negative,
                 tString& out) {
  out.Unlink(scan.length < 40 ? 40 : scan.length + 1);
  char* text = out.Data();
  if (count > scan.positions || (count == scan.positions && negative)) {
    memset(text, '*', static_cast<size_t>(scan.length));
    out.SetLength(scan.length);
    return;
  }
  int available = static_cast<int>(strlen(chars));
  int i = scan.length - 1;
  for (int placed = 0; i >= 0 && placed < count; --i) {
    const char c = picture[i];
    if (c == '9' || c == 'Z') {
      text[i] = available > 0 ? chars[--available] : '0';
      ++placed;
    } else {
      text[i] = c;
    }
  }
  bool signPending = negative;
  for (; i >= 0; --i) {
    const char c = picture[i];
    if (scan.firstNine < 0 || i < scan.firstNine) {
      text[i] = ' ';
      if (signPending) {
        text[i] = '-';
        signPending = false;
      }
    } else {
      text[i] = c == '9' ? '0' : c;
    }
  }
  out.SetLength(scan.length);
}

}  // namespace

void edtCharDec(const char* picture, double value, char decimalChar, tString& out, bool flag) {
  if (!picture) DoAssert(kMiscFile, __LINE__, nullptr, 0);
  const PictureScan scan = ScanPicture(picture, decimalChar);
  const int decimals = flag ? 0 : (scan.decimals < 8 ? scan.decimals : 8);
  char digits[40];
  int decpt = 0;
  int sign = 0;
  FCVT(value, decimals, &decpt, &sign, digits, sizeof digits);
  EditPicture(picture, scan, digits, decimals + decpt, value < 0, out);
  // A negative value that rounds to zero shows no sign.
  if (out.Len() > 0 && atof(out.Str()) == 0) {
    if (const char* at = strstr(out.Str(), "-0")) out.Remove(static_cast<int>(at - out.Str()), 1);
  }
}

void edt(const char* picture, double value, tString& out) { edtCharDec(picture, value, ',', out, false); }

void edt(const char* picture, int value, tString& out) {
  char text[24];
  snprintf(text, sizeof text, "%d", value);
  edt(picture, text, out);
}

void edt(const char* picture, const char* text, tString& out) {
  if (!picture) DoAssert(kMiscFile, __LINE__, nullptr, 0);
  if (!text) text = "";
  const PictureScan scan = ScanPicture(picture, ',');
  EditPicture(picture, scan, text, static_cast<int>(strlen(text)), false, out);
}

// ---- rounding within 15 significant digits -------------------------------------------

namespace {

// Decimal digits of a non-negative integer value (0 for 0), at most 16.
int IntegerDigits(double c) {
  int e = 0;
  while (e < 16 && c >= precArr[e]) ++e;
  return e;
}

// Half-up rounding of a non-negative value to an integer.
double HalfUp(double v) {
  const double w = std::floor(v);
  return v - w >= 0.5 ? w + 1 : w;
}

}  // namespace

double xbround(double x) {
  const double ax = std::fabs(x);
  const double c = std::floor(ax);
  const double f = ax - c;
  if (x == 0 || f == 0) return x;
  const int e = IntegerDigits(c);
  int h = 15 - e;
  if (e == 0 && f <= 9e-14) h = -1;
  if (h <= 0) return std::copysign(c, x);
  const double v = ax * precArr[h];
  if (v == std::floor(v)) return x;
  return std::copysign(HalfUp(v) / precArr[h], x);
}

namespace {

// |x| scaled to 15 significant digits and rounded half-up, then brought to n
// decimals: rounded half-up again, or cut. x itself when it has no fraction;
// its integer part when that has 15 digits or more.
double Round15(double x, int n, bool roundAgain) {
  const double ax = std::fabs(x);
  const double c = std::floor(ax);
  // A whole number has nothing to round unless the rounding reaches into
  // its tens, hundreds and so on.
  if (x == 0 || (ax - c == 0 && n >= 0)) return x;
  if (c >= 1e14) return std::copysign(c, x);
  const int e = 15 - IntegerDigits(c);
  const double w = HalfUp(ax * precArr[e]);
  if (n >= e) return std::copysign(w / precArr[e], x);
  const double q = w / Pow10(e - n);
  const double w2 = roundAgain ? HalfUp(q) : std::floor(q);
  return std::copysign(n >= 0 ? w2 / Pow10(n) : w2 * Pow10(-n), x);
}

}  // namespace

bool bNewArithmetic = true;

double xdblround(double x, int n) { return Round15(x, n, true); }

double xdblnoround(double x, int n) { return Round15(x, n, false); }

double vekmod(double a, double b) { return xbround(a - xdblnoround(a / b, 0) * b); }

// ---- decimal text ------------------------------------------------------------------------

bool vekatof(const char* text, double* out, int n, _dblInfo* info, char decimalChar) {
  if (!text) return false;
  const int len = n ? n : static_cast<int>(strlen(text));
  if (len <= 0) return false;
  if (info) *info = _dblInfo{0, 0};
  double sum = 0;
  int k = 0;  // digits read since the last separator
  int decimals = 0;
  bool separator = false;
  for (int i = len - 1; i >= 0; --i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      sum += (c - '0') * Pow10(k);
      ++k;
    } else if (i > 0 && (c == ',' || c == '.')) {
      if (separator) return false;
      separator = true;
      sum /= Pow10(k);
      decimals = k;
      k = 0;
    } else if (i == 0 && c == '-') {
      sum = -sum;
    } else if (i == 0 && c == '+') {
    } else if (i == 0 && c == decimalChar) {
      if (separator) return false;  // a second separator
      sum /= Pow10(k);
      decimals = k;
      k = 0;
    } else {
      return false;
    }
  }
  *out = sum;
  if (info) {
    info->decimals = decimals;
    info->digits = std::fabs(sum) < 1 ? decimals : k + decimals;
  }
  return true;
}

// ---- random source ---------------------------------------------------------------------------

int Random(int low, int high, unsigned seed) {
  tCSLocker hold(rndCrSec());
  if (seed) srand(seed);
  if (low >= high) DoAssert(kMiscFile, __LINE__, vekTr("Invalid random range").Str(), 0);
  const unsigned range = static_cast<unsigned>(high) - static_cast<unsigned>(low);
  return static_cast<int>(static_cast<unsigned>(low) + static_cast<unsigned>(rand()) % range);
}
