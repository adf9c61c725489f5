// Objects: binding to a class, the class frame with SELF and the members,
// the destruction checks, and the lists of objects and JSON objects.
#include "vm/objects/classinst.h"

#include <cstring>

#include "lib_base/logtime.h"
#include "lib_base/memacct.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/nodes/checktype.h"
#include "vm/values/contenttype.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/interfunct.h"
#include "vm/env/publicenv.h"
#include "vm/values/variablelist.h"
#include "vm/values/vmdiag.h"

namespace {

// Enters a variable in the frame's table (newest first in its chain) and in
// its list of variables.
void Enter(tLocalEnv* frame, tNamedVar* var) {
  tVariableList* vars = frame->VarList();
  var->next = vars->buckets[var->bucket];
  vars->buckets[var->bucket] = var;
  vars->Add(var);
}

void LogObjectLine(const char* level, tClassInstance* object, const char* what) {
  tString stamp;
  GetCurrentDateTime(stamp);
  vekLog(vlFatal, "\n[%s][SERVER] [%s][Thread %u] tClassInstance %p (%s) %s.\n", level, stamp.Str(), vekThreadId(),
         static_cast<void*>(object), object->BoundClass() ? object->BoundClass()->className.Str() : "",
         vekTr(what).Str());
}

}  // namespace

tClassInstanceManager* ObjectListOf(tPublicEnv* app) {
  if (!app) return nullptr;
  if (!app->objectList) app->objectList = new tClassInstanceManager(false);
  return app->objectList;
}

// The session protocol of the application is not taken over yet: the
// application's session handle is abstract until the thin-client session
// exists.
tClassInstance::tClassInstance(tLocalEnv* frame_) : frame(frame_), app(frame_ ? frame_->app : nullptr) {
  JoinApplication();
}

tClassInstance::tClassInstance(tClassInterface* cls, tLocalEnv* frame_, unsigned char)
    : frame(frame_), app(frame_ ? frame_->app : nullptr) {
  JoinApplication();
  ClassIntf(cls);
}

tClassInstance::tClassInstance(tClassInterface* cls, tPublicEnv* app_) : app(app_) {
  JoinApplication();
  ClassIntf(cls);
}

void tClassInstance::JoinApplication() {
  if (tClassInstanceManager* list = ObjectListOf(app)) list->Add(this);
}

tClassInstance::~tClassInstance() {
  if (appLink.object && app && app->objectList) app->objectList->Remove(this);
  if (running > 0) LogObjectLine("FATAL", this, "DELETED WHILE RUNNING");
  // The running methods of this object keep their frames without it.
  if (app) {
    tCallStack& stack = *app->callStack;
    for (int i = 0; i < stack.Count(); ++i)
      if (stack[i].object == this) stack[i].object = nullptr;
  }
  if (delayedDeletion) LogObjectLine("INFO ", this, "DELETING DELAYED");
  if (classLink.object && intf && intf->InstancesIfAny()) intf->InstancesIfAny()->Remove(this);
  inClassList = 0;
  if (refCount == -1) {
    tString stamp;
    GetCurrentDateTime(stamp);
    vekLog(vlFatal, "\n[FATAL][SERVER] [%s]%s%u%s\n", stamp.Str(), vekTr("[Thread ").Str(), vekThreadId(),
           vekTr("] Double Delete on tClassInstance destructor ignored.").Str());
    countRefs.Destroy();
    properties.Destroy();
    return;
  }
  refCount = -1;
  destroying = 1;
  UnlinkAllRefList();
  // Property nodes of the object fail from now on as nodes without object.
  for (int i = 0; i < properties.Count(); ++i) properties.Items()[i]->object = nullptr;
  properties.Destroy();
  if (ownsFrame) {
    tLocalEnv* own = frame;
    frame = nullptr;
    ownsFrame = 0;
    delete own;
  }
  if (appLink.object)
    vekLog(vlFatal, "\n[FATAL][SERVER] [Thread %ld] tLocalEnv %p DELETED while referenced at ClassInstance (PublicEnv) List.\n",
           static_cast<long>(vekThreadId()), static_cast<void*>(this));
  if (classLink.object)
    vekLog(vlFatal, "\n[FATAL][SERVER] [Thread %ld] tLocalEnv %p DELETED while referenced at ClassInstance (ClassIntf) List.\n",
           static_cast<long>(vekThreadId()), static_cast<void*>(this));
  countRefs.Destroy();
}

tClassInterface* tClassInstance::ClassIntf(tClassInterface* cls) {
  if (intf && intf != cls && inClassList && intf->InstancesIfAny()) intf->InstancesIfAny()->Remove(this);
  intf = cls;
  if (cls && cls->dynamic) {
    if (!classLink.object) cls->Instances()->Add(this);
    inClassList = 1;
  } else {
    inClassList = 0;
  }
  return cls;
}

tClassInterface* tClassInstance::ClassIntf() {
  if (intf) return intf;
  if (!app || app->IsDeleting()) return nullptr;
  ClassName();
  return nullptr;
}

const char* tClassInstance::ClassName() {
  if (!intf) vmAssert("classinst", 210, "invalid class interface");
  return intf->className.Str();
}

void tClassInstance::UnlinkAllRefList() {
  for (int i = 0; i < countRefs.Count(); ++i) {
    rContent* c = countRefs.Items()[i];
    c->type = 'U';
    c->data.p = nullptr;
  }
}

tLocalEnv* tClassInstance::ClassEnv(tLocalEnv* caller) {
  if (!ownsFrame) {
    if (!caller) vmAssert("classintf", 250, "Internal Error - Invalid ClassEnv without LocalEnv");
    auto* own = new tClassEnv(caller->app, caller->dbEnv);
    frame = own;
    ownsFrame = 1;
    auto* self = new tSelfVar(tVariableList::hashfunc("SELF"), "SELF", own);
    // SELF holds the object without counting it: a marked content with a
    // frame takes no reference.
    self->content->mark = 1;
    self->setObject(this);
    Enter(own, self);
    tFromChainGuard guard;
    for (tClassInterface* cls = intf; cls && !cls->native;) {
      for (int i = 0; i < cls->members.Count(); ++i) {
        tClassData* member = cls->members[i];
        const int bucket = tVariableList::hashfunc(member->name.Str());
        if (own->Find(bucket, member->name.Str(), 255, nullptr)) continue;
        auto* var = new tMemberVar(bucket, member->name.Str(), own, member->scope);
        var->assign(member->initialValue);
        // Objects made from Yelk code start typed members at their type's initial value.
        if (caller->extendedDialect && var->Type() == 'U')
          TheCheckType.initialize(var, TheCheckType.getContentType(member->typeName.Str()));
        if (member->contentType && var->content) {
          var->content->contType = member->contentType;
          if (member->contentInfo) var->content->pType = member->contentInfo->clone();
        }
        Enter(own, var);
      }
      tClassInterface* next = cls->parentName.Len() > 0 ? caller->cls(cls->parentName.Str(), 1) : nullptr;
      if (next == cls) break;
      guard.Step(next);
      cls = next;
    }
  }
  frame->owner(caller);
  if (!appLink.object) JoinApplication();
  return frame;
}

// ---- Lists --------------------------------------------------------------------------------

tClassInstanceManager::~tClassInstanceManager() {
  while (tRefNode<tClassInstance>* node = First()) {
    if (vekGetMemUsedActived())
      vekLog(vlInfo,
             "\n[INFO ][SERVER] [Thread %ld][LEAK][tClassInstanceManager] tClassInstance * %p remains after destructor.\n",
             static_cast<long>(vekThreadId()), static_cast<void*>(node->object));
    Unlink(node);
  }
}

void tClassInstanceManager::Add(tClassInstance* object) {
  tRefNode<tClassInstance>* node = Link(object);
  if (!node->object) Append(node, object);
}

void tClassInstanceManager::Remove(tClassInstance* object) {
  tRefNode<tClassInstance>* node = Link(object);
  if (node->object) Unlink(node);
}

void tClassInstanceManager::Clear(tPublicEnv* application) {
  // A destruction may destroy other listed objects (those only it held), so
  // the scan starts again from the front after each one.
  for (;;) {
    tRefNode<tClassInstance>* node = First();
    while (node && application && node->object->app != application) node = node->next;
    if (!node) return;
    tClassInstance* object = node->object;
    Unlink(node);
    if (object->destroying) continue;
    object->destroying = 1;
    delete object;
  }
}

tHashMapManager::~tHashMapManager() {
  while (tHashMap* h = first) {
    if (vekGetMemUsedActived())
      vekLog(vlFatal, "\n[FATAL][SERVER] [Thread %ld][LEAK][tHashMapManager] tHashMap * %p remains after destructor.\n",
             static_cast<long>(vekThreadId()), static_cast<void*>(h));
    removeInstance(h);
  }
}

void tHashMapManager::registerInstance(tHashMap* object) {
  if (!object || object->mgrListed) return;
  object->mgrPrev = last;
  object->mgrNext = nullptr;
  if (last)
    last->mgrNext = object;
  else
    first = object;
  last = object;
  object->mgrListed = 1;
}

void tHashMapManager::removeInstance(tHashMap* object) {
  if (!object || !object->mgrListed) return;
  if (object->mgrPrev)
    object->mgrPrev->mgrNext = object->mgrNext;
  else
    first = object->mgrNext;
  if (object->mgrNext)
    object->mgrNext->mgrPrev = object->mgrPrev;
  else
    last = object->mgrPrev;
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
