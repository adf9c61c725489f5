#include "vm/objects/reflect.h"

#include "vm/nodes/identifier.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/objs.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"
#include "vm/values/varlist.h"

int (*glbReflectRunNode)(tInstrVar* node, tLocalEnv* frame, tDebugger* debugger) =
    [](tInstrVar* node, tLocalEnv* frame, tDebugger* debugger) { return node->run(frame, debugger); };

namespace {

unsigned CallLine(tLocalEnv* frame) {
  return frame && frame->app ? static_cast<unsigned>(frame->app->getSourceLine()) : 0;
}

tDebugger* DebuggerOf(tLocalEnv* frame) { return frame && frame->app ? frame->app->Debugger() : nullptr; }

// The first argument's object; anything else is a run-time error.
tClassInstance* TargetObject(tLocalEnv* frame, tStatList* arguments, const char* operation) {
  tInstrVar* first = ArgAt(arguments, 0);
  tClassInstance* object = first ? first->get_tClassInstance() : nullptr;
  if (!object) {
    tString text("Attribute:");
    text += operation;
    text += " needs an object";
    RaiseRecoverable(frame, 2, 1, text.Str(), CallLine(frame), operation);
  }
  return object;
}

// Holds a node while it runs: on the way out (also on an exception) the
// parts that are the caller's are taken back and the node destroyed.
template <class Node>
struct tBuiltNode {
  Node* node;
  tStatList* ownArgs;  // the list the node was given, emptied before it goes
  ~tBuiltNode() {
    node->args = nullptr;
    node->objectNode = nullptr;
    if (ownArgs)
      while (ownArgs->Count() > 0) ownArgs->stats.RemoveLast();
    delete ownArgs;
    delete node;
  }
};

}  // namespace

tReflectClassInt::tReflectClassInt(const char* name, std::initializer_list<const char*> memberNames,
                                   std::initializer_list<const char*> methodNames)
    : tClassInterface(name, "tClassInstance", 1, nullptr, 0, nullptr, nullptr) {
  int index = 0;
  for (const char* member : memberNames) members.Add(new tClassData(index++, member, 0, 1, nullptr, nullptr, nullptr));
  int number = 1;
  for (const char* method : methodNames) AddMethod(new tMethod(method, "", number++));
}

// ---- Class -----------------------------------------------------------------------------------

tClassInt::tClassInt() : tReflectClassInt("Class", {"cClassName", "cProgramName"}, {"toString", "CreateInstance"}) {}

void tClassInt::GetProperty(tClassInstance* object, int index, tInstrVar* result) {
  auto* described = static_cast<tClassClass*>(object);
  if (index == 0) *result = tString(described->className.Str());
  if (index == 1) *result = tString(described->programName.Str());
}

void tClassInt::MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* arguments,
                           tInstrVar* result) {
  auto* described = static_cast<tClassClass*>(object);
  if (index == 1) {
    tString text("ClassName:");
    text += described->className;
    text += ";ProgramName:";
    text += described->programName;
    *result = text;
  } else if (index == 2) {
    const unsigned line = CallLine(frame);
    tBuiltNode<tCreateDynObj> built{new tCreateDynObj(line, nullptr, new tIdentifier(line, "NEW"), arguments),
                                    nullptr};
    built.node->classNode = new tIdentifier(line, described->className.Str());
    glbReflectRunNode(built.node, frame, DebuggerOf(frame));
    if (tClassInstance* made = built.node->get_tClassInstance())
      result->assignObj(made);
    else
      result->setNil();
  }
}

// ---- Method ----------------------------------------------------------------------------------

tMethodInterface::tMethodInterface()
    : tReflectClassInt("Method", {"cMethodName", "aParameters"}, {"toString", "Execute"}) {}

void tMethodInterface::GetProperty(tClassInstance* object, int index, tInstrVar* result) {
  auto* described = static_cast<tClassMethod*>(object);
  if (index == 0) *result = tString(described->methodName.Str());
  if (index == 1) {
    result->setNil();
    result->ValueType('A');
    tVarList* names = result->get_tVarList();
    for (int i = 0; described->method && i < described->method->Count(); ++i)
      *names->newEle() = tString(described->method->Get(i)->name.Str());
  }
}

void tMethodInterface::MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* arguments,
                                  tInstrVar* result) {
  auto* described = static_cast<tClassMethod*>(object);
  if (index == 1) {
    tString text("{ cMethodName: ");
    text += described->methodName;
    text += ", aParameters:[ ";
    for (int i = 0; described->method && i < described->method->Count(); ++i) {
      tParmDefDet* parameter = described->method->Get(i);
      if (i > 0) text += ", ";
      text += parameter->name;
      text += ":";
      const char letter[2] = {parameter->type, 0};
      text += letter;
    }
    text += " ] }";
    *result = text;
  } else if (index == 2) {
    const unsigned line = CallLine(frame);
    auto* rest = new tStatList();
    for (int i = 1; arguments && i < arguments->Count(); ++i) rest->Add((*arguments)[i]);
    tBuiltNode<tMethodCall> built{
        new tMethodCall(line, ArgAt(arguments, 0), new tIdentifier(line, described->methodName.Str()), rest), rest};
    glbReflectRunNode(built.node, frame, DebuggerOf(frame));
    result->assign(*built.node);
  }
}

// ---- Attribute -------------------------------------------------------------------------------

tAttributeInterface::tAttributeInterface()
    : tReflectClassInt("Attribute", {"cAttributeName", "cAttributeType"}, {"toString", "Assign", "GetValue"}) {}

void tAttributeInterface::GetProperty(tClassInstance* object, int index, tInstrVar* result) {
  auto* described = static_cast<tAttributeClass*>(object);
  if (index == 0) *result = tString(described->attributeName.Str());
  if (index == 1) *result = tString(described->typeText ? described->typeText : "");
}

void tAttributeInterface::MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* arguments,
                                     tInstrVar* result) {
  auto* described = static_cast<tAttributeClass*>(object);
  if (index == 1) {
    tString text("{ cAttributeName: ");
    text += described->attributeName;
    text += ", cAttributeType: ";
    text += described->typeText ? described->typeText : "";
    text += " }";
    *result = text;
    return;
  }
  if (index != 2 && index != 3) return;
  tClassInstance* target = TargetObject(frame, arguments, index == 2 ? "Assign" : "GetValue");
  if (!target) return;
  tInstrVar holder;
  target->GetProperty(described->attributeName.Str(), frame, &holder, DebuggerOf(frame), 1);
  if (index == 2) {
    if (tInstrVar* value = ArgAt(arguments, 1)) holder.assign(*value);
  } else {
    result->assign(holder);
  }
}
