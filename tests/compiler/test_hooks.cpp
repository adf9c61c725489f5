#include "test_hooks.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "lib_base/hosthooks.h"

namespace {

std::mutex gLock;
std::vector<CapturedLog> gLogs;
std::vector<std::string> gPrints;
std::atomic<bool> gCaseSensitive{true};
std::atomic<bool> gEcho{false};

std::string Format(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) vsnprintf(text.data(), text.size() + 1, fmt, args);
  return text;
}

void Echo(const std::string& text) {
  if (gEcho) fprintf(stderr, "%s", text.c_str());
}

}  // namespace

extern "C" {

int veklogmsg(const char* category, int origin, int level, int thread, const char* context, int, int,
              const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = Format(fmt, args);
  va_end(args);
  Echo(text);
  std::lock_guard<std::mutex> hold(gLock);
  gLogs.push_back({category ? category : "", origin, level, thread, text});
  return 0;
}

int vekprintf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = Format(fmt, args);
  va_end(args);
  Echo(text);
  std::lock_guard<std::mutex> hold(gLock);
  gPrints.push_back(text);
  return 0;
}

int vekPrintLatencyLog(const char*, ...) { return 0; }

}  // extern "C"

bool caseSensitive() { return gCaseSensitive; }
double GetOSMemoryLimit() { return 0.0; }
double GetAPPMemoryInfo() { return 0.0; }
double GetVMAMemoryInfo() { return 0.0; }
void TerminateAll(unsigned char) {}

namespace testhooks {

void Clear() {
  std::lock_guard<std::mutex> hold(gLock);
  gLogs.clear();
  gPrints.clear();
  gCaseSensitive = true;
  gEcho = false;
}

std::vector<CapturedLog> Logs() {
  std::lock_guard<std::mutex> hold(gLock);
  return gLogs;
}

std::vector<std::string> Prints() {
  std::lock_guard<std::mutex> hold(gLock);
  return gPrints;
}

std::string AllLogText() {
  std::lock_guard<std::mutex> hold(gLock);
  std::string all;
  for (const CapturedLog& l : gLogs) all += l.text;
  return all;
}

void SetCaseSensitive(bool on) { gCaseSensitive = on; }

void SetEcho(bool on) { gEcho = on; }

}  // namespace testhooks
