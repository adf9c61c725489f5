// A small language class for the object-model tests: BOX keeps one value
// per object in member VALUE (index 0) and counts its getter and setter
// calls; the setter records what SELF named while it ran.
#pragma once

#include <functional>

#include "vm/objects/classinst.h"
#include "vm/env/publicenv.h"
#include "vm/values/variablelist.h"

class BoxObject : public tClassInstance {
 public:
  using tClassInstance::tClassInstance;
  tInstrVar stored;
};

class BoxClass : public tClassInterface {
 public:
  BoxClass() : tClassInterface("BOX", "tClassInstance", 1, nullptr, 0, nullptr, nullptr) {
    members.Add(new tClassData(0, "VALUE", 'U', 0, nullptr, nullptr, nullptr));
  }
  void GetProperty(tClassInstance* object, int index, tInstrVar* result) override {
    ++reads;
    if (index == 0) result->assign(static_cast<BoxObject*>(object)->stored);
  }
  void SetProperty(tClassInstance* object, int index, tInstrVar* value) override {
    ++writes;
    if (tPublicEnv* app = object->getPublicEnv(); app && app->getCurrentEnv()) {
      tLocalEnv* current = app->getCurrentEnv();
      tNamedVar* self = current->Find(tVariableList::hashfunc("SELF"), "SELF", 10, nullptr);
      selfSeen = self ? self->get_tClassInstance() : nullptr;
    }
    if (onSet) onSet();
    if (index == 0) static_cast<BoxObject*>(object)->stored.assign(*value);
  }

  int reads = 0;
  int writes = 0;
  tClassInstance* selfSeen = nullptr;
  std::function<void()> onSet;
};
