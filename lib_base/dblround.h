// Rounding rules of the language's floating arithmetic: 15 significant digits.
#pragma once

// The process-wide arithmetic mode: true (the start value) selects the new
// arithmetic, false the old one, for division and Round.
extern bool bNewArithmetic;

// 10^0 .. 10^33.
extern const double precArr[34];

// x rounded half-up to 15 significant digits.
double xbround(double x);
// x rounded half-up to n decimals within 15 significant digits.
double xdblround(double x, int n);
// x cut (not rounded) to n decimals after a 15-significant-digit rounding.
double xdblnoround(double x, int n);
// Floating modulus a - trunc(a / b) * b, rounded as xbround.
double vekmod(double a, double b);
