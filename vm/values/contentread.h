// Reading a resolved content (kind 0 or 2) by its letter: shared by the
// assignment, comparison and conversion code of the value model.
#pragma once

#include "lib_base/stringz.h"

class rContent;
class tDecimal;

namespace contentread {
// The day number of a field's "YYYY/MM/DD" text; 0 (the empty date) when shorter.
long double FieldDate(rContent* c);
// Numbers, dates and logicals as doubles; a decimal converted; anything else 0.
double Number(rContent* c);
// A logical ('L' or a field's integer), low byte; 0 otherwise.
unsigned char Logical(rContent* c);
// A text content's text (a field's text), the empty text otherwise.
tString Text(rContent* c);
tDecimal* Decimal(rContent* c);
// A date's day number (a field's date text); 0 for other letters.
long double Day(rContent* c);
}  // namespace contentread
