// Object nodes: property reads, method calls and object creation.
#include "vm/nodes/objs.h"

#include <strings.h>

#include <chrono>
#include <cstring>
#include <string>

#include "lib_base/assertexp.h"
#include "lib_base/memacct.h"
#include "lib_base/vektr.h"
#include "vm/objects/classinst.h"
#include "vm/env/debugger.h"
#include "vm/builtins/funcs.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/publicenv.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"

namespace {

constexpr const char* kObjsFile = "objs.cpp";

// The text a value holds after references and properties; none when it
// holds no text.
bool TextOf(tInstrVar* value, tString& text) {
  if (!value || value->currentLetter() != 'C') return false;
  text = value->get_tString();
  return true;
}

// Raises the error on the node's line; the handler's answer becomes the
// node's value.
void RaiseOn(tInstrVar& node, tLocalEnv* frame, double code, const tString& text) {
  if (tInstrVar* answer = RaiseRecoverable(frame, 2, code, text.Str(), node.line)) node.assign(*answer);
}

// A native method's frame: a new frame over the caller's whose SELF is the
// object (SELF heads its bucket's chain and ends the list).
tLocalEnv* NativeFrame(tLocalEnv* caller, tClassInstance* object) {
  tPublicEnv* app = caller->app;
  auto* frame = new tLocalEnv(caller, app, caller->dbEnv);
  frame->IncRefs();
  if (object) {
    auto* self = new tSelfVar(tVariableList::hashfunc("SELF"), "SELF", frame);
    self->setObject(object);
    tVariableList* vars = frame->VarList();
    self->next = vars->buckets[self->bucket];
    vars->buckets[self->bucket] = self;
    vars->Add(self);
  }
  return frame;
}

// What the method kept of its frame (a code block) keeps it alive, detached.
void ReleaseNativeFrame(tLocalEnv* frame) {
  if (frame->Refs() > 1) frame->checkCircularArray(nullptr);
  if (frame->Refs() == 1) {
    delete frame;
  } else {
    frame->DecRefs();
    frame->owner(nullptr);
  }
}

// The profiler's readings around a native call.
struct NativeProfile {
  bool on = false;
  std::chrono::steady_clock::time_point started;
  long memoryBefore = 0;
  tString label;
  tString from;

  void Start(tPublicEnv* app, tClassInterface* cls, tFunction* method) {
    on = app && app->getLogProfile();
    if (!on) return;
    started = std::chrono::steady_clock::now();
    memoryBefore = vekUsedMemoryForProfile();
    label = cls ? cls->className : tString();
    label += ":";
    label += method->name() ? method->name() : "";
    if (tStackNode* innermost = app->callStack->Innermost()) innermost->getFrom(from);
    if (from.Len() == 0) from = "#UNKNOW_M#";
  }
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
};

// The method of that name in the class's own sorted table.
tFunction* FindInClass(tClassInterface* cls, const char* name) {
  return cls && name ? FindSortedMethod(cls, name) : nullptr;
}

bool WrittenInNorel(tFunction* method) { return dynamic_cast<tInterFunction*>(method) != nullptr; }

}  // namespace

// ---- object:member ------------------------------------------------------------------------------

tFindObject::tFindObject(unsigned line_, tInstrVar* objectNode_, tInstrVar* memberNode_)
    : objectNode(objectNode_), memberNode(memberNode_) {
  line = static_cast<int>(line_);
  ComputeMemberName();
}

tFindObject::~tFindObject() {
  delete objectNode;
  delete memberNode;
}

void tFindObject::ComputeMemberName() {
  memberName = name_as_number{};
  memberNamePtr = nullptr;
  memberHash = -1;
  tString name;
  if (!TextOf(memberNode, name)) return;
  unsigned char bytes[16] = {};
  memcpy(bytes, name.Str(), std::min<size_t>(16, static_cast<size_t>(name.Len())));
  memcpy(&memberName.first, bytes, 8);
  memcpy(&memberName.second, bytes + 8, 8);
  memberName.length = static_cast<unsigned short>(name.Len());
  memberNamePtr = &memberName;
  memberHash = tVariableList::hashfunc(name.Str());
}

void tFindObject::reset() {
  tInstrVar::reset();
  if (objectNode) objectNode->reset();
}

void tFindObject::newValue() {
  tInstrVar::newValue();
  if (objectNode) objectNode->newValue();
}

void tFindObject::deleteValue() {
  tInstrVar::deleteValue();
  if (objectNode) objectNode->deleteValue();
}

int tFindObject::run(tLocalEnv* frame, tDebugger* debugger) {
  setNil();
  DebuggerStep(debugger, frame, this);
  if (!objectNode) return 0;
  objectNode->linkedRun = linkedRun;
  objectNode->run(frame, debugger);
  tString name;
  TextOf(memberNode, name);
  const char letter = objectNode->currentLetter();
  if (letter == 'J') {
    tHashMap* json = objectNode->get_tJsonObj();
    if (json && json->FindProperty(name)) {
      // As an assignment target the node is the member's own value.
      json->GetProperty(name, frame, *this, linkedRun);
    } else {
      RaiseOn(*this, frame, 14, vekTr("invalid property ") + name);
    }
    return 0;
  }
  tClassInstance* object = letter == 'O' ? objectNode->get_tClassInstance() : nullptr;
  if (object) {
    object->GetProperty(name.Str(), frame, static_cast<tInstrVar*>(this), nullptr, 1);
    return 0;
  }
  RaiseOn(*this, frame, 57, vekTr("variable is not an object "));
  return 0;
}

void tFindObject::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (objectNode) objectNode->link(program, function);
}

tString tFindObject::vName(tLocalEnv* frame) {
  tString text = objectNode ? objectNode->vName(frame) : tString();
  text += ":";
  if (memberNode) text += memberNode->vName(frame);
  return text;
}

bool tFindObject::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (objectNode && !objectNode->transNorel(frame, target)) return false;
  *target.line(line > 0 ? line : target.lastLine()) += ":";
  return !memberNode || memberNode->transNorel(frame, target);
}

bool tFindObject::translate(tLocalEnv* frame, eLanguage, const char*, tString& out) {
  run(frame, nullptr);
  switch (currentLetter()) {
    case 'C': {
      std::string quoted = "'";
      for (const char* c = get_tString().Str(); *c; ++c) {
        if (*c == '\'') quoted += '\'';
        quoted += *c;
      }
      quoted += "'";
      out += quoted.c_str();
      break;
    }
    case 'N':
      out += convStr(frame, this);
      break;
    case 'D': {
      tString text;
      tPublicEnv::cValToChar(*this, text, frame ? frame->app : nullptr);
      out += "'";
      out += text;
      out += "'";
      break;
    }
    default:
      break;
  }
  return true;
}

tInstrVar* tFindObject::clone() {
  return new tFindObject(static_cast<unsigned>(line), objectNode ? objectNode->clone() : nullptr,
                         memberNode ? memberNode->clone() : nullptr);
}

// ---- object:method(...) ----------------------------------------------------------------------

tMethodCall::tMethodCall(unsigned line_, tInstrVar* objectNode_, tInstrVar* methodName, tStatList* args_)
    : tInterFunctionCall(line_, nullptr), objectNode(objectNode_) {
  if (methodName) SetFuncName(methodName);
  args = args_;
}

tString tMethodCall::MethodName(tLocalEnv* frame, tDebugger* debugger) {
  // A name node other than an identifier (a macro) gives its text anew at
  // every run.
  if (const char* name = FuncName(frame, debugger)) return tString(name);
  tString text;
  TextOf(nameNode, text);
  return text;
}

tMethodCall::~tMethodCall() { delete objectNode; }

tClassInstance* tMethodCall::Self() { return objectNode ? objectNode->get_tClassInstance() : nullptr; }

void tMethodCall::Raise(tLocalEnv* frame, double code, const tString& text) { RaiseOn(*this, frame, code, text); }

int tMethodCall::run(tLocalEnv* frame, tDebugger* debugger) {
  DebuggerStep(debugger, frame, this);
  tPublicEnv* app = frame ? frame->app : nullptr;
  if (objectNode) objectNode->run(frame, debugger);
  const char letter = objectNode ? objectNode->currentLetter() : 'U';
  const tString methodName = MethodName(frame, debugger);
  if (letter != 'J' && letter != 'O') {
    Raise(frame, 57, vekTr("variable is not an object "));
    return app && app->InsideTry() ? 4096 : 0;
  }
  if (letter == 'J') {
    tHashMap* json = objectNode->get_tJsonObj();
    if (frame && args && args->Count() > 0) args->run(frame, debugger);
    if (jsonMethod < 0) jsonMethod = tHashMap::FindMethodCall(methodName.Str());
    if (jsonMethod < 0) {
      Raise(frame, 13, vekTr("Cannot find method JSONOBJECT:") + methodName);
      return 0;
    }
    if (json) json->method_call(jsonMethod, args, *this, app);
    return 0;
  }
  tClassInstance* object = objectNode->get_tClassInstance();
  if (!object) {
    Raise(frame, 57, vekTr("variable is not an object "));
    return 0;
  }
  tClassInterface* cls = object->BoundClass();
  if (!cls) DoAssert(kObjsFile, 447, "Invalid Class Interface on tMethodCall::run()", 0);
  // The cache holds for the same object under the same name.
  if (cachedObject.currentLetter() == 'O' && cachedObject.get_tClassInstance() == object &&
      strcasecmp(cachedName.Str(), methodName.Str()) == 0) {
    if (!function) {
      Raise(frame, 13, vekTr("Cannot find method ") + methodName);
      return 0;
    }
  } else {
    tClassInterface* start = cls;
    if (isSuper) {
      if (!ownerClass) DoAssert(kObjsFile, 475, "Invalid self class Interface", 0);
      start = ownerClass->ParentCls(frame);
      if (!start) {
        Raise(frame, 42, vekTr("Cannot find class ") + ownerClass->className);
        return 0;
      }
    }
    tFunction* found = nullptr;
    tClassInterface* owner = start;
    tFromChainGuard guard;
    while (owner && !(found = FindInClass(owner, methodName.Str()))) {
      owner = owner->ParentCls(frame);
      if (owner) guard.Step(owner);
    }
    if (!found) {
      Raise(frame, 13, vekTr("Cannot find method ") + cls->className + ":" + methodName);
      return 2048;
    }
    function = found;
    cachedClass = owner;
    cachedName = methodName;
    cachedObject.assignObj(object);
  }
  if (app) app->CheckInstrCall(false);
  if (WrittenInNorel(function)) {
    isUserMethod = 1;
    superCall = isSuper;
    tInterFunctionCall::run(frame, debugger);
    return 0;
  }
  isUserMethod = 0;
  CallNative(frame, cachedClass, object, function);
  return 0;
}

void tMethodCall::CallNative(tLocalEnv* frame, tClassInterface* cls, tClassInstance* object, tFunction* method) {
  tPublicEnv* app = frame ? frame->app : nullptr;
  const bool constructor = object == nullptr;
  tLocalEnv* callee = constructor || !frame ? nullptr : NativeFrame(frame, object);
  tLocalEnv* restore = app ? app->getCurrentEnv() : nullptr;
  auto release = [&] {
    if (callee) ReleaseNativeFrame(callee);
  };
  try {
    if (frame && args && args->Count() > 0) args->run(frame, nullptr);
    if (!method->checkParms(frame, args, line)) {
      tString text = constructor ? tString("Parameter Check Error on ") : vekTr("Parameter Check Error on ");
      text += cls ? cls->className : tString();
      text += ":";
      text += method->name() ? method->name() : "";
      DoAssert(kObjsFile, constructor ? 1475 : 598, text.Str(), 0);
    }
  } catch (...) {
    release();
    throw;
  }
  // END ends the object: the node lets go of it first.
  const char* methodName = method->name();
  if (methodName && strcasecmp(methodName, "END") == 0) cachedObject.setNil();
  NativeProfile profile;
  profile.Start(app, cls, method);
  bool pushed = false;
  try {
    if (callee && app) {
      app->setCurrentEnv(callee);
      app->callStack->push(object, method, line, args, args ? args->Count() : 0, callee, nullptr);
      pushed = true;
    }
    if (dynamic_cast<tMethod*>(method))
      cls->MethodCall(callee ? callee : frame, object, method->Id(), args, this);
    else  // a function the class keeps as a method runs by itself
      method->execute(app, callee ? callee : frame, args, this);
  } catch (...) {
    if (pushed) app->callStack->pop(method, line);
    if (callee && app) app->setCurrentEnv(restore);
    release();
    throw;
  }
  if (pushed) app->callStack->pop(method, line);
  if (callee && app) app->setCurrentEnv(restore);
  release();
  if (profile.on && !constructor && app) {
    const int profiledLine = line ? line : static_cast<int>(app->getRunningSourceLine());
    app->getFCSList().FunctionCall("Internal", profile.label.Str(), profiledLine, profile.Seconds(),
                                   profile.from.Str(), 2, vekUsedMemoryForProfile() - profile.memoryBefore);
  }
}

void tMethodCall::link(tProgramAbs* program, tInterFunctionAbs* fn) {
  if (isSuper && fn && fn->eType() == 68) ownerClass = static_cast<tInterMethod*>(fn)->cls;
  if (objectNode) objectNode->link(program, fn);
  tInterFunctionCall::link(program, fn);
}

void tMethodCall::reset() {
  if (objectNode) objectNode->reset();
  cachedObject.setNil();
  tInterFunctionCall::reset();
}

void tMethodCall::newValue() {
  if (objectNode) objectNode->newValue();
  tInterFunctionCall::newValue();
}

void tMethodCall::deleteValue() {
  if (objectNode) objectNode->deleteValue();
  tInterFunctionCall::deleteValue();
}

tString tMethodCall::vName(tLocalEnv* frame) {
  tString text = objectNode ? objectNode->vName(frame) : tString();
  text += ":";
  text += funcName ? funcName : (nameNode ? nameNode->name() : "");
  return text;
}

bool tMethodCall::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (objectNode && !objectNode->transNorel(frame, target)) return false;
  *target.line(line > 0 ? line : target.lastLine()) += ":";
  return tInterFunctionCall::transNorel(frame, target);
}

// ---- Class():New(...) ------------------------------------------------------------------------

tCreateDynObj::~tCreateDynObj() { delete classNode; }

tString tCreateDynObj::ClassName() {
  tString name;
  TextOf(classNode, name);
  return name;
}

void tCreateDynObj::ReplaceInstance(tClassInstance* object) {
  instance = object;
  if (object && object->BoundClass() != classIntf) object->ClassIntf(classIntf);
  building.assignObj(object);
}

int tCreateDynObj::run(tLocalEnv* frame, tDebugger* debugger) {
  DebuggerStep(debugger, frame, this);
  if (!frame) return 0;
  tPublicEnv* app = frame->app;
  if (classNode) classNode->run(frame, debugger);
  tString className;
  if (!TextOf(classNode, className)) {
    Raise(frame, 33, tString("invalid class identifier "));
    return 0;
  }
  classIntf = frame->cls(className.Str(), 1);
  if (!classIntf) {
    Raise(frame, 42, tString("invalid class ") + className);
    return 0;
  }
  if (strcmp(classIntf->className.Str(), "WSCLIENT") == 0) classIntf = frame->clsFindCustom(classIntf);
  if (!classIntf) return 0;
  ++classIntf->useCount;
  instance = nullptr;
  function = nullptr;
  const tString methodName = MethodName(frame, debugger);
  function = FindInClass(classIntf, methodName.Str());
  if (!function) {
    Raise(frame, 13, tString("Cannot find method ") + className + ":" + methodName);
    return 0;
  }
  if (WrittenInNorel(function)) {
    auto* method = dynamic_cast<tInterMethod*>(function);
    if (method && method->scope() == tInterMethod::kStatic) {
      isUserMethod = 1;
      tInterFunctionCall::run(frame, debugger);
      return 0;
    }
    isUserMethod = 1;
    ReplaceInstance(new tClassInstance(classIntf, app ? &app->baseFrame : frame, 0));
    try {
      tInterFunctionCall::run(frame, debugger);
    } catch (...) {
      // The half-made object goes now, whoever the constructor gave it to.
      tClassInstance* doomed = instance;
      instance = nullptr;
      doomed->destroying = 1;
      building.setNil();
      delete doomed;
      throw;
    }
    assignObj(instance);
    building.setNil();
    return 0;
  }
  isUserMethod = 0;
  CallNative(frame, classIntf, nullptr, function);
  tClassInstance* made = get_tClassInstance();
  if (!made) {
    instance = nullptr;
    Raise(frame, 57, tString("variable is not an object "));
    return 0;
  }
  instance = made;
  if (made->BoundClass() != classIntf) made->ClassIntf(classIntf);
  tLocalEnv* callee = NativeFrame(frame, made);
  tLocalEnv* restore = app ? app->getCurrentEnv() : nullptr;
  NativeProfile profile;
  profile.Start(app, classIntf, function);
  if (app) app->setCurrentEnv(callee);
  try {
    made->Initialize();
  } catch (...) {
    if (app) app->setCurrentEnv(restore);
    ReleaseNativeFrame(callee);
    throw;
  }
  if (app) app->setCurrentEnv(restore);
  ReleaseNativeFrame(callee);
  if (profile.on)
    app->InternalFunctionCall(profile.Seconds() * 1000.0, profile.label.Str(), line,
                              vekUsedMemoryForProfile() - profile.memoryBefore);
  return 0;
}

void tCreateDynObj::link(tProgramAbs* program, tInterFunctionAbs* fn) {
  tMethodCall::link(program, fn);
  if (classNode) classNode->link(program, fn);
}

void tCreateDynObj::reset() {
  tMethodCall::reset();
  if (classNode) classNode->reset();
}

void tCreateDynObj::newValue() {
  tMethodCall::newValue();
  if (classNode) classNode->newValue();
}

void tCreateDynObj::deleteValue() {
  tMethodCall::deleteValue();
  if (classNode) classNode->deleteValue();
}

tString tCreateDynObj::vName(tLocalEnv*) {
  tString text = ClassName();
  text += ":";
  text += funcName ? funcName : (nameNode ? nameNode->name() : "");
  return text;
}

bool tCreateDynObj::transNorel(tLocalEnv* frame, tSrcFile& target) {
  if (classNode && !classNode->transNorel(frame, target)) return false;
  *target.line(line > 0 ? line : target.lastLine()) += "():";
  tInterFunctionCall::transNorel(frame, target);
  return true;
}

tCreateLocalDynObj::tCreateLocalDynObj(unsigned line_, tInstrVar* classNode_, tInstrVar* methodName, tStatList* args_)
    : tCreateDynObj(line_, nullptr, nullptr, args_) {
  classNode = classNode_;
  nameNode = methodName;
}

tCreateLocalDynObj::~tCreateLocalDynObj() {
  nameNode = nullptr;
  args = nullptr;
}
