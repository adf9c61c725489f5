// Memory size of objects and class definitions: the plain count and the
// report of [depth, line] pairs ("CLASS#", "CLASS#MEMBER#SIZE#" for an
// object's own members, "CLASS#MEMBER#SIZE" for the members the class walk
// lists).
#include "vm/objects/classinst.h"
#include "vm/env/publicenv.h"
#include "vm/values/variablelist.h"
#include "vm/values/varlist.h"

namespace {

unsigned DefinitionSize(tClassData* member) {
  unsigned size = 0;
  member->initialValue.getSizeInfo(size);
  return size + static_cast<unsigned>(sizeof(tClassData));
}

tNamedVar* VarIn(tLocalEnv* frame, tClassData* member) {
  if (!frame || !frame->getVarListPointer()) return nullptr;
  return frame->Find(tVariableList::hashfunc(member->name.Str()), member->name.Str(), 255, nullptr);
}

// The frame itself or the nearest private frame at or above it.
tLocalEnv* PrivateAtOrAbove(tLocalEnv* frame) {
  for (tLocalEnv* f = frame; f; f = f->owner())
    if (f->kind == 2) return f;
  return nullptr;
}

void AddLine(tInstrVar& report, unsigned& depth, tString& text) { tClassInterface::AddSizeInfoArr(report, depth, text); }

tString MemberLine(const char* cls, const char* member, unsigned size, bool closed) {
  tString line;
  line.sprintf(closed ? "%s#%s#%d#" : "%s#%s#%d", cls, member, static_cast<int>(size));
  return line;
}

}  // namespace

void tClassInterface::AddSizeInfoArr(tInstrVar& report, unsigned& depth, tString& text) {
  tVarList* lines = report.get_tVarList();
  if (!lines) return;
  tInstrVar* pair = lines->newEle();
  pair->ValueType('A');
  tVarList* both = pair->get_tVarList();
  *both->newEle() = static_cast<double>(depth);
  *both->newEle() = text;
}

void tClassInstance::getSizeInfo(unsigned& size) {
  if (!intf || sizeWalk) return;
  sizeWalk = 1;
  for (int i = 0; i < intf->members.Count(); ++i) {
    tClassData* member = intf->members[i];
    size += DefinitionSize(member);
    if (tNamedVar* var = ownsFrame ? VarIn(frame, member) : nullptr) var->getSizeInfo(size);
  }
  if (intf->parent) getSizeInfoParent(intf->parent, size);
  sizeWalk = 0;
  size += static_cast<unsigned>(sizeof(tClassInstance));
}

void tClassInstance::getSizeInfoParent(tClassInterface* cls, unsigned& size) {
  if (!intf) return;
  sizeWalk = 1;
  tFromChainGuard guard;
  while (cls) {
    for (int i = 0; i < cls->members.Count(); ++i) {
      tClassData* member = cls->members[i];
      size += DefinitionSize(member);
      tNamedVar* var = ownsFrame ? VarIn(frame, member) : nullptr;
      if (!var && app) var = VarIn(&app->baseFrame, member);
      if (var) var->getSizeInfo(size);
    }
    tClassInterface* next = cls->ParentCls(ownsFrame ? frame : nullptr);
    if (next == cls) break;
    guard.Step(next);
    cls = next;
  }
}

void tClassInstance::getSizeInfoArr(tInstrVar& report, tLocalEnv* at, unsigned& depth) {
  if (!intf) return;
  sizeWalk = 1;
  tString header;
  header.sprintf("%s#", intf->className.Str());
  AddLine(report, depth, header);
  ++depth;
  for (int i = 0; i < intf->members.Count(); ++i) {
    tClassData* member = intf->members[i];
    unsigned size = DefinitionSize(member);
    if (!frame) continue;
    tNamedVar* var = VarIn(frame, member);
    if (!var) var = VarIn(at, member);
    if (!var) var = VarIn(PrivateAtOrAbove(at), member);
    if (var) {
      size = 0;
      var->getSizeInfo(size);
    }
    tString line = MemberLine(intf->className.Str(), member->name.Str(), size, true);
    AddLine(report, depth, line);
    tClassInstance* nested = var ? var->get_tClassInstance() : nullptr;
    if (nested && !nested->sizeWalk) nested->getSizeInfoArr(report, at, depth);
  }
  if (tClassInterface* parentCls = intf->ParentCls(ownsFrame ? frame : at)) {
    unsigned size = 0;
    parentCls->getSizeInfoArr(report, size, at, depth);
  }
  sizeWalk = 0;
  --depth;
}

void tClassInterface::getSizeInfoArr(tInstrVar& report, unsigned& size, tLocalEnv* frame, unsigned& depth) {
  tFromChainGuard guard;
  unsigned levels = 0;
  for (tClassInterface* cls = this; cls;) {
    tString header;
    header.sprintf("%s#", cls->className.Str());
    AddLine(report, depth, header);
    ++depth;
    ++levels;
    for (int i = 0; i < cls->members.Count(); ++i) {
      tClassData* member = cls->members[i];
      unsigned memberSize = DefinitionSize(member);
      if (!frame) continue;
      tNamedVar* var = VarIn(frame, member);
      if (!var) var = VarIn(PrivateAtOrAbove(frame), member);
      if (var) {
        memberSize = 0;
        var->getSizeInfo(memberSize);
        if (tClassInstance* nested = var->get_tClassInstance()) {
          if (!nested->sizeWalk) nested->getSizeInfoArr(report, frame, depth);
          size += memberSize;
          continue;
        }
      }
      size += memberSize;
      tString line = MemberLine(cls->className.Str(), member->name.Str(), memberSize, false);
      AddLine(report, depth, line);
    }
    tClassInterface* next = cls->ParentCls(frame);
    if (next == cls) break;
    guard.Step(next);
    cls = next;
  }
  depth -= levels;
}
