#include "vm/objects/errorclass.h"

#include "lib_base/platform.h"
#include "lib_base/stringz.h"
#include "vm/objects/errorobj.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/vmdiag.h"

namespace {

constexpr const char* kSource = "errorclass";
constexpr int kErrorEnv = 16;

// Property numbers are the slot order of tError plus one.
const char* const kPropertyNames[tError::kCount] = {
    "args",     "canDefault", "canRetry", "canSubstitute", "cargo",    "description", "filename",   "genCode",
    "operation", "osCode",    "severity", "subCode",       "subSystem", "tries",      "errorstack", "errorenv"};

bool IsProperty(int index) { return index >= 1 && index <= tError::kCount; }

tInstrVar* Slot(tError* error, int index) { return error->Property(static_cast<tError::eProperty>(index - 1)); }

tError* AsError(tClassInstance* object, unsigned line) {
  return tClassInstance2Obj<tError>(object, "ERRORCLASS", kSource, line);
}

}  // namespace

template <>
tError* tClassInstance2Obj<tError>(tClassInstance* object, const char* className, const char* file, unsigned line) {
  if (!object) return nullptr;
  // An object made without a frame resolves its ancestors from its
  // application's outermost frame.
  tLocalEnv* frame = object->frame ? object->frame : object->app ? &object->app->baseFrame : nullptr;
  tClassInterface* cls = object->BoundClass();
  tFromChainGuard guard;
  while (cls && _stricmp(cls->className.Str(), className) != 0) {
    cls = cls->ParentCls(frame);
    guard.Step(cls);
  }
  if (!cls) {
    tString text("Invalid class type passed to method or property! ( ");
    text += className;
    text += " -> ";
    text += object->BoundClass() ? object->BoundClass()->className.Str() : "invalid class interface";
    text += " )";
    vmAssert(file, line, text.Str());
  }
  // A program's class derived from ErrorClass has no error slots of its
  // own: it is of the class, but there is nothing here to read or write.
  return dynamic_cast<tError*>(object);
}

tErrorInterface::tErrorInterface()
    : tClassInterface("ErrorClass", "tClassInstance", 1, nullptr, 0, nullptr, nullptr) {
  for (int i = 0; i < tError::kCount; ++i)
    members.Add(new tClassData(i + 1, kPropertyNames[i], 0, 1, nullptr, nullptr, nullptr));
  AddMethod(new tMethod("New", "N*C*", 0));
}

void tErrorInterface::SetProperty(tClassInstance* object, int index, tInstrVar* value) {
  tError* error = AsError(object, __LINE__);
  if (!error || !value || !IsProperty(index)) return;
  error->Init();
  Slot(error, index)->assign(*value);
}

void tErrorInterface::GetProperty(tClassInstance* object, int index, tInstrVar* out) {
  tError* error = AsError(object, __LINE__);
  if (!error || !out || !IsProperty(index)) return;
  error->Init();
  tInstrVar* slot = Slot(error, index);
  if (index == kErrorEnv) {
    tString text;
    if (tPublicEnv* app = error->getPublicEnv())
      text = app->getExceptionEnv(app->getThreadMemLimit() + app->getThreadMemWarning() > 0);
    else
      text = tString("");
    *slot = text;
  }
  out->assign(*slot);
}

void tErrorInterface::GetValueType(tClassInstance* object, int index, char& type) {
  tError* error = AsError(object, __LINE__);
  if (!error || !IsProperty(index)) return;
  error->Init();
  type = index == kErrorEnv ? 'C' : Slot(error, index)->currentLetter();
}

void tErrorInterface::MethodCall(tLocalEnv*, tClassInstance*, int index, tStatList* args, tInstrVar* result) {
  if (index != 0) return;
  auto* error = new tError(this, static_cast<tPublicEnv*>(nullptr));
  error->Init();
  error->setErrorSourceLine(0);
  if (result)
    result->assignObj(error);
  else {
    delete error;
    return;
  }
  for (int i = 0; args && i < 2 && i < args->Count(); ++i)
    if (tInstrVar* argument = (*args)[i])
      error->Property(i == 0 ? tError::kGenCode : tError::kDescription)->assign(*argument);
}
