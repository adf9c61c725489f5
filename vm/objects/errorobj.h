// The error object of an application: the instance of the language class
// ErrorClass that carries the details of the last run-time error.
#pragma once

#include "lib_base/stringz.h"
#include "vm/objects/classinst.h"
#include "vm/values/instrvar.h"
#include "vm/values/vmdiag.h"

class tError : public tClassInstance {
 public:
  VM_CLASS_ALLOC("errorclass")
  // The sixteen properties in the class's property order (1-based numbers
  // minus one).
  enum eProperty : int {
    kArgs = 0, kCanDefault, kCanRetry, kCanSubstitute, kCargo, kDescription, kFilename, kGenCode,
    kOperation, kOsCode, kSeverity, kSubCode, kSubSystem, kTries, kErrorStack, kErrorEnv, kCount
  };

  // An object without properties; Init gives it its sixteen nil values.
  tError(tClassInterface* intf, tPublicEnv* app) : tClassInstance(intf, app) {}
  // The class's New: Init, then genCode and description from the arguments.
  tError(tClassInterface* intf, tPublicEnv* app, double genCode, const tString& description);
  // Deletes the property values, first to last.
  ~tError() override;

  // Makes the sixteen property values, each a new nil value (a second call
  // keeps the values it finds).
  void Init();
  // The property value (none before Init).
  tInstrVar* Property(eProperty which) { return properties[which]; }

  double getErrorGenCode() { return Number(kGenCode); }
  double getErrorSeverity() { return Number(kSeverity); }
  double getErrorSubCode() { return Number(kSubCode); }
  tString getErrorDescription() { return Text(kDescription); }
  tString getErrorFilename() { return Text(kFilename); }
  tString getErrorOperation() { return Text(kOperation); }
  tString getErrorSubSystem() { return Text(kSubSystem); }
  tString getErrorStack() { return Text(kErrorStack); }
  double setErrorSourceLine(double line) { return sourceLine = line; }
  double getErrorSourceLine() const { return sourceLine; }

  double sourceLine = 0;

 private:
  double Number(eProperty which);
  tString Text(eProperty which);

  tInstrVar* properties[kCount] = {};
};
