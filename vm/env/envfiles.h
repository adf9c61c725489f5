// The sides of a file and the c-tree stand-in the environment's file
// services use (the operations themselves are tPublicEnv's).
#pragma once

#include "lib_base/diskman.h"

// Where a file lives. ldClientAsIs and ldServerAsIs are FileCreate's only:
// the name is used as given.
enum : int { ldAuto = 0, ldServer = 1, ldClient = 2, ldClientAsIs = 3, ldServerAsIs = 4 };

// A handle answered by the thin client carries this bit; it is cleared
// before the handle goes back to the client.
constexpr int kClientHandleBit = 0x40000000;
inline bool IsClientHandle(int handle) { return (handle & kClientHandleBit) != 0; }

// The text every failed exchange that cannot go on raises.
extern const char* const kRemoteSendFailure;

// Placeholder: the c-tree table driver replaces this class; here only whether the engine knows a file.
class tCTDriver {
 public:
  virtual ~tCTDriver() = default;
  virtual bool ExistCtreeFile(const char*) { return false; }
};
