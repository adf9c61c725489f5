// The language class "ErrorClass": the declaration whose objects are the
// application's error objects (tError, errorobj.h). Properties by number:
// 1 args, 2 canDefault, 3 canRetry, 4 canSubstitute, 5 cargo,
// 6 description, 7 filename, 8 genCode, 9 operation, 10 osCode,
// 11 severity, 12 subCode, 13 subSystem, 14 tries, 15 errorstack,
// 16 errorenv. Method 0 is New(nGenCode, cDescription).
#pragma once

#include "vm/objects/classinst.h"

class tError;

class tErrorInterface : public tClassInterface {
 public:
  tErrorInterface();

  // Numbers outside 1 to 16 are ignored.
  void SetProperty(tClassInstance* object, int index, tInstrVar* value) override;
  // 1 to 15 copy the stored value; 16 rebuilds the application's exception
  // environment on every read (empty without an application) and keeps it.
  void GetProperty(tClassInstance* object, int index, tInstrVar* out) override;
  // The letter of the stored value; always 'C' for 16.
  void GetValueType(tClassInstance* object, int index, char& type) override;
  // Only New: a fresh error object whose genCode and description are the
  // two arguments (undefined when missing).
  void MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* args, tInstrVar* result) override;
};

// The object as an instance of the named class (its own class or one of
// its ancestors, names compared without case); none for none. Any other
// object is an engine fault: the assertion "Invalid class type passed to
// method or property! ( <name> -> <its class> )" naming file and line.
template <class T>
T* tClassInstance2Obj(tClassInstance* object, const char* className, const char* file, unsigned line);

template <>
tError* tClassInstance2Obj<tError>(tClassInstance* object, const char* className, const char* file, unsigned line);
