// A temporary program list: the programs a walk over a repository loads for
// an application, let go of together when the walk ends.
#pragma once

#include "lib_base/list.h"

class tProgram;
class tPublicEnv;

class tAutoProgramEnvList {
 public:
  explicit tAutoProgramEnvList(tPublicEnv* env_) : env(env_) {}
  ~tAutoProgramEnvList() { Destroy(); }
  tAutoProgramEnvList(const tAutoProgramEnvList&) = delete;
  tAutoProgramEnvList& operator=(const tAutoProgramEnvList&) = delete;

  // The application's listed program of that name (not taken over), else
  // the program loaded now and owned here; a failed load is recorded too
  // (as an empty entry) and answers null.
  tProgram* loadProgram(const char* name);
  // The number of loads recorded here.
  int Count() const { return mine.Count(); }
  // From the last recorded program to the first: out of the application's
  // program list (when it is there) and deleted.
  void Destroy();

 private:
  tPublicEnv* env;
  tArray<tProgram> mine;
};
