#include "orvanels/work_thread.h"

#include <thread>

#include "orvanels/platform.h"

void WorkThread::StartThread(const std::string& name, std::function<void()> entry) {
  std::thread([name, entry = std::move(entry)] {
    SetCurrentThreadName(name);
    entry();
  }).detach();
}
