// Member access by name (obj:name): the class frame first, then the member
// definitions along the FROM chain, with the PROTECTED and PRIVATE checks;
// and the class frame's own name search.
#include <strings.h>

#include <cstring>

#include "lib_base/platform.h"
#include "lib_base/vektr.h"
#include "vm/objects/classinst.h"
#include "vm/env/dbenvabs.h"
#include "vm/env/debugger.h"
#include "vm/env/publicenv.h"
#include "vm/env/stack.h"
#include "vm/values/variablelist.h"

namespace {

constexpr int kWholeName = 255;

int SignificantLength(tClassInterface* owner, tPublicEnv* app) {
  if (owner && owner->nameCompareLength == 255) return 255;
  return app ? app->getVarNameLen() : 10;
}

// The first search: the exact name over at most 255 characters, or the
// same number form for names of up to 16 characters.
bool SameMember(tNamedVar* var, const char* name, name_as_number* number) {
  if (!var->varName) return false;
  if (number && number->length <= 16)
    return var->key.first == number->first && var->key.second == number->second && var->key.length == number->length;
  return strncmp(var->varName, name, kWholeName) == 0;
}

// length 0: the first search; otherwise that many significant characters.
tNamedVar* InChain(tLocalEnv* frame, int bucket, const char* name, name_as_number* number, int length) {
  tVariableList* list = frame ? frame->getVarListPointer() : nullptr;
  if (!list) return nullptr;
  if (bucket < 0 || bucket >= list->bucketCount) bucket = tVariableList::hashfunc(name);
  for (tNamedVar* var = list->buckets[bucket]; var; var = var->next) {
    if (length == 0 ? SameMember(var, name, number)
                             : var->varName && strncasecmp(var->varName, name, static_cast<size_t>(length)) == 0)
      return var;
  }
  return nullptr;
}

bool Evaluating(tDebugger* debugger) {
  if (!debugger) return false;
  debugger->lock.Enter();
  const bool on = debugger->evaluating != 0;
  debugger->lock.Exit();
  return on;
}

}  // namespace

tInstrVar* tClassInstance::Refuse(tLocalEnv* accessing, const tString& text) {
  return RaiseRecoverable(accessing, 2, 14, text.Str(), 0);
}

bool tClassInstance::ScopeAllows(tMemberVar* member, tLocalEnv* accessing, tDebugger* debugger) {
  if (!member || member->scope == 0 || Evaluating(debugger)) return true;
  tPublicEnv* application = accessing ? accessing->app : app;
  tStackNode* innermost = application ? application->callStack->Innermost() : nullptr;
  tClassInstance* current = innermost ? innermost->object : nullptr;
  if (!current) return false;
  tClassInterface* currentClass = current->intf;
  if (currentClass == intf) return true;
  if (member->scope == 8) return false;
  return currentClass && currentClass->ParentCls(accessing) == intf;
}

tClassData* tClassInstance::FindDefinition(const char* name, tLocalEnv* accessing, tClassInterface*& owner) {
  tFromChainGuard guard;
  for (tClassInterface* cls = intf; cls;) {
    if (tClassData* member = cls->members.Find(name)) {
      owner = cls;
      return member;
    }
    tClassInterface* next = cls->ParentCls(accessing);
    if (next == cls) return nullptr;
    guard.Step(next);
    cls = next;
  }
  return nullptr;
}

void tClassInstance::GetProperty(const char* name, tLocalEnv* accessing, tInstrVar** node, tDebugger* debugger,
                                 unsigned char checkScope) {
  tInstrVar* target = *node;
  name_as_number* number = target ? target->getNameAsNumber() : nullptr;
  tLocalEnv* own = ClassEnv(accessing);
  tNamedVar* var = InChain(own, tVariableList::hashfunc(name), name, number, 0);
  if (var) {
    auto* member = dynamic_cast<tMemberVar*>(var);
    if (checkScope && !ScopeAllows(member, accessing, debugger)) {
      tString text = vekTr("Invalid call to a ");
      text += member->scope == 8 ? "PRIVATE" : "PROTECTED";
      text += " ";
      text += vekTr("data named");
      text += "  ";
      text += name;
      tInstrVar* result = Refuse(accessing, text);
      if (result && target) target->assign(*result);
      return;
    }
    *node = var;
    return;
  }
  tClassInterface* owner = nullptr;
  tClassData* definition = FindDefinition(name, accessing, owner);
  if (definition && !owner->native) {
    const int length = SignificantLength(owner, accessing ? accessing->app : app);
    if (tNamedVar* again = InChain(own, tVariableList::hashfunc(name), name, nullptr, length)) {
      *node = again;
      return;
    }
  }
  tString text = vekTr("invalid property ");
  text += name;
  tInstrVar* result = Refuse(accessing, text);
  if (result && target) target->assign(*result);
}

void tClassInstance::GetProperty(const char* name, tLocalEnv* accessing, tInstrVar* value, tDebugger* debugger,
                                 unsigned char checkScope) {
  tInstrVar* found = value;
  name_as_number* number = value ? value->getNameAsNumber() : nullptr;
  tLocalEnv* own = ClassEnv(accessing);
  tNamedVar* var = InChain(own, tVariableList::hashfunc(name), name, number, 0);
  tString text;
  if (var) {
    auto* member = dynamic_cast<tMemberVar*>(var);
    if (!checkScope || ScopeAllows(member, accessing, debugger)) {
      if (value) value->assignRef(*var);
      return;
    }
    text = vekTr("Invalid call to a ");
    text += member->scope == 8 ? "PRIVATE" : "PROTECTED";
    text += " ";
    text += vekTr("data named");
    text += "  ";
    text += name;
  } else {
    tClassInterface* owner = nullptr;
    tClassData* definition = FindDefinition(name, accessing, owner);
    if (definition && owner->native) {
      auto* property = new tClassProp(accessing ? accessing->app : app, this, owner, definition);
      property->GetProperty();
      if (value)
        value->assignObjProp(property);
      else
        delete property;
      return;
    }
    if (definition) {
      const int length = SignificantLength(owner, accessing ? accessing->app : app);
      if (tNamedVar* again = InChain(own, tVariableList::hashfunc(name), name, nullptr, length)) {
        if (value) value->assignRef(*again);
        return;
      }
    }
    if (value && value->content && value->content->kind == ckObjProp) value->setNil();
    text = vekTr("invalid property ");
    text += name;
  }
  tInstrVar* result = Refuse(accessing, text);
  if (result && found) found->assign(*result);
}

tNamedVar* tClassEnv::vars(int bucket, const char* name, unsigned char searchDb, name_as_number* key) {
  const int length = app ? app->getVarNameLen() : 10;
  if (owner()) return nullptr;
  if (!name) return nullptr;
  if (tNamedVar* var = InChain(this, bucket, name, nullptr, length)) return var;
  if (searchDb && app && !app->getDisableDBSearchCount() && dbEnv)
    if (tNamedVar* field = dbEnv->vars(bucket, name, 1, key)) return field;
  if (!app) return nullptr;
  return InChain(&app->baseFrame, bucket, name, nullptr, length);
}
