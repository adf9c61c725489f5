#include "vm/values/varlist.h"

#include "lib_base/assertexp.h"
#include "lib_base/vekmem.h"
#include "vm/objects/classinst.h"
#include "vm/env/publicenv.h"
#include "vm/values/codeblock.h"
#include "vm/values/contenttype.h"
#include "vm/values/contentread.h"
#include "vm/values/flagscope.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/factory.h"
#include "vm/values/vmdiag.h"


// ---- Construction ----------------------------------------------------------

void* tVarList::operator new(size_t size) { return vmClassAlloc(size, vmtag::kVarList, 44); }

void tVarList::operator delete(void* block) { vmClassFree(block, vmtag::kVarList, 44); }

tVarList::tVarList(tLocalEnv* frame_) : frame(frame_) {}

tVarList::~tVarList() {
  refCount = -1;
  for (int i = 0; i < holders.Count(); ++i) {
    rContent* c = holders.Items()[i];
    c->type = 'U';
    c->data.p = nullptr;
  }
  Destroy();
  holders.Destroy();
}

tInstrVar* tVarList::operator[](int index) { return Get(index); }

// ---- Elements --------------------------------------------------------------

tInstrVar* tVarList::newEle() {
  tInstrVar* element = tNorelFactory::getInstrVar(elementFlag);
  Add(element);
  return element;
}

tInstrVar* tVarList::newEle(int position) {
  Get(position);  // 0 <= position < count: a new element cannot be appended this way
  tInstrVar* element = tNorelFactory::getInstrVar(elementFlag);
  Insert(element, position);
  return element;
}

void tVarList::aSize(int n) {
  if (count < n) {
    if (n > kMaxSize) vmAssert(vmtag::kVarListSrc, 75, "Array size overflow!");
    if (capacity < n) SetCapacity(n);
    while (count < n) newEle();
    return;
  }
  if (n < 0) vmAssert(vmtag::kVarListSrc, 90, "invalid negative size in aSize");
  while (count > n) delete RemoveLast();
  if (n == 0) SetCapacity(0);
}

// ---- Copies ----------------------------------------------------------------

void tVarList::aClone(tVarList* source) {
  if (!source || source == this) return;
  const int n = source->Count();
  Destroy();
  for (int i = 0; i < n && i < source->Count(); ++i) {
    tInstrVar* from = source->Get(i);
    tInstrVar* element = newEle();
    if (!from) continue;
    switch (from->Type()) {
      case 'J':
        if (tHashMap* object = from->get_tJsonObj()) object->createCopy(*element);
        break;
      case 'A': {
        if (source->guard) vmAssert(vmtag::kVarListSrc, 130, "Invalid Circular Reference on tVarList::aClone");
        tFlagScope inside(source->guard);
        element->ValueType('A');
        tVarList* target = element->get_tVarList();
        tVarList* nested = from->get_tVarList();
        if (target && nested) target->aClone(nested);
        break;
      }
      default:
        element->assign(*from);
        break;
    }
  }
}

void tVarList::aCloneAll(tVarList* source, unsigned char append) {
  if (!source || source == this) return;
  if (!append) Destroy();
  for (int i = 0; i < source->Count(); ++i) {
    tInstrVar* element = newEle();
    if (tInstrVar* from = source->Get(i)) aCloneAll(from, element, source);
  }
}

void tVarList::aCloneAll(tInstrVar* value, tInstrVar* target, tVarList* containing) {
  switch (value->Type()) {
    case 'A': {
      target->ValueType('A');
      if (containing && containing->guard)
        vmAssert(vmtag::kVarListSrc, 164, "Invalid Circular Reference on tVarList::aCloneAll");
      tVarList* from = value->get_tVarList();
      tVarList* to = target->get_tVarList();
      if (!from || !to) return;
      unsigned char unused = 0;
      tFlagScope inside(containing ? containing->guard : unused);
      to->Destroy();
      for (int i = 0; i < from->Count(); ++i) {
        tInstrVar* element = to->newEle();
        if (tInstrVar* item = from->Get(i)) aCloneAll(item, element, from);
      }
      break;
    }
    case 'C': {
      const tString text = value->get_tString();
      // A private buffer: the copy may cross to another thread.
      *target = text.Len() ? tString(text.Str(), 0, static_cast<unsigned long>(text.Len())) : tString();
      break;
    }
    case 'D':
    case 'L':
    case 'N':
      target->assign(*value);
      break;
    default:
      break;
  }
}

// ---- Frames and 4GL rows -----------------------------------------------------

void tVarList::aSetCBLocal(tLocalEnv* closing) {
  if (!items || count == 0 || guard) return;
  tFlagScope inside(guard);
  for (int i = 0; i < count; ++i) {
    tInstrVar* element = items[i];
    if (!element) continue;
    if (element->Type() == 'B') {
      tCodeBlock* block = element->get_tCodeBlock();
      if (block && block->crEnv == closing) block->derrefCrEnv();
    } else if (element->Type() == 'A') {
      if (tVarList* nested = element->get_tVarList()) nested->aSetCBLocal(closing);
    }
  }
}

int tVarList::CountElements(tLocalEnv* frame_) {
  int last = 0;
  for (int i = 0; i < count; ++i)
    if (!isEmptyRow(frame_, i)) last = i + 1;
  return last;
}

bool tVarList::isEmptyRow(tLocalEnv* frame_, int index) {
  tInstrVar* element = Get(index);
  if (!element) return true;
  const char letter = element->Type();
  if (letter != 'R' && letter != 'O') return is4GLEmptyVar(element);
  tClassInstance* object = letter == 'O' ? element->get_tClassInstance() : nullptr;
  if (!object) return true;
  tClassInterface* intf = object->ClassIntf();
  if (!intf || intf->dataMembers.Count() == 0) return true;
  // Without a frame of its own an object can only be read through its
  // application's outermost frame.
  tLocalEnv* at = frame_ ? frame_ : object->app ? &object->app->baseFrame : nullptr;
  if (!at && !object->ClassEnvIfAny()) return true;
  for (int i = 0; i < intf->dataMembers.Count(); ++i) {
    tInstrVar member;
    object->GetProperty(intf->dataMembers[i]->Str(), at, &member, nullptr, 0);
    if (!is4GLEmptyVar(&member)) return false;
  }
  return true;
}

bool tVarList::is4GLEmptyVar(tInstrVar* value) {
  if (!value) return true;
  switch (value->Type()) {
    case 'U':
      return true;
    case 'N':
      return static_cast<long long>(value->get_vekdouble()) == 0;
    case 'D': {
      rContent* c = value->Content();
      long double day = 0;
      if (c && c->kind == ckPlain)
        day = c->data.d;
      else
        day = static_cast<long double>(*value);
      return day == 1;
    }
    default:
      return false;
  }
}

void tVarList::getSizeInfo(unsigned& total) {
  if (count == 0 || guard) return;
  {
    tFlagScope inside(guard);
    for (int i = 0; i < count; ++i)
      if (items[i]) items[i]->getSizeInfo(total);
  }
  total += static_cast<unsigned>(sizeof(*this)) + 8u * static_cast<unsigned>(capacity);
}

// ---- 4GL record arrays -------------------------------------------------------

void* t4GLVarList::operator new(size_t size) { return vmClassAlloc(size, vmtag::kVarList, 174); }

void t4GLVarList::operator delete(void* block) { vmClassFree(block, vmtag::kVarList, 174); }

t4GLVarList::t4GLVarList(tLocalEnv* frame_) : tVarList(frame_) {}

t4GLVarList::~t4GLVarList() { nullNewElements = 0; }

void t4GLVarList::setCreateInstr(tLocalEnv* frame_, tInstrVar* node) {
  createFrame = frame_;
  createNode = node;
  node->clear();
  node->run(frame_, nullptr);
  if (templateValue.Borrowed() && templateValue.Content() == contentVarNull) templateValue.ValueType('U');
  templateValue.Content()->copyContType(node->Content());
  templateValue.assign(*node);
  SetNilValue(frame_, &templateValue);
  createOnAccess = 1;
}

tInstrVar* t4GLVarList::CreateVar(int index, unsigned char insert) {
  Get(index);  // 0 <= index < count, for both forms
  tInstrVar* element = tNorelFactory::getInstrVar(elementFlag);
  if (insert) {
    Insert(element, index);
  } else {
    delete items[index];
    items[index] = element;
  }
  if (createNode) {
    createNode->run(createFrame, nullptr);
    element->assign(*createNode);
  }
  if (nullNewElements) SetNilValue(createFrame, element);
  return element;
}

tInstrVar* t4GLVarList::operator[](int index) {
  tInstrVar* element = Get(index);
  if (element) return element;
  if (createOnAccess) return CreateVar(index, 0);
  return &templateValue;
}
