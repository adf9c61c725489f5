// Functions the engine calls to report to, and ask, the program that hosts it.
// The base library only declares them; every program (and every test binary)
// that links the engine defines all of them once.
#pragma once

extern "C" {
// Server log line: a category ("logmsg"), routing fields (origin, level,
// thread or -1, a context text or null, two flags) and a printf-style format.
int veklogmsg(const char* category, int origin, int level, int thread, const char* context,
              int flag1, int flag2, const char* fmt, ...);
// Server console print, printf-style.
int vekprintf(const char* fmt, ...);
// Latency log line, printf-style.
int vekPrintLatencyLog(const char* fmt, ...);
}

// Whether file names keep their letter case.
bool caseSensitive();
double GetOSMemoryLimit();
double GetAPPMemoryInfo();
double GetVMAMemoryInfo();
// Stops every server thread.
void TerminateAll(unsigned char how);
