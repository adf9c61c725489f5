// The application's program list: the programs it has loaded, sorted by
// source name without regard to case.
#pragma once

#include "lib_base/list.h"

class tProgram;
class tPublicEnv;

class tProgramList : public tArray<tProgram> {
 public:
  // True with the position of the program of that name; else false with the
  // position it would be inserted at (untouched for a null name).
  bool Find(const char* name, int& position);
  // Inserts in name order, in front of a program of the same name; a
  // program without a source name goes first. Returns its position.
  int Add(tProgram* program);
  // Deletes, from the last program to the first and again until a scan
  // deletes none, the programs that no running call uses, that are not
  // unmovable and whose static frame declares no class; the others that no
  // running call uses lose their function bodies.
  void ReleaseProgs(tPublicEnv* app);
  // One more to the unmovable count of every listed program.
  void SetProgsUnmovable(tPublicEnv*);
};

// What a load with the check-only flag answers for a stored object: not a
// program, only a mark.
tProgram* CheckOnlyProgramMark();
