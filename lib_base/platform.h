// Small platform functions: time and address conversions, the random source,
// the operating system's identity and error texts, the host name.
#pragma once

#include <ctime>

class tString;

// Local broken-down time of t (re-entrant); when t cannot be converted, the
// seconds and minutes of out become 0 and the rest is left as it was.
struct tm* veklocaltime(const time_t* t, struct tm* out);
// UTC broken-down time of t (re-entrant).
struct tm* vekgmtime(const time_t* t, struct tm* out);
// out becomes "a.b.c.d" of the four bytes of an IPv4 address in memory order.
void vekinet_ntoa(unsigned addr, tString& out);
const char* vekinet_ntop(int family, const void* addr, char* buf, unsigned size);

// A pseudo-random integer in [low, high) from the process-wide generator,
// reseeded first by a non-zero seed. An empty range asserts.
int Random(int low, int high, unsigned seed);

// The text of an operating-system error number (errno).
const char* GetOSerrnoStr(int error);
// This platform's operating-system code (5) and name ("Linux").
int OsType();
const char* OsName();
// Writes the host name ("UNKNOWHOST" when it cannot be read) into buffer,
// always terminated at index *size - 1.
void VEKGetComputerName(char* buffer, unsigned long* size);
// A thread id as the signed int of its decimal text.
int threadIDtoVEKInt(unsigned id);
// Difference of the first unequal characters after tolower.
int _stricmp(const char* a, const char* b);
char* vekstrtok(char* text, const char* delimiters, char** state);
