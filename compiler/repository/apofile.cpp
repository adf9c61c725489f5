// The RPO file's entries: storing, deleting, packing and finding objects,
// the per-entry queries, status and kind tag.
#include "compiler/repository/apofile.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "compiler/repository/apo_internal.h"
#include "lib_base/assertexp.h"
#include "lib_base/symtab.h"
#include "lib_base/vekmem.h"
#include "lib_base/vektr.h"
#include "lib_base/sortedfind.h"
#include "net/qbzlib.h"
#include "vm/builtins/corefuncs.h"
#include "vm/server/initglbs.h"

static const char kApoFile[] = "apofile";

namespace {

constexpr int kMaxName = 1023;
constexpr int kCompressFrom = 129;

const char* const kBuildTypeTexts[] = {"NONE", "FULL", "USER", "PARTNER", "PATCH", "TEMPLATE"};
const char* const kRpoTypeTexts[] = {"NONE RPO", "Default RPO", "YELK RPO", "Custom RPO", "AUX RPO"};

// The name as stored: at most 1,023 characters, upper case.
tString StoredName(const char* name, bool trim) {
  if (!name) DoAssert(kApoFile, __LINE__, "Assert");
  if (strlen(name) > static_cast<size_t>(kMaxName)) DoAssert(kApoFile, __LINE__, "Buffer overflow");
  tString s(name);
  if (trim) s.Trim();
  s.Upper();
  return s;
}

void SetBytes(tBinaryBuffer& buffer, const void* data, int n) {
  buffer = nullptr;
  if (n <= 0) return;
  buffer.SetLen(n);
  memcpy(buffer.Data(), data, static_cast<size_t>(n));
}


}  // namespace

const char* BuildTypeStr(eBuildType type) {
  const int i = static_cast<int>(type) + 1;
  return i >= 0 && i < 6 ? kBuildTypeTexts[i] : "UNKNOW";
}

const char* getNameRpoType(eRpoType type) {
  const int i = static_cast<int>(type);
  return i >= 0 && i < 5 ? kRpoTypeTexts[i] : "UNKNOW RPO";
}

const char* RpoSignatureId(eRpoType type) {
  switch (type) {
    case eRpoDefault:
      return "QBNSRM0421";
    case eRpoYelk:
      return "QBNSRM0420";
    case eRpoCustom:
    case eRpoAux:
      return "QBNSRM0419";
    default:
      return nullptr;
  }
}

// ---- entries ------------------------------------------------------------------------------------

void* tApoReg::operator new(size_t size) {
  void* block = _vekcalloc(1, size, 1, kApoFile, __LINE__);
  if (!block) DoAssertAllocFailure(kApoFile, __LINE__, size);
  return block;
}

void tApoReg::operator delete(void* block) { _vekfree(block, 1, kApoFile, __LINE__); }

bool tApoRegArr::Find(const char* name, int& index) const {
  return SortedFind(Count(), [&](int i) { return strcmp(Items()[i]->name, name); }, index);
}

tApoReg* tApoRegArr::Find(const char* name) const {
  int at = 0;
  return Find(name, at) ? Items()[at] : nullptr;
}

tApoReg* tApoRegArr::Add(tApoReg* entry) {
  int at = 0;
  if (Find(entry->name, at)) return Items()[at];
  if (at >= Count())
    tAutoArray<tApoReg>::Add(entry);
  else
    Insert(entry, at);
  return entry;
}

tApoReg* tApoRegArr::Take(int index) { return Remove(index); }

// ---- the object -----------------------------------------------------------------------------------

tApoFileBase::tApoFileBase() : tDiskManLocalAbs("", "") {}

tApoFileBase::~tApoFileBase() {
  if (handle != -1) FileClose(handle);
  handle = -1;
}

tApoFile::tApoFile(eRpoStatusType status_, eRpoType rpoType) : status(status_) {
  if (const char* id = RpoSignatureId(rpoType)) signatureId = id;
}

tApoFile::~tApoFile() { ClearConstCache(); }

void tApoFile::ClearConstCache() {
  constCache.ForEach([](const FuncConstCacheKey&, tFuncConstValue*& value) {
    delete value;
    value = nullptr;
  });
  constCache.Clear();
}

bool tApoFile::Open(const char* filePath, bool exclusive) {
  Close();
  path = filePath;
  if (!FileExists(path.Str(), 0, false)) return true;
  handle = FileOpen(path.Str(), exclusive ? 0x12 : 0x42, 0, nullptr, false, false);
  return handle != -1;
}

void tApoFile::Close() {
  if (handle != -1) FileClose(handle);
  handle = -1;
  buildLocked = false;
}

const char* tApoFile::Intern(const char* name, bool forRead) {
  tSymTab* table = forRead && apoSymTab ? apoSymTab : symTab;
  if (!table) DoAssert(kApoFile, __LINE__, "missing symTab variable");
  return table->getSymTabRef(name, 0);
}

void tApoFile::Encrypt(tApoReg& entry) {
  tBinaryBuffer& form = entry.packedSize ? entry.packedData : entry.plainData;
  const int length = entry.packedSize ? entry.packedSize : entry.plainSize;
  entry.tick = apo::ClockTick();
  tAutoChar out(kApoFile, __LINE__);
  int outLen = 0;
  cipher.Encrypt(entry.tick, length, entry.tick / 2, reinterpret_cast<const char*>(form.Data()), length, out, outLen);
  SetBytes(entry.storedData, out.data(), outLen);
  entry.storedSize = outLen;
  entry.plainData = nullptr;
  entry.packedData = nullptr;
}

bool tApoFile::Decrypt(tApoReg& entry) {
  if (entry.storedSize == 0) return true;
  const bool packed = entry.packedSize != 0;
  const int want = packed ? entry.packedSize : entry.plainSize;
  tAutoChar out(kApoFile, __LINE__);
  int outLen = 0;
  cipher.Decrypt(entry.tick, want, entry.tick / 2, reinterpret_cast<const char*>(entry.storedData.Data()),
                 entry.storedData.Len(), out, outLen);
  if (outLen < want) return false;
  SetBytes(packed ? entry.packedData : entry.plainData, out.data(), want);
  return true;
}

void tApoFile::UpdPrgInfo(tApoReg& entry) {
  if (!reencrypt) return;
  if (entry.plainData.Len() == 0 && entry.packedData.Len() == 0 && !Decrypt(entry)) return;
  Encrypt(entry);
}

bool tApoFile::WriteApo(const char* name, long double date, eBuildType buildType, eBinaryType binaryType,
                        int auxValue, int size, int checkValue, void* bytes) {
  const tString stored = StoredName(name, false);
  if (!indexRead || size < 0 || (size > 0 && !bytes)) return false;
  if (newFile) fullBuild = 1;

  tApoReg form;
  form.plainSize = size;
  SetBytes(form.plainData, bytes, size);
  if (size >= kCompressFrom) {
    unsigned capacity = static_cast<unsigned>(size) + static_cast<unsigned>(size) / 1000 + 20;
    std::vector<char> packed(capacity);
    if (qb_compress2(packed.data(), &capacity, static_cast<const char*>(bytes), static_cast<unsigned>(size), -1) ==
            0 &&
        capacity < static_cast<unsigned>(size)) {
      form.packedSize = static_cast<int>(capacity);
      SetBytes(form.packedData, packed.data(), form.packedSize);
    }
  }
  Encrypt(form);

  int at = 0;
  tApoReg* entry = nullptr;
  bool reused = false;
  if (entries.Find(stored.Str(), at)) {
    entry = entries[at];
    if (form.storedSize <= entry->StoredSizeRule() || fullBuild) {
      reused = true;
    } else {
      // The old block stays where it is as a free region.
      MakeFreeRegion(entries.Take(at));
      entry = nullptr;
    }
  }
  if (!entry) {
    entry = new tApoReg();
    entry->name = Intern(stored.Str(), false);
    entries.Add(entry);
  }
  entry->tick = form.tick;
  entry->plainSize = size;
  entry->packedSize = form.packedSize;
  entry->storedSize = form.storedSize;
  entry->storedData = form.storedData.ref;
  entry->plainData = nullptr;
  entry->packedData = nullptr;
  entry->date = date;
  entry->buildType = buildType;
  entry->binaryType = binaryType;
  entry->auxValue = auxValue;
  entry->checkValue = checkValue;
  if (fullBuild) {
    entry->offset = 0;
  } else {
    if (!reused) {
      entry->offset = dataEnd;
      dataEnd += entry->storedSize;
    }
    entry->dirty = 1;
  }
  return true;
}

bool tApoFile::DeleteApo(const char* name) {
  const tString stored = StoredName(name, true);
  int at = 0;
  if (!entries.Find(stored.Str(), at)) return false;
  tApoReg* entry = entries.Take(at);
  if (fullBuild) {
    delete entry;
    return true;
  }
  MakeFreeRegion(entry);
  return true;
}

void tApoFile::MakeFreeRegion(tApoReg* entry) {
  tString freeName;
  do freeName.sprintf("FREEREG%d", ++freeCount);
  while (entries.Find(freeName.Str()));  // a number a damaged count could repeat is skipped
  entry->name = Intern(freeName.Str(), false);
  entry->dirty = 0;
  entries.Add(entry);
}

void tApoFile::Pack() {
  tString freeName;
  for (int i = 0; i <= freeCount; ++i) {
    int at = 0;
    if (entries.Find(freeName.sprintf("FREEREG%d", i).Str(), at)) delete entries.Take(at);
  }
  freeCount = 0;
}

bool tApoFile::GetPrgInfo(const char* name, tApoReg** entry, tCriticalSection* lock) {
  tApoReg* found = name ? entries.Find(name) : nullptr;
  *entry = found;
  if (!found) return false;
  if (found->plainData.Len() || found->packedData.Len()) return true;
  tCSLocker hold(lock);
  if (!found->StoredBuffer().Len() && found->StoredSizeRule() > 0 && !LoadBlock(*found)) return false;
  return Decrypt(*found);
}

bool tApoFile::ReadApo(const char* name, int size, void* buffer, tCriticalSection* lock) {
  const tString stored = StoredName(name, false);
  if (size <= 0) DoAssert(kApoFile, __LINE__, vekTr("Invalid APO read size").Str());
  memset(buffer, 0, static_cast<size_t>(size));
  tApoReg* entry = nullptr;
  if (!GetPrgInfo(stored.Str(), &entry, lock)) return false;
  if (entry->plainData.Len() || !entry->packedSize) {
    const int n = entry->plainData.Len() < size ? entry->plainData.Len() : size;
    if (n > 0) memcpy(buffer, entry->plainData.Data(), static_cast<size_t>(n));
    return true;
  }
  unsigned capacity = static_cast<unsigned>(size);
  const bool ok = qb_uncompress(static_cast<char*>(buffer), &capacity,
                                reinterpret_cast<const char*>(entry->packedData.Data()),
                                static_cast<unsigned>(entry->packedData.Len())) == 0;
  if (ok && !keepPacked) {
    SetBytes(entry->plainData, buffer, static_cast<int>(capacity));
    entry->packedData = nullptr;
  }
  if (dropBuffers) {
    entry->packedData = nullptr;
    entry->storedData = nullptr;
  }
  return ok;
}

namespace {

void NotFound(long double* date, eBuildType* buildType, eBinaryType* binaryType, int* auxValue, int* checkValue,
              int* plainSize, int check) {
  if (checkValue) *checkValue = check;
  if (buildType) *buildType = BUILD_NONE;
  if (date) *date = 0;
  if (binaryType) *binaryType = eBinNone;
  if (auxValue) *auxValue = 0;
  if (plainSize) *plainSize = 0;
}

void Found(const tApoReg& e, long double* date, eBuildType* buildType, eBinaryType* binaryType, int* auxValue,
           int* checkValue, int* plainSize) {
  if (date) *date = dateZero() ? e.date - 1 : e.date;
  if (buildType) *buildType = e.buildType;
  if (binaryType) *binaryType = e.binaryType;
  if (auxValue) *auxValue = e.auxValue;
  if (checkValue) *checkValue = e.checkValue;
  if (plainSize) *plainSize = e.plainSize;
}

// The name up to its extension (the last "." after the last "/").
tString BaseName(const char* name) {
  const char* dot = strrchr(name, '.');
  const char* slash = strrchr(name, '/');
  if (!dot || (slash && dot < slash)) return tString(name);
  return dot == name ? tString() : tString(name, 0, static_cast<unsigned long>(dot - name));
}

}  // namespace

bool tApoFile::GetApoInfo(int index, tString& name, long double* date, eBuildType* buildType,
                          eBinaryType* binaryType, int* auxValue, int* checkValue, int* plainSize, int*) {
  if (index < 0 || index >= entries.Count()) {
    NotFound(date, buildType, binaryType, auxValue, checkValue, plainSize, -1);
    return false;
  }
  const tApoReg& e = *entries[index];
  name = e.name;
  Found(e, date, buildType, binaryType, auxValue, checkValue, plainSize);
  return true;
}

bool tApoFile::GetApoInfo(const char* name, long double* date, eBuildType* buildType, eBinaryType* binaryType,
                          int* auxValue, int* checkValue, int* plainSize, int* sameBaseCount) {
  const tString stored = StoredName(name, true);
  if (sameBaseCount) {
    *sameBaseCount = 0;
    if (BaseName(stored.Str()).Len() == stored.Len()) {
      int at = 0;
      entries.Find(stored.Str(), at);
      for (; at < entries.Count(); ++at) {
        if (strcmp(BaseName(entries[at]->name).Str(), stored.Str()) != 0) break;
        ++*sameBaseCount;
      }
      if (*sameBaseCount >= 2) {
        NotFound(date, buildType, binaryType, auxValue, checkValue, plainSize, 0);
        return true;
      }
    }
  }
  tApoReg* e = entries.Find(stored.Str());
  if (!e) {
    NotFound(date, buildType, binaryType, auxValue, checkValue, plainSize, -1);
    return false;
  }
  Found(*e, date, buildType, binaryType, auxValue, checkValue, plainSize);
  return true;
}

uint64_t tApoFile::GetMemUsed() const {
  uint64_t total = 0;
  for (int i = 0; i < entries.Count(); ++i) {
    const tApoReg& e = *entries[i];
    total += static_cast<uint64_t>(e.plainData.Len()) + e.packedData.Len() + e.storedData.Len();
  }
  return total;
}

void tApoFile::setRPOGlobalStatus(eRpoStatusType s) {
  if (newFile || statusOverride || status == eRpoStatusNone ||
      (status == eRpoStatusProduction && s == eRpoStatusDevelopment))
    status = s;
}

bool tApoFile::GetApoSignature(tString& id, tString& error) {
  const int64_t size = handle == -1 ? 0 : FileSize64(handle);
  if (size < 1) {
    error = vekTr("RPO file is empty. Please update your RPO file.");
    return false;
  }
  char tag[11] = {};
  if (size < 34 || !ReadAt(handle, size - 34, tag, 10) || tag[0] == 0) {
    error = vekTr("RPO signature is empty. Please update your RPO file.");
    return false;
  }
  id = tag;
  return true;
}

bool tApoFile::IsApoSignatureDefault(tString& error) {
  tString id;
  return GetApoSignature(id, error) && strcmp(id.Str(), "QBNSRM0421") == 0;
}

bool tApoFile::IsApoSignatureCustom(tString& error) {
  tString id;
  return GetApoSignature(id, error) && strcmp(id.Str(), "QBNSRM0419") == 0;
}
