// An environment as the server's logs see it.
#pragma once

#include "lib_base/stringz.h"

// Placeholder: the execution environments' tPublicEnvAbs replaces this interface.
class tPublicEnvAbs {
 public:
  virtual ~tPublicEnvAbs() = default;
  // May be null.
  virtual const char* ComputerName() = 0;
  virtual const char* UserName() = 0;
  virtual bool IsDeleting() = 0;
  virtual bool isTraceStack() = 0;
  // Appends the environment's call stack.
  virtual void GetEnvStack(tString& out) = 0;
};
