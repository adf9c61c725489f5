// Static frames (kind 3): a program's own static frame, which owns the lists
// of its file-level statics, static functions and classes, and the static
// frame of each call, which shares those lists.
#pragma once

#include "vm/env/localenv.h"

class tProgramAbs;

class tStaticEnv : public tLocalEnv {
 public:
  VM_CLASS_ALLOC("staticenv")
  // A program's own static frame: no owner, application or database
  // environment.
  explicit tStaticEnv(tProgramAbs* program);
  // A frame over the referenced frame's lists.
  tStaticEnv(tLocalEnv* owner, tLocalEnv* referenced, tProgramAbs* program);

  // Records the program and shares its static frame's lists (made when
  // missing; none for no program).
  void loadRefVars(tProgramAbs* program);
  using tLocalEnv::loadRefVars;

  // The program's static functions are seen only while that program runs
  // (or without application, in the auxiliary application, or while
  // dependencies are read); then the lookup goes on as any frame's.
  tFunction* func(const char* name, int length, unsigned char checkOnly, unsigned char searchBuiltIns) override;
  // Checks only this frame's own lists for a function of the same name.
  tFunction* func(tFunction* function, int length) override;

  // The frame's classes and functions, made on first use.
  tClassInterfaceList& ClassList();
  tFunctionList& FunctionList();

  tProgramAbs* program;  // not owned
};
