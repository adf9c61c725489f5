// Named threads of the language server.
#pragma once

#include <functional>
#include <string>

struct WorkThread {
  // Starts a detached thread that names itself `name` (in the log and in the
  // operating system's thread list) before it runs `entry`. Nothing waits
  // for it: it runs until `entry` returns or the process ends. Throws
  // std::system_error when no thread can be made.
  static void StartThread(const std::string& name, std::function<void()> entry);
};
