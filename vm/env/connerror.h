// The connection error of a thin-client session, as the node run guard sees it.
#pragma once

#include "lib_base/stringz.h"

// Placeholder: the thin-client protocol's connection-error exception replaces this class.
class tConnnErrorException {
 public:
  // kind 2 to 19; 16 is the disconnection by inactivity.
  tConnnErrorException(int kind_, const char* message_, const char* file_ = nullptr, int line_ = 0)
      : message(message_ ? message_ : ""), kind(kind_), file(file_), line(line_) {}
  virtual ~tConnnErrorException() = default;
  tConnnErrorException(const tConnnErrorException&) = delete;
  tConnnErrorException& operator=(const tConnnErrorException&) = delete;

  tString message;
  int kind;
  const char* file;  // may be none
  int line;
};
