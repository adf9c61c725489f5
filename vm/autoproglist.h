// A scoped list of the programs a walk over a repository loads for an
// environment, so that the walk can let them go in batches.
#pragma once

#include <strings.h>

#include "lib_base/assertexp.h"
#include "lib_base/list.h"
#include "vm/program.h"
#include "vm/publicenv.h"

// Placeholder: the environment's own scoped program list replaces this class; here it holds what the repository
// queries need.
class tAutoProgramEnvList {
 public:
  explicit tAutoProgramEnvList(tPublicEnv* env_) : env(env_) {}
  ~tAutoProgramEnvList() { Destroy(); }
  tAutoProgramEnvList(const tAutoProgramEnvList&) = delete;
  tAutoProgramEnvList& operator=(const tAutoProgramEnvList&) = delete;

  // The environment's loaded program of that name (compared without regard
  // to case), else the program read from its repositories, remembered here;
  // null when it does not load.
  tProgram* loadProgram(const char* name) {
    tArray<tProgram>& loaded = env->getProgramList();
    for (int i = 0; i < loaded.Count(); ++i)
      if (tProgram* p = loaded.Items()[i]; p && strcasecmp(p->SrcName(nullptr), name) == 0) return p;
    tProgram* program = nullptr;
    try {
      program = env->loadProgram(name);
    } catch (tAssertException* e) {
      // A stored object that is not a program does not load.
      delete e;
    }
    if (program) mine.Add(program);
    return program;
  }
  int Count() const { return mine.Count(); }
  // Deletes the remembered programs (each leaves the environment's list).
  void Destroy() {
    for (int i = mine.Count() - 1; i >= 0; --i) delete mine.Items()[i];
    mine.Destroy();
  }

 private:
  tPublicEnv* env;
  tArray<tProgram> mine;
};
