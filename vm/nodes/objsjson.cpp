// JSON object literals: the empty object and the members that fill it.
#include "vm/nodes/objs.h"

#include "vm/env/debugger.h"
#include "vm/values/hashmap.h"
#include "vm/env/localenv.h"
#include "vm/print/srcfile.h"
#include "vm/nodes/statlist.h"

int tCreateJsonObj::run(tLocalEnv* frame, tDebugger*) {
  // A new object at every run: one made earlier lives on in whoever holds it.
  tInstrVar::operator=(new tHashMap(frame));
  return 0;
}

bool tCreateJsonObj::transNorel(tLocalEnv*, tSrcFile& target) {
  *target.line(line > 0 ? line : target.lastLine()) += "JsonObject():New()";
  return true;
}

tCreateJsonElement::tCreateJsonElement(unsigned line_, tInstrVar* owner_, const char* key_, tInstrVar* valueNode_,
                                       tStatList* siblings_)
    : owner(owner_), valueNode(valueNode_), siblings(siblings_), key(key_ ? key_ : "") {
  line = static_cast<int>(line_);
}

int tCreateJsonElement::run(tLocalEnv* frame, tDebugger* debugger) {
  tInstrVar object;
  if (owner) {
    owner->run(frame, debugger);
    object.assign(*owner);
  }
  // The value is worked out before the slot is taken, so that nothing it
  // runs can move the slot.
  if (valueNode) valueNode->run(frame, debugger);
  if (tHashMap* json = object.get_tJsonObj()) {
    tInstrVar* slot = nullptr;
    json->GetPropertyRef(key, frame, &slot);
    if (slot && valueNode) slot->assign(*valueNode);
  }
  if (owner) assign(*owner);
  for (int i = 0; siblings && i < siblings->Count(); ++i) {
    tInstrVar* sibling = (*siblings)[i];
    auto* element = dynamic_cast<tCreateJsonElement*>(sibling);
    if (!element) {
      if (sibling) sibling->run(frame, debugger);
      continue;
    }
    // The sibling borrows the object only while it runs: it must never
    // delete it.
    struct Lend {
      tCreateJsonElement* element;
      ~Lend() { element->owner = nullptr; }
    } lend{element};
    element->owner = &object;
    element->run(frame, debugger);
  }
  return 0;
}

void tCreateJsonElement::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (valueNode) valueNode->link(program, function);
  if (owner) owner->link(program, function);
  if (siblings) siblings->link(program, function);
}
