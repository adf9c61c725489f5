// Property nodes: a member of a language-class object read on every use and
// written after every assignment.
#include "lib_base/vektr.h"
#include "vm/objects/classinst.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/publicenv.h"
#include "vm/values/variablelist.h"
#include "vm/values/vmdiag.h"

namespace {

// Releases the frame SetProperty made: what the setter kept of it (a code
// block) keeps it alive, detached.
void ReleaseSetterFrame(tLocalEnv* frame) {
  if (frame->Refs() >= 2) frame->checkCircularArray(nullptr);
  if (frame->Refs() == 1) {
    delete frame;
  } else {
    frame->DecRefs();
    frame->owner(nullptr);
  }
}

}  // namespace

tClassProp::tClassProp(tPublicEnv* app_, tClassInstance* object_, tClassInterface* cls_, tClassData* member_)
    : cls(cls_), object(object_), member(member_), app(app_) {
  if (object) object->properties.Add(this);
}

tClassProp::~tClassProp() {
  if (object) vmlist::RemoveFromBack(object->properties, this);
  // A value whose content still names this node becomes nil; one whose
  // content is already dropping it (the usual way a node dies) is left alone.
  for (int i = 0; i < boundValues.Count(); ++i) {
    tInstrVar* value = boundValues.Items()[i];
    if (value && value->content && value->content->kind == ckObjProp && value->content->data.prop == this) {
      value->content->data.p = nullptr;
      value->content->kind = ckPlain;
      value->content->type = 'U';
      value->setNil();
    }
  }
  boundValues.Destroy();
}

void tClassProp::GetProperty() {
  if (!object) vmAssert("classprop", 91, vekTr("Invalid Class Instance on tClassProp::GetProperty()").Str());
  cls->GetProperty(object, member->index, this);
}

void tClassProp::SetProperty() {
  if (!object) vmAssert("classprop", 40, vekTr("Invalid Class Instance on tClassProp::SetProperty()").Str());
  tLocalEnv* previous = app ? app->getCurrentEnv() : nullptr;
  auto* frame = new tLocalEnv(previous, app, app ? app->baseFrame.dbEnv : nullptr);
  frame->IncRefs();
  auto* self = new tSelfVar(tVariableList::hashfunc("SELF"), "SELF", frame);
  self->setObject(object);
  tVariableList* vars = frame->VarList();
  self->next = vars->buckets[self->bucket];
  vars->buckets[self->bucket] = self;
  vars->Add(self);
  if (app) app->setCurrentEnv(frame);
  try {
    cls->SetProperty(object, member->index, this);
  } catch (...) {
    if (app) app->setCurrentEnv(previous);
    ReleaseSetterFrame(frame);
    throw;
  }
  if (app) app->setCurrentEnv(previous);
  ReleaseSetterFrame(frame);
}

tClassProp::operator t4GLVarList*() {
  GetProperty();
  return get_t4GLVarList();
}

tClassProp::operator tClassInstance*() {
  GetProperty();
  return get_tClassInstance();
}

tClassProp::operator tHashMap*() {
  GetProperty();
  return get_tJsonObj();
}
