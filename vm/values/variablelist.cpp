#include "vm/values/variablelist.h"

#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/memstream.h"
#include "lib_base/vekmem.h"
#include "vm/values/contenttype.h"
#include "vm/values/parmio.h"
#include "vm/values/vmdiag.h"

namespace {

constexpr int kBucketMemType = 8;

// Agree character by character up to `length` (0 or less: the whole
// texts), or up to a common end before it.
bool NameMatches(const char* a, const char* b, int length) {
  if (length <= 0) return strcmp(a, b) == 0;
  for (int i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

bool KeyMatches(tNamedVar* var, const char* name, int length, const name_as_number* number) {
  if (var->key.first != number->first) return false;
  if (length < 11) return memcmp(&var->key.second, &number->second, 2) == 0;
  if (number->length <= 16 && number->length == var->key.length && var->key.second == number->second) return true;
  return NameMatches(var->varName, name, length);
}

}  // namespace

tVariableList::tVariableList() {
  buckets = static_cast<tNamedVar**>(
      _vekcalloc(kBuckets, sizeof(tNamedVar*), kBucketMemType, vmtag::kInstrVar, 1182));
  if (!buckets) DoAssertAllocFailure(vmtag::kInstrVar, 1182, kBuckets * sizeof(tNamedVar*));
}

tVariableList::~tVariableList() {
  ParkAll();
  for (int i = 0; i < freeList.Count(); ++i)
    if (tNamedVar* var = freeList.Items()[i]) var->parked = 0;
  freeList.Destroy();
  _vekfree(buckets, kBucketMemType, vmtag::kInstrVar, 1207);
}

int tVariableList::hashfunc(const char* name) {
  if (!name) vmAssert(vmtag::kInstrVar, 1245, "NULL var name found");
  unsigned h = 0;
  for (int i = 0; i < 10 && name[i]; ++i)
    h = h * 31 + static_cast<unsigned>(static_cast<int>(static_cast<signed char>(name[i])));
  return static_cast<int>(h & 511);
}

tNamedVar* tVariableList::getVar(const char* name, int length, tLocalEnv* frame, unsigned char intern) {
  const int bucket = hashfunc(name);
  for (tNamedVar* var = buckets[bucket]; var; var = var->next)
    if (NameMatches(var->varName, name, length)) return var;
  return Create(bucket, name, frame, intern);
}

tNamedVar* tVariableList::getVar(int bucket, const char* name, int length, tLocalEnv* frame, unsigned char intern,
                                 name_as_number* number) {
  if (bucket < 0 || bucket >= bucketCount) bucket = hashfunc(name);
  for (tNamedVar* var = buckets[bucket]; var; var = var->next) {
    if (number ? KeyMatches(var, name, length, number) : NameMatches(var->varName, name, length)) return var;
  }
  return Create(bucket, name, frame, intern);
}

tNamedVar* tVariableList::Create(int bucket, const char* name, tLocalEnv* frame, unsigned char intern) {
  tNamedVar* var;
  if (freeList.Count() > 0) {
    var = freeList.RemoveLast();
    var->parked = 0;
    var->ownContent->contType = 0;
    delete var->ownContent->pType;
    var->ownContent->pType = nullptr;
    var->Init(bucket, name, frame, intern);
  } else {
    var = new tNamedVar(bucket, name, frame, intern);
  }
  var->next = buckets[bucket];
  buckets[bucket] = var;
  Add(var);
  return var;
}

void tVariableList::Del(int bucket, const char* name, int length) {
  if (bucket < 0 || bucket >= bucketCount) return;
  tNamedVar** link = &buckets[bucket];
  for (tNamedVar* var = *link; var; link = &var->next, var = *link) {
    if (!NameMatches(var->varName, name, length)) continue;
    *link = var->next;
    var->next = nullptr;
    if (var->parked) vmlist::RemoveFirst(freeList, var);
    vmlist::RemoveFirst(*this, var);
    var->parked = 0;
    delete var;
    return;
  }
}

void tVariableList::ParkAll() {
  if (freeList.Capacity() < freeList.Count() + count) freeList.SetCapacity(freeList.Count() + count);
  for (int i = 0; i < count; ++i) {
    tNamedVar* var = items[i];
    var->next = nullptr;
    var->cleanup(freeList);
  }
  memset(buckets, 0, sizeof(tNamedVar*) * kBuckets);
  SetCount(0);
}

void tVariableList::save(TMemoryStream* stream, unsigned char objects) {
  stream->WriteVEKHandleT(static_cast<unsigned>(count), -1);
  for (int i = 0; i < count; ++i) {
    stream->WriteVEKString(items[i]->varName, -1);
    writeParm(*items[i], *stream, objects);
  }
}

void tVariableList::load(tLocalEnv* frame, TMemoryStream* stream, unsigned char objects) {
  if (count > 0) ParkAll();
  const int n = stream->ReadVEKInt(-1, false);
  // The count is not trusted: reading stops where the data does.
  for (int i = 0; i < n && stream->Remaining() > 0; ++i) {
    const tString name(stream->ReadVEKString(-1, false));
    tNamedVar* var = getVar(name.Str(), 255, frame, 1);
    readParm(*stream, var, objects, frame);
  }
}
