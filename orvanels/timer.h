// Elapsed-time measurement for the log. A timer belongs to one thread at a
// time; copying one copies its state.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class Timer {
 public:
  using Clock = std::chrono::steady_clock;

  Timer();  // running from now

  static int64_t GetCurrentTimeInMilliseconds();

  void Reset();   // running from now, nothing gathered
  void Pause();   // gathers the time since the last start and stops
  void Resume();  // runs again, keeping what was gathered
  // Logs "<label> took <ms>.<us> ms" at information level, then resets.
  void ResetAndPrint(const std::string& label);

  // Microseconds gathered so far, the running stretch included.
  int64_t ElapsedMicroseconds() const;

 private:
  std::optional<Clock::time_point> start_;
  int64_t elapsed_ = 0;
};

// Logs like Timer::ResetAndPrint when it goes out of scope.
struct ScopedPerfTimer {
  explicit ScopedPerfTimer(const std::string& label) : label(label) {}
  ~ScopedPerfTimer() { timer.ResetAndPrint(label); }

  Timer timer;
  std::string label;
};
