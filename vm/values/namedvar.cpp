#include "vm/values/namedvar.h"

#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vekmem.h"
#include "lib_base/vektr.h"
#include "lib_base/sortedfind.h"
#include "vm/values/contenttype.h"
#include "vm/env/env.h"
#include "vm/nodes/vars.h"
#include "vm/values/vmdiag.h"

// ---- Named variables -------------------------------------------------------

tNamedVar::tNamedVar(int bucket_, const char* name, tLocalEnv* frame, unsigned char intern) {
  ownContent = &own;
  SetUp(bucket_, name, frame, intern);
}

void tNamedVar::Init(int bucket_, const char* name, tLocalEnv* frame, unsigned char intern) {
  SetUp(bucket_, name, frame, intern);
}

void tNamedVar::SetUp(int bucket_, const char* name, tLocalEnv* frame, unsigned char intern) {
  bucket = bucket_;
  tPublicEnv* owner = frame ? frame->app : nullptr;
  if (intern)
    varName = owner ? owner->symTab.getSymTabRef(name, 0) : GlobalSymTab().getSymTabRef(name, 0);
  else
    varName = name;
  linkedRun = 0;
  borrowed = 0;
  attach(&own);
  own.kind = ckPlain;
  own.type = 'U';
  own.data.p = nullptr;
  own.frame = frame;
  own.mark = frame && frame->kind == 4 ? 1 : 0;
  app = owner;
  next = nullptr;
  NameKey(varName, key);
}

void tNamedVar::NameKey(const char* name, name_as_number& key) {
  unsigned char bytes[16] = {};
  const size_t length = name ? strlen(name) : 0;
  memcpy(bytes, name ? name : "", length < 16 ? length : 16);
  memcpy(&key.first, bytes, 8);
  memcpy(&key.second, bytes + 8, 8);
  key.length = static_cast<unsigned short>(length);
}

tNamedVar::~tNamedVar() {
  if (parked && freeList) {
    vekLog(vlError, "\n[ERROR][SERVER] [ThreadID %u] Deleting tNamedVar inserted in a freeList.  %10p %s\n",
           vekThreadId(), static_cast<void*>(this), varName ? varName : "");
    vmlist::RemoveFirst(*freeList, this);
    parked = 0;
  }
  if (referringVar) {
    const void* before = referringVar->content;
    GiveReferringVarOwnContent();
    tString line = vekTr("[VARREF][Thread ");
    tString text;
    text.sprintf("%u", vekThreadId());
    line += text;
    line += vekTr("] Destroy Referred var ");
    line += varName ? varName : "";
    line += vekTr(" content old ");
    text.sprintf("%p", before);
    line += text;
    line += vekTr(" new ");
    text.sprintf("%p", static_cast<const void*>(referringVar->content));
    line += text;
    line += "\n";
    vekLog(vlWarn, "\n[WARN ][SERVER] %s", line.Str());
    referringVar = nullptr;
  }
  UnbindAll();
  delete next;
  next = nullptr;
  if (refContents) {
    tArray<st_refContentValue>* saved = refContents;
    refContents = nullptr;
    freeRefContentList(saved);
  }
  // The embedded content goes with this object, before the value part's
  // destructor runs: release it here.
  releaseOwnContent();
}

void tNamedVar::GiveReferringVarOwnContent() {
  if (referringVar->Borrowed()) referringVar->takeOwnContent();
}

void tNamedVar::UnbindAll() {
  while (boundNodes.Count() > 0) {
    const int before = boundNodes.Count();
    tInstrVar* node = boundNodes.Items()[0];
    node->nvUnlink(this);
    // A node that does not take itself out is taken out here.
    if (boundNodes.Count() == before) boundNodes.Remove(0);
  }
}

void tNamedVar::unlinkRefs() { UnbindAll(); }

void tNamedVar::reset() {
  if (borrowed) UnbindAll();
  setNil();
  if (content && content->pType) content->pType->setInit(0);
}

void tNamedVar::cleanup(tAutoArray<tNamedVar>& list) {
  if (vmlist::IndexOf(list, this) < 0) {
    if (parked && freeList && freeList != &list) {
      vekLog(vlError,
             "\n[ERROR][SERVER] [ThreadID %u] Changed freeList OldList %10p  NewList %10p tNamedVar %10p - %s",
             vekThreadId(), static_cast<void*>(freeList), static_cast<void*>(&list), static_cast<void*>(this),
             varName ? varName : "");
      vmlist::RemoveFirst(*freeList, this);
    }
    parked = 1;
    list.Add(this);
  }
  freeList = &list;
  if (referringVar) {
    referringVar->clear();
    GiveReferringVarOwnContent();
    referringVar = nullptr;
  }
  UnbindAll();
  if (refContents) {
    tArray<st_refContentValue>* saved = refContents;
    refContents = nullptr;
    freeRefContentList(saved);
  }
  // Parked without data: the own content stays for Init; until then the
  // variable reads as nil.
  releaseOwnContent();
  if (next) {
    tNamedVar* chained = next;
    next = nullptr;
    chained->cleanup(list);
  }
}

// ---- Reference index -------------------------------------------------------

tNamedVarXVarRef::tNamedVarXVarRef(const char* name_) : name(name_) { nodes.SetCapacity(2); }

void* tNamedVarXVarRef::operator new(size_t size) { return vmClassAlloc(size, vmtag::kInstrVar, 0); }

void tNamedVarXVarRef::operator delete(void* block) { vmClassFree(block, vmtag::kInstrVar, 0); }

void tNamedVarXVarRef::setVar(tNamedVar* var) {
  for (int i = 0; i < nodes.Count(); ++i) {
    tVarRefIdConst* node = nodes.Items()[i];
    if (node && !node->var) node->assignVar(var);
  }
}

bool tVarRefIndex::Find(const char* name, int& index) const {
  // strcmp: unsigned byte order
  return SortedFind(count, [&](int i) { return strcmp(items[i]->name, name); }, index);
}

tNamedVarXVarRef* tVarRefIndex::Add(const char* name, tVarRefIdConst* node) {
  int index = 0;
  if (Find(name, index)) {
    tNamedVarXVarRef* entry = items[index];
    if (node && vmlist::IndexOf(entry->nodes, node) < 0) entry->nodes.Add(node);
    return entry;
  }
  auto* entry = new tNamedVarXVarRef(name);
  if (node) entry->nodes.Add(node);
  if (index == count)
    tAutoArray<tNamedVarXVarRef>::Add(entry);
  else
    Insert(entry, index);
  return entry;
}

void tVarRefIndex::setVar(const char* name, tNamedVar* var) {
  int index = 0;
  if (Find(name, index)) items[index]->setVar(var);
}
