// Property variables: a variable whose reads run an accessor code block
// without arguments and whose writes pass the stored value through it. The
// variable's content is of kind 3 and points at the tVarProp; the value
// machinery runs GetProperty before reading it and SetProperty after storing
// into it. An accessor that re-enters the variable it serves meets its guard
// and raises a recoverable error instead of recursing.
#pragma once

#include "vm/values/instrvar.h"

class tPublicEnv;

class tVarProp : public tInstrVar {
 public:
  // The accessor block is shared (its creation frame gains a reference); the
  // name is interned in the global symbol table.
  tVarProp(tPublicEnv* app, tCodeBlock* accessor, const char* name);
  ~tVarProp() override;
  using tInstrVar::operator=;

  // Refreshes the value from the accessor; with the cache flag an already
  // read (non-nil) value is kept.
  virtual void GetProperty();
  // Runs the accessor with the value just stored and keeps its result.
  void SetProperty();

  tInstrVar accessor;
  tPublicEnv* app;
  const char* propName;
  unsigned char setGuard = 0;
  unsigned char getGuard = 0;
  unsigned char cacheFlag = 0;

 protected:
  void RunGetter();
};

// The variant whose getter the cache flag switches off entirely.
class tVarPropWorking : public tVarProp {
 public:
  using tVarProp::tVarProp;
  void GetProperty() override;
};
