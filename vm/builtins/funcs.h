// Value-to-text functions: the display text of any value, the search of a
// name in a list of names or rows, and a date-time with milliseconds.
#pragma once

#include "lib_base/stringz.h"

class tInstrVar;
class tLocalEnv;
class tVarList;

// The display text of a value (none gives the empty text). The frame, when
// given, decides the date form (the 4GL SQL form on a 4GL database
// connection, else the application's date picture), the decimal separator
// (the 4GL setting, else ",") and lets an object show itself through its
// class's "OperatorToString" method. Without a frame a date shows as
// year/month/day.
tString convStr(tLocalEnv* frame, tInstrVar* value);
// The text of the object's "OperatorToString" method, run in the frame;
// false when the value holds no object with that method.
bool CallOperatorToString(tLocalEnv* frame, tInstrVar* value, tString& text);

// The index of the first element of the list matching the name, else -1: a
// text matches with its trailing blanks cut, case ignored; a row matches
// through its first element, a text that is a prefix of the name (ASCII
// case folded), or a blank one, which matches every name.
int StrInArray(const char* name, tVarList* list);

// "YYYYMMDD HH:MM:SS.mmm" of a day number with its time of day.
void DateTime2StrWithMills(long double dateTime, tString& out);
