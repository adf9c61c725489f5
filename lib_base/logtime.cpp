#include "lib_base/logtime.h"

#include <ctime>

#include "lib_base/stringz.h"

void GetCurrentDateTime(tString& out) {
  time_t now = time(nullptr);
  struct tm t {};
  localtime_r(&now, &t);
  out.sprintf("%02d/%02d/%04d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min,
              t.tm_sec);
}

const char* GetCurrentDateTimeWithMills(tString& out) {
  struct timespec ts {};
  struct tm t {};
  int millis = 0;
  if (clock_gettime(CLOCK_REALTIME, &ts) == 0) {
    localtime_r(&ts.tv_sec, &t);
    millis = static_cast<int>(ts.tv_nsec / 1000000);
  }
  out.sprintf("%02d/%02d/%04d %02d:%02d:%02d.%03d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour, t.tm_min,
              t.tm_sec, millis);
  return out.Str();
}
