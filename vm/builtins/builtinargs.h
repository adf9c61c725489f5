// Reading a built-in's arguments, as every family body reads them. By the
// time a body runs, the call node has padded the list with nil up to the
// signature and checked each declared parameter's type, so a declared
// position always holds a value of its letter or (optional ones) nil.
#pragma once

#include <climits>
#include <cmath>

#include "vm/nodes/statlist.h"
#include "vm/values/instrvar.h"

// The type letter of argument i; 'U' (nil) when the call has none there.
inline char ArgLetter(const tStatList* args, int i) {
  tInstrVar* value = ArgAt(args, i);
  return value ? value->currentLetter() : 'U';
}

// Whether the call wrote position i (counted from 0), nil included.
inline bool ArgPassed(const tStatList* args, int i) { return args && i < args->passedCount; }

// A number truncated toward zero and held inside the int range (NaN is 0),
// as built-ins read lengths, positions, counts and times.
inline int WholeNumber(double number) {
  if (std::isnan(number)) return 0;
  if (number >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (number <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(number);
}

// Argument i read as a number (a decimal's value, 0 for nil) and truncated.
inline int ArgWhole(const tStatList* args, int i) {
  tInstrVar* value = ArgAt(args, i);
  return value ? WholeNumber(value->get_vekdouble()) : 0;
}

// Argument i as text; the empty text when it holds none.
inline tString ArgText(const tStatList* args, int i) {
  tInstrVar* value = ArgAt(args, i);
  return value && value->currentLetter() == 'C' ? value->get_tString() : tString();
}
