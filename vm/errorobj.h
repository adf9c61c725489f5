// The error object that THROW reads its error from.
#pragma once

#include "lib_base/stringz.h"
#include "vm/classinst.h"

// Placeholder: the run-time errors' error class replaces this class.
// An object that describes one run-time error: its generic code and its
// description.
class tError : public tClassInstance {
 public:
  tError(tClassInterface* intf, tPublicEnv* app, double genCode_, const tString& description_)
      : tClassInstance(intf, app), genCode(genCode_), description(description_) {}
  double getErrorGenCode() const { return genCode; }
  const tString& getErrorDescription() const { return description; }

  double genCode;
  tString description;
};
