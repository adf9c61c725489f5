#include "lib_base/regexbase.h"

tRegExBase::tRegExBase() { clean(); }

tRegExBase::~tRegExBase() = default;

void tRegExBase::set_defaults() {
  pattern = "";
  for (unsigned char& option : options) option = 0;
}

void tRegExBase::clean() {
  errorCode = 0;
  errorText = "";  // a constant text reports the write, then goes on
  position = 0;
  match = "";
  group = "";
  set_defaults();
}

tString* tRegExBase::help() { return new tString(); }
