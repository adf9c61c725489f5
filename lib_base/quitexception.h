// The exceptions that end an application's run or hand its error report to
// a remote caller: thrown as pointers to new objects; whoever catches one
// deletes it.
#pragma once

#include <string>

class tQuitException {
 public:
  virtual ~tQuitException() = default;
};

// The error report of a remote-file-server thread, for its remote caller.
class tRemoteException {
 public:
  explicit tRemoteException(const char* text_) : text(text_ ? text_ : "") {}
  virtual ~tRemoteException() = default;
  std::string text;
};
