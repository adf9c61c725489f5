// The number text of the STR built-in, which value displays and the SQLite
// filter texts share.
#pragma once

class tString;

// Placeholder: the SQLite driver's STR formatter replaces this declaration (vm/ cannot reach the driver's folder).
// The number rounded half away from zero to `decimals` (at most 15) and
// right-aligned in a field of `width`; a width too small gives a field of
// "*"; with `trim` the trailing zeros of the fraction, and then a bare point,
// are removed. A not-a-number value gives "1.#IND".
void STR(double value, int width, int decimals, tString& out, bool trim);

// The thin client's window width for a field of `count` characters: the
// count times a factor that shrinks as fields grow, rounded to 15 digits and
// cut to an integer.
int TextSize2WinSize(int count);
