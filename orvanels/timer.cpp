#include "orvanels/timer.h"

#include "orvanels/log.h"

namespace {

int64_t MicrosecondsSince(Timer::Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Timer::Clock::now() - start).count();
}

}  // namespace

Timer::Timer() { Reset(); }

int64_t Timer::GetCurrentTimeInMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

void Timer::Reset() {
  start_ = Clock::now();
  elapsed_ = 0;
}

void Timer::Pause() {
  if (start_) elapsed_ += MicrosecondsSince(*start_);
  start_.reset();
}

void Timer::Resume() { start_ = Clock::now(); }

int64_t Timer::ElapsedMicroseconds() const { return elapsed_ + (start_ ? MicrosecondsSince(*start_) : 0); }

void Timer::ResetAndPrint(const std::string& label) {
  int64_t total = ElapsedMicroseconds();
  LOG_INFO("%s took %ld.%ld ms", label.c_str(), static_cast<long>(total / 1000), static_cast<long>(total % 1000));
  Reset();
}
