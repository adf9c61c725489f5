#include "vm/classinst.h"

#include "lib_base/memacct.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "vm/hashmap.h"
#include "vm/varlist.h"

tClassInterface::tClassInterface(const char* name) : className(name), native(1) { className.Upper(); }

void tClassInterface::AddMethod(tFunction* method) {
  int at = methods.Count();
  for (int i = 0; i < methods.Count(); ++i) {
    if (CompareMethodNames(method->name(), methods[i]->name(), 0x7fffffff) < 0) {
      at = i;
      break;
    }
  }
  if (at == methods.Count())
    methods.Add(method);
  else
    methods.Insert(method, at);
}

void tClassInterface::AddDataMember(const char* member) {
  auto* name = new tString(member);
  name->Upper();
  dataMembers.Add(name);
}

tClassInstance::tClassInstance(tClassInterface* intf_, tPublicEnv* app_) : app(app_), intf(intf_) {
  for (int i = 0; intf && i < intf->dataMembers.Count(); ++i) members.Add(new tInstrVar());
}

tClassInstance::~tClassInstance() {
  refCount = -1;
  destroying = 1;
  for (int i = 0; i < countRefs.Count(); ++i) {
    rContent* c = countRefs.Items()[i];
    c->type = 'U';
    c->data.p = nullptr;
  }
  countRefs.Destroy();
  members.Destroy();
}

tInstrVar* tClassInstance::Member(const char* member) {
  if (!intf || !member) return nullptr;
  tString wanted(member);
  wanted.Upper();
  for (int i = 0; i < intf->dataMembers.Count() && i < members.Count(); ++i)
    if (strcmp(intf->dataMembers[i]->Str(), wanted.Str()) == 0) return members[i];
  return nullptr;
}

void tClassInstance::GetProperty(const char* member, tLocalEnv*, tInstrVar& out, tDebugger*, unsigned char) {
  tInstrVar* value = Member(member);
  if (value)
    out.assign(*value);
  else
    out.setNil();
}

void tClassInstance::SetProperty(const char* member, tInstrVar& value) {
  if (tInstrVar* target = Member(member)) target->assign(value);
}

tClassProp::tClassProp(tClassInstance* object_, const char* member_) : member(member_) {
  object.assignObj(object_);
}

void tClassProp::GetProperty() {
  if (tClassInstance* o = object.get_tClassInstance()) o->GetProperty(member.Str(), nullptr, *this, nullptr, 0);
}

void tClassProp::SetProperty() {
  if (tClassInstance* o = object.get_tClassInstance()) o->SetProperty(member.Str(), *this);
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

tHashMapManager::~tHashMapManager() {
  if (!vekGetMemUsedActived()) return;
  for (tHashMap* h = first; h; h = h->mgrNext)
    vekLog(vlFatal, "[FATAL][SERVER] [Thread %ld][LEAK][tHashMapManager] tHashMap * %p remains after destructor.",
           static_cast<long>(vekThreadId()), static_cast<void*>(h));
}

void tHashMapManager::registerInstance(tHashMap* object) {
  if (!object || object->mgrListed) return;
  object->mgrPrev = nullptr;
  object->mgrNext = first;
  if (first) first->mgrPrev = object;
  first = object;
  object->mgrListed = 1;
}

void tHashMapManager::removeInstance(tHashMap* object) {
  if (!object || !object->mgrListed) return;
  if (object->mgrPrev)
    object->mgrPrev->mgrNext = object->mgrNext;
  else
    first = object->mgrNext;
  if (object->mgrNext) object->mgrNext->mgrPrev = object->mgrPrev;
  object->mgrPrev = object->mgrNext = nullptr;
  object->mgrListed = 0;
}

void tHashMapManager::Clear(tPublicEnv* app) {
  // A deletion may delete other listed objects (the ones only it held), so
  // the walk starts again from the front after each one.
  for (;;) {
    tHashMap* victim = first;
    while (victim && app && victim->app != app) victim = victim->mgrNext;
    if (!victim) return;
    delete victim;
  }
}
