// Number text: fixed-point digit conversion, picture editing and the
// decimal-text parser.
#pragma once

#include <cstddef>

class tString;

// Filled by vekatof: significant digits (for a value below 1 only the
// decimals) and the count of decimals.
struct _dblInfo {
  int digits;
  int decimals;
};

// Digits of value with ndigit digits after the point, without the point;
// *decpt is the point's position and *sign 1 for a negative value (as the C
// library's fcvt_r). 0, or -1 when buf is null or too small.
int vekfcvt_r(double value, int ndigit, int* decpt, int* sign, char* buf, size_t len);
// vekfcvt_r into process-wide buffers (serialised), copied to dst: at most
// 30 characters. -0.0 converts as +0.0.
void FCVT(double value, int ndigit, int* decpt, int* sign, char* dst, int dstSize);

// Picture editing: '9' and 'Z' are digit positions (a '9' and every position
// right of the first '9' show zeros, others blanks), decimalChar (',' or
// '.') marks the decimals, other characters are literals. A number that does
// not fit shows '*' in every position. The flag is unused (pass false).
void edtCharDec(const char* picture, double value, char decimalChar, tString& out, bool flag);
// ',' is the decimal character.
void edt(const char* picture, double value, tString& out);
void edt(const char* picture, int value, tString& out);
void edt(const char* picture, const char* text, tString& out);

// Parses text (its first n characters; 0: all) read as a decimal number with
// ',' or '.' as the separator and an optional leading '-', '+' or
// decimalChar. False, and out untouched, when any character does not fit.
bool vekatof(const char* text, double* out, int n, _dblInfo* info, char decimalChar);
