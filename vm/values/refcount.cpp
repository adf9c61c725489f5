// Reference counts of shared heap data (arrays, objects, JSON objects): a
// signed 16-bit count per structure with a ceiling of 32700. An overflow is
// an assertion (the count keeps the raised value); an underflow is logged
// and repaired to 0. Counting never deletes: the releasing code deletes at a
// count below 1.
#include "vm/objects/classinst.h"
#include "vm/values/hashmap.h"
#include "vm/values/varlist.h"
#include "vm/values/vmdiag.h"

void tVarList::addRef() {
  if (++refCount > kMaxRefCount)
    vmRefOverflow("Reference counter overflow ( over 32700 ) on tVarList::addRef()", vmtag::kVarList, 129);
}

void tVarList::delRef() {
  if (--refCount < 0) {
    vmRefUnderflow("] Unlink Underflow on tVarList::delRef()");
    refCount = 0;
  }
}

short tClassInstance::addRef() {
  if (++refCount > kMaxRefCount)
    vmRefOverflow("Reference counter overflow ( over 32700 ) on tClassInstance::addRef()", vmtag::kClassInst, 119);
  return refCount;
}

void tClassInstance::delRef() {
  if (--refCount < 0) {
    vmRefUnderflow("] Unlink Underflow on tClassInstance::delRef()");
    refCount = 0;
  }
}

void tHashMap::addRef(rContent* holder) {
  if (holder) holders.Add(holder);
  if (++refCount > kMaxRefCount)
    vmRefOverflow("Reference counter overflow ( over 32700 ) on tHashMap::addRef()", vmtag::kInstrVar, 1472);
}
