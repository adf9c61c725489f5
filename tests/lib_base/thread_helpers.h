// Test threads: a worker thread whose work is a function, and a gate that
// threads wait on until the test opens it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "lib_base/threads.h"

class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> hold(m_);
    open_ = true;
    cv_.notify_all();
  }
  // True once open; false after the time limit.
  bool Wait(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    std::unique_lock<std::mutex> hold(m_);
    return cv_.wait_for(hold, limit, [this] { return open_; });
  }
  bool IsOpen() {
    std::lock_guard<std::mutex> hold(m_);
    return open_;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

// Waits for a condition that another thread makes true.
template <class F>
bool Eventually(F condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A worker whose Execute runs `body`. Terminate also opens `stopAsked`, so a
// body can wait for the stop request instead of polling. Its destructor
// waits for the thread to be done with the object, as every owner must.
class FnThread : public tWThreadBase {
 public:
  using Body = std::function<void(FnThread&)>;
  FnThread(tThreadList* registry, Body body, eThreadType kind = ttThread, bool deleteAtEnd = false,
           unsigned long stackUnit = 0)
      : tWThreadBase(registry, deleteAtEnd, 0, stackUnit), body_(std::move(body)) {
    SetType(kind);
  }

  // A derived part may go only once the thread is done with it.
  ~FnThread() override {
    if (ThreadID() != 0) done.Wait();
  }

  int Execute() override {
    body_(*this);
    return 0;
  }
  void Terminate(bool force) override {
    tWThreadBase::Terminate(force);
    stopAsked.Open();
  }
  void ThreadDone() override {
    tWThreadBase::ThreadDone();
    done.Open();
  }
  // Runs until asked to stop.
  static void UntilStopped(FnThread& t) { t.stopAsked.Wait(); }

  Gate stopAsked;
  Gate done;  // ThreadDone has run

 private:
  Body body_;
};
