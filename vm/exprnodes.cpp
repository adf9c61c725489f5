#include "vm/exprnodes.h"

#include "vm/classinst.h"
#include "vm/env.h"
#include "vm/hashmap.h"
#include "vm/namedvar.h"
#include "vm/statlist.h"

tVarRefIdConst::tVarRefIdConst(const char* varName_, unsigned line_) : tInstrVar(line_), varName(varName_) {}

tVarRefIdConst::~tVarRefIdConst() {
  if (var) nvUnlink(var);
}

void tVarRefIdConst::assignVar(tNamedVar* variable) {
  if (var == variable) return;
  if (var) nvUnlink(var);
  var = variable;
  if (var) var->boundNodes.Add(this);
}

void tVarRefIdConst::nvUnlink(tNamedVar* variable) {
  if (!variable) return;
  vmlist::RemoveFirst(variable->boundNodes, static_cast<tInstrVar*>(this));
  if (var == variable) var = nullptr;
}

tIdentifier::tIdentifier(unsigned line_, const char* ident_) : tInstrVar(line_), ident(ident_) { ident.Upper(); }

tFindObject::tFindObject(tInstrVar* objectNode_, tInstrVar* memberNode_)
    : objectNode(objectNode_), memberNode(memberNode_) {}

tFindObject::~tFindObject() {
  delete objectNode;
  delete memberNode;
}

tMethodCall::tMethodCall(unsigned line_, tInstrVar* object_, tInstrVar* methodName_, tStatList* args_)
    : tInstrVar(line_), object(object_), methodName(methodName_), args(args_) {}

tMethodCall::~tMethodCall() {
  delete object;
  delete methodName;
  delete args;
}

namespace {

[[noreturn]] void Raise(tPublicEnv* app, const tString& message) {
  if (app) app->RecoverableException(3, 0, message.Str());
  throw new tRtException(3, 0, message.Str());
}

}  // namespace

int tMethodCall::run(tLocalEnv* frame, tDebugger* debugger) {
  if (!object) return 0;
  object->run(frame, debugger);
  for (int i = 0; args && i < args->Count(); ++i)
    if (tInstrVar* arg = (*args)[i]) arg->run(frame, debugger);
  const tString name = methodName ? tString(methodName->name()) : tString();
  tPublicEnv* app = frame ? frame->app : nullptr;
  if (tHashMap* json = object->get_tJsonObj()) {
    if (jsonMethod == -2) jsonMethod = tHashMap::FindMethodCall(name.Str());
    if (jsonMethod == -1) Raise(app, tString("Cannot find method JSONOBJECT:") + name);
    json->method_call(jsonMethod, args, *this, app);
    return 0;
  }
  tClassInstance* instance = object->get_tClassInstance();
  tClassInterface* intf = instance ? instance->ClassIntf() : nullptr;
  for (int i = 0; intf && i < intf->methods.Count(); ++i) {
    tFunction* method = intf->methods[i];
    if (CompareMethodNames(name.Str(), method->name(), intf->nameCompareLength) == 0) {
      method->execute(app, frame, args, this);
      return 0;
    }
  }
  Raise(app, tString("Cannot find method ") + name);
}
