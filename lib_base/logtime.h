// Time stamps of the engine's log lines.
#pragma once

class tString;

// Local date and time as "dd/mm/yyyy hh:mm:ss".
void GetCurrentDateTime(tString& out);
// Local date and time as "dd/mm/yyyy hh:mm:ss.mmm"; every field 0 when the
// real-time clock cannot be read. Returns out's text.
const char* GetCurrentDateTimeWithMills(tString& out);
