// The local build session the compiler driver compiles through.
#pragma once

class tBuildSessionAbs {
 public:
  virtual ~tBuildSessionAbs() = default;
};
