// What the value model uses of the core built-in functions.
#pragma once

// The process-wide empty-date mode, the numbering every date is encoded and
// decoded in: 0, day 0 (1899-12-30) is also the empty date; 1, the 4GL
// numbering, day 0 is 1899-12-31 and the empty date is -1. Resolved on
// first use from DATEZERO of section GENERAL of the server INI file ("4GL"
// in any letter case gives 1, anything else 0); every thread that resolves
// it finds the same value.
unsigned char dateZero();
// Sets the mode (0 or 1); 3 resolves it from the server INI file now.
void dateZero(unsigned char mode);
