// A byte flag set for the life of a scope (walk guards, re-entry guards) and
// cleared however the scope ends, an exception included.
#pragma once

class tFlagScope {
 public:
  explicit tFlagScope(unsigned char& flag_) : flag(flag_) { flag = 1; }
  ~tFlagScope() { flag = 0; }
  tFlagScope(const tFlagScope&) = delete;
  tFlagScope& operator=(const tFlagScope&) = delete;

 private:
  unsigned char& flag;
};
