// The program map's life: its RPO file object, opening, the build cycle and
// the map streams written at the end of a build and read on load.
#include "compiler/repository/appmap.h"

#include <cstring>

#include "lib_base/memacct.h"
#include "lib_base/threadid.h"
#include "lib_base/tinifile.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/server/initglbs.h"
#include "vm/values/instrvar.h"
#include "vm/nodes/ivstream.h"
#include "vm/server/serverlog.h"

namespace Halvor::RPO {

namespace {
constexpr char kAppMap[] = "appmap";
// Bad programs named in the load warning before it cuts the list short.
constexpr int kWarnedPrograms = 61;

const char* kStreamInit = "pelminit.map";
const char* kStreamExit = "pelmexit.map";
const char* kStreamFunctions = "pelm.map";
const char* kStreamClasses = "pelmcls.map";
const char* kStreamParents = "pelmpcls.map";
const char* kStreamCalls = "pelmfc.map";
const char* kStreamResources = "pelmres.map";
const char* kStreamBad = "pelmbad.map";
const char* kStreamAnnotations = "pelmannot.map";
const char* kStreamSrcInfo = "pelmsrcinfo.map";

// Refuses a count that the remaining bytes of the stream cannot hold (each
// entry takes at least `entryBytes`), before anything is reserved for it.
// A negative count is left to the capacity assertion.
int CheckedCount(tInstrVarStream& s, int entryBytes) {
  const int n = s.ReadVEKInt(-1, true);
  if (n > 0 && static_cast<unsigned>(n) > s.Remaining() / static_cast<unsigned>(entryBytes))
    s.Refuse("Invalid map count");
  return n;
}

void Reserve(tPrgFunctXRef& map, int n) {
  if (n != 0) map.Capacity(n);
}
template <class Array>
void Reserve(Array& array, int n) {
  if (n != 0) array.SetCapacity(n);
}
}  // namespace

tAppMap::tAppMap(const char* envName_, const char* rpoFileName_, eRpoType kind_)
    : envName(envName_ ? envName_ : ""), rpoType(kind_), functionMap(glbFuncNameLen) {
  kind = kind_;
  rpoFileName = rpoFileName_ ? rpoFileName_ : "";
}

tAppMap::~tAppMap() {
  if (!closing && apoFile) {
    closing = true;
    clearConstApo(apoFile);
    delete apoFile;
    apoFile = nullptr;
  }
}

void tAppMap::clearConstApo(tApoFile* file) {
  if (file) file->ClearConstCache();
}

tApoFile* tAppMap::GetNewPelmApo(tString& path, unsigned char create) {
  tApoFile* file = new tApoFile(eRpoStatusNone, rpoType);
  file->SetapoSymtab(&mapSymTab);
  file->path = path;
  if (file->FileExists(path.Str(), 0, false) || !create) return file;
  vekprintf("\n *********** %s (%s) %s ***********\n", vekTr("RPO file").Str(), path.Str(),
            vekTr("not found. Creating...").Str());
  const int h = file->FileCreate(path.Str(), 0x80, 0, false);
  if (h != -1) {
    file->FileClose(h);
    return file;
  }
  tString why;
  why.sprintf("%s %s\n (%s) -", vekTr("Error opening repository file").Str(), path.Str(),
              file->FileErrorStr(file->FileError()));
  delete file;
  lastError = why;
  return nullptr;
}

tApoFile* tAppMap::PelmApo(const char*) {
  tCSLocker hold(fileLock);
  if (apoFile) return apoFile;
  apoFile = GetNewPelmApo(rpoFileName, 1);
  if (!apoFile) return nullptr;
  tIniFile ini(IniName(), envName.Str());
  apoFile->keepPacked = ini.ReadBool(envName.Str(), "CompressPrgCache", true) ? 1 : 0;
  if (ini.ReadBool("GENERAL", "ServerMemoryInfo", false))
    vekLog(vlInfo, "\n[INFO ][SERVER] %s [%s] %s APO %s ... %s\n", vekTr("Environment").Str(), envName.Str(),
           vekTr("Compress").Str(), vekTr("Program Cache").Str(), apoFile->keepPacked ? "YES" : "NO");
  return apoFile;
}

uint64_t tAppMap::GetMemUsed() {
  tCSLocker hold(fileLock);
  return apoFile ? apoFile->GetMemUsed() : 0;
}

bool tAppMap::OpenApo(int mode, long double date, tString& err, unsigned char, unsigned char skip) {
  if (skip) return true;
  tCSLocker hold(fileLock);
  tApoFile* file = PelmApo();
  if (!file) {
    err = lastError;
    return false;
  }
  if (file->handle != -1) {
    if (openMode == mode) return true;
    if (openMode == 1) err = vekTr("Cannot open file in exclusive mode. File is in use.");
    return false;
  }
  if (!file->FileExists(rpoFileName.Str(), 0, false)) {
    const int h = file->FileCreate(rpoFileName.Str(), 0x80, 0, false);
    if (h != -1) file->FileClose(h);
    file->newFile = 1;
    file->rpoDate = date;
  }
  if (!file->Open(rpoFileName.Str(), mode == 1) || file->handle == -1) {
    err = file->FileErrorStr(file->FileError());
    return false;
  }
  if (file->FileSize64(file->handle) == 0) {
    file->newFile = 1;
    file->rpoDate = date;
    vekLog(vlWarn, "\n[WARN ][SERVER] %s%u%s%s%s%s%s", vekTr("[Thread ").Str(), vekThreadId(),
           vekTr("] OPEN EMPTY RPO - Environment ").Str(), envName.Str(), vekTr(" - File ").Str(),
           rpoFileName.Str(), "\n");
  }
  openMode = mode;
  return true;
}

bool tAppMap::ReadIndex(tString& err, unsigned char skip) {
  if (skip) return true;
  {
    tCSLocker hold(mapLock);
    if (useCount > 1) return true;
  }
  tCSLocker hold(fileLock);
  tApoFile* file = PelmApo();
  if (!file) {
    err = lastError;
    return false;
  }
  // A new file keeps the date OpenApo gave it.
  const long double date = file->rpoDate;
  const bool fresh = file->newFile;
  if (!file->ReadIndex(err)) return false;
  if (fresh) file->rpoDate = date;
  return true;
}

void tAppMap::CheckSingleUse(const char* operation) {
  tCSLocker hold(mapLock);
  if (useCount >= 2) {
    tString text = vekTr((tString("SYMTAB in use for ") + operation).Str());
    DoAssert(kAppMap, __LINE__, text.Str());
  }
}

bool tAppMap::StartBuild(unsigned char fullBuild) {
  CheckSingleUse("StartBuild");
  tApoFile* file = PelmApo();
  return file && file->StartBuild(fullBuild);
}

bool tAppMap::EndBuild() {
  CheckSingleUse("EndBuild");
  tCSLocker holdMap(mapLock);
  tCSLocker holdFile(fileLock);
  const bool r = apoFile && apoFile->EndBuild();
  openMode = 0;
  if (apoFile) {
    apoFile->Close();
    delete apoFile;
  }
  apoFile = nullptr;
  return r;
}

bool tAppMap::StoreStream(const char* name, TMemoryStream& stream) {
  tCSLocker hold(fileLock);
  tApoFile* file = PelmApo();
  return file && file->WriteApo(name, 0, BUILD_FULL, eBinProgram, 0, static_cast<int>(stream.DataLength()), 0,
                                stream.Data() + stream.HeaderSize());
}

bool tAppMap::save(const tCompilation* what, tString& err) {
  CheckSingleUse("save");
  if (what) {
    for (const char* name : what->initProgs) initProgs.getConstTabRef(tString(name));
    for (const char* name : what->exitProgs) exitProgs.getConstTabRef(tString(name));
  }
  bool ok = true;
  auto store = [&](const char* name, TMemoryStream& s) {
    if (!StoreStream(name, s)) {
      err += vekTr("Map not stored").Str();
      err += ": ";
      err += name;
      err += "\n";
      ok = false;
    }
  };
  auto logCount = [&](const char* text, int n) {
    vekLog(vlInfo, "\n[INFO ][SERVER] %s%s: %d\n", vekTr(text).Str(), getNameRpoType(rpoType), n);
  };
  auto names = [&](const char* streamName, const tConstStrList& list) {
    tInstrVarStream s(nullptr, 256);
    s.WriteVEKInt(list.Count(), -1);
    for (int i = 0; i < list.Count(); ++i) s.WriteVEKString(list[i], -1);
    store(streamName, s);
  };
  names(kStreamInit, initProgs);
  names(kStreamExit, exitProgs);
  {
    tInstrVarStream s(nullptr, 16000);
    logCount("Updating map 1/5 ", functionMap.Count());
    s.WriteVEKInt(functionMap.Count(), -1);
    for (int i = 0; i < functionMap.Count(); ++i) {
      const tPrgFunctXRefEle* e = functionMap[i];
      s.WriteVEKString(e->name, -1);
      s.WriteVEKString(e->source, -1);
      s.WriteVEKInt(static_cast<int>(e->line), -1);
      s.WriteVEKInt(e->buildType, -1);
    }
    store(kStreamFunctions, s);
  }
  auto classes = [&](const char* streamName, tPrgClassXRef& map, const char* log) {
    tInstrVarStream s(nullptr, 16000);
    if (log) logCount(log, map.Count());
    s.WriteVEKInt(map.Count(), -1);
    for (int i = 0; i < map.Count(); ++i) {
      s.WriteVEKString(map[i]->name, -1);
      s.WriteVEKString(map[i]->source, -1);
      s.WriteVEKInt(map[i]->buildType, -1);
    }
    store(streamName, s);
  };
  classes(kStreamClasses, classMap, "Updating map 2/5 ");
  classes(kStreamParents, parentClassMap, nullptr);
  {
    tInstrVarStream s(nullptr, 16000);
    s.WriteVEKInt(callMap.Count(), -1);
    for (int i = 0; i < callMap.Count(); ++i) {
      s.WriteVEKString(callMap[i]->source, -1);
      const tConstStrList& calls = callMap[i]->calls;
      s.WriteVEKInt(calls.Count(), -1);
      for (int j = 0; j < calls.Count(); ++j) s.WriteVEKString(calls[j], -1);
    }
    store(kStreamCalls, s);
  }
  auto sources = [&](const char* streamName, tSrcIndex& list) {
    tInstrVarStream s(nullptr, 256);
    s.WriteVEKInt(list.Count(), -1);
    for (int i = 0; i < list.Count(); ++i) s.WriteVEKString(list[i]->source, -1);
    store(streamName, s);
  };
  sources(kStreamResources, resourceMap);
  sources(kStreamBad, badPrgList);
  {
    tInstrVarStream s(nullptr, 256);
    logCount("Updating map 3/5 ", annotationMap.Count());
    s.WriteVEKInt(annotationMap.Count(), -1);
    for (int i = 0; i < annotationMap.Count(); ++i) s.WriteVEKString(annotationMap[i]->source, -1);
    store(kStreamAnnotations, s);
  }
  {
    tInstrVarStream s(nullptr, 256);
    logCount("Updating map 5/5 ", srcInfoList.Count());
    s.WriteVEKInt(srcInfoList.Count(), -1);
    for (int i = 0; i < srcInfoList.Count(); ++i) WritesrcInfoEle(&s, i);
    store(kStreamSrcInfo, s);
  }
  return ok;
}

void tAppMap::WritesrcInfoEle(TMemoryStream* s, int index) {
  if (index < 0) DoAssert(kAppMap, __LINE__, vekTr("invalid patch or compilation").Str());
  const tSrcInfoXRefEle* e = srcInfoList[index];
  s->WriteVEKString(e->source, -1);
  s->WriteVEKInt(static_cast<int>(e->status), -1);
  s->WriteVEKString(e->text, -1);
  s->WriteVEKInt(static_cast<int>(e->value), -1);
}

void tAppMap::ReadsrcInfoEle(TMemoryStream* s) {
  s->ReadVEKSymTab(&mapSymTab, 0, true);
  s->ReadVEKInt(-1, true);
  s->ReadVEKString(-1, true);
  s->ReadVEKInt(-1, true);
}

bool tAppMap::load(::tManagerRpo* manager, unsigned char fromOwnFile, unsigned char withCalls, const char* serverName,
                   bool printWarnings) {
  tCSLocker hold(mapLock);
  if (withCalls && apoFile) apoFile->dropBuffers = 0;
  if (loaded) return true;
  if (apoFile && apoFile->newFile) return true;
  const long start = vekgetusedmem();

  ::tManagerRpo* from = fromOwnFile ? nullptr : manager;
  tInstrVarStream s(nullptr, 256);
  std::vector<char> bytes;
  auto fetch = [&](const char* name) -> bool {
    if (!ReadObject(from, name, bytes)) return false;
    s.loadBuff(bytes.data(), static_cast<int>(bytes.size()));
    s.Position(0);
    return true;
  };
  auto buildTypeOf = [&](const char* name) -> int {
    eBuildType build = BUILD_NONE;
    return ObjectInfo(from, name, nullptr, &build, nullptr) ? build : BUILD_NONE;
  };

  // Functions.
  functionMap.Destroy();
  functionMap.DropPool();
  if (!fetch(kStreamFunctions)) return false;
  {
    const int n = CheckedCount(s, 10);
    Reserve(functionMap, n);
    const char* lastSource = nullptr;
    for (int i = 0; i < n; ++i) {
      std::unique_ptr<tPrgFunctXRefEle> e(new tPrgFunctXRefEle);
      e->rpoType = rpoType;
      e->name = functionMap.PoolCopy(s.ReadVEKString().Str());
      const tString& source = s.ReadVEKString();
      // A run of entries of one source shares one copy of its name.
      e->source = lastSource && strcasecmp(lastSource, source.Str()) == 0 ? lastSource
                                                                           : functionMap.PoolCopy(source.Str());
      lastSource = e->source;
      e->line = static_cast<unsigned>(s.ReadVEKInt(-1, true));
      e->buildType = s.ReadVEKInt(-1, true);
      functionMap.AddBoth(e.release());
    }
  }
  auto classes = [&](tPrgClassXRef& map, int n) {
    Reserve(map, n);
    for (int i = 0; i < n; ++i) {
      std::unique_ptr<tPrgFunctXRefEle> e(new tPrgFunctXRefEle);
      e->rpoType = rpoType;
      e->name = s.ReadVEKSymTab(&mapSymTab, 0);
      e->source = s.ReadVEKSymTab(&mapSymTab, 0);
      e->buildType = s.ReadVEKInt(-1, true);
      map.AddBoth(e.release());
    }
  };
  classMap.Destroy();
  if (!fetch(kStreamClasses)) {
    functionMap.Destroy();
    functionMap.DropPool();
    return false;
  }
  classes(classMap, CheckedCount(s, 6));
  parentClassMap.Destroy();
  if (fetch(kStreamParents)) classes(parentClassMap, CheckedCount(s, 6));
  if (withCalls) {
    callMap.Destroy();
    if (fetch(kStreamCalls)) {
      const int n = CheckedCount(s, 5);
      Reserve(callMap, n);
      for (int i = 0; i < n; ++i) {
        auto held = std::make_unique<tPrgFunctCallEle>();
        held->source = s.ReadVEKSymTab(&mapSymTab, 0);
        tPrgFunctCallEle* e = callMap.Add(held.release());
        const int m = CheckedCount(s, 1);
        for (int j = 0; j < m; ++j) e->calls.getConstTabRef(s.ReadVEKString());
      }
    }
  }
  auto names = [&](tSrcIndex& list, bool withBuildType) {
    const int n = CheckedCount(s, 1);
    Reserve(list, n);
    for (int i = 0; i < n; ++i) {
      std::unique_ptr<tPrgFunctXRefEle> held(new tPrgFunctXRefEle);
      held->rpoType = rpoType;
      held->source = s.ReadVEKSymTab(&mapSymTab, 0);
      tPrgFunctXRefEle* e = list.Add(held.release());
      if (withBuildType) e->buildType = BUILD_NONE;
    }
    if (withBuildType) {
      // Asked after the stream is read: the information lookup reuses no stream.
      for (int i = 0; i < list.Count(); ++i) list[i]->buildType = buildTypeOf(list[i]->source);
    }
  };
  resourceMap.Destroy();
  if (fetch(kStreamResources)) names(resourceMap, true);
  annotationMap.Destroy();
  if (fetch(kStreamAnnotations)) {
    const int n = CheckedCount(s, 1);
    Reserve(annotationMap, n);
    for (int i = 0; i < n; ++i) {
      auto held = std::make_unique<tPrgFunctCallEle>();
      held->source = s.ReadVEKSymTab(&mapSymTab, 0);
      annotationMap.Add(held.release());
    }
  }
  srcInfoList.Destroy();
  srcInfoList.names = std::make_unique<tCharPages>();
  if (fetch(kStreamSrcInfo)) {
    const int n = CheckedCount(s, 10);
    for (int i = 0; i < n; ++i) ReadsrcInfoEle(&s);
  }
  badPrgList.Destroy();
  if (fetch(kStreamBad)) names(badPrgList, false);
  auto list = [&](const char* name, tConstStrList& into) {
    if (!fetch(name)) return;
    const int n = CheckedCount(s, 1);
    for (int i = 0; i < n; ++i) into.getConstTabRef(s.ReadVEKString());
  };
  list(kStreamInit, initProgs);
  list(kStreamExit, exitProgs);

  loaded = true;
  if (start != 0) mapMemUsed = vekgetusedmem() - start;
  if (badPrgList.Count()) {
    BuildWarning(serverName);
    if (printWarnings) LogTrace(lastWarning.Str(), nullptr, true);
  }
  return true;
}

void tAppMap::BuildWarning(const char* serverName) {
  lastWarning = vekTr("[WARNING] RPO incomplete compilation. Some programs will not work");
  lastWarning += ".\n";
  lastWarning += vekTr("Environment");
  lastWarning += " ... ";
  lastWarning += serverName ? serverName : "";
  lastWarning += "\n";
  lastWarning += vekTr("RPO");
  lastWarning += " ........... ";
  const char* file = ApoFileName();
  lastWarning += file ? file : "";
  lastWarning += "\n";
  lastWarning += vekTr("Source List");
  lastWarning += " ... ";
  for (int i = 0; i < badPrgList.Count(); ++i) {
    if (i == kWarnedPrograms) {
      lastWarning += " ";
      lastWarning += vekTr("and other programs");
      lastWarning += " ...";
      break;
    }
    lastWarning += badPrgList[i]->source;
    lastWarning += " ";
  }
  lastWarning += "\n";
}

bool tAppMap::ObjectInfo(::tManagerRpo* manager, const char* name, long double* date, eBuildType* build, int* size,
                         eRpoType* where) {
  long double d = 0;
  eBuildType b = BUILD_NONE;
  eBinaryType binary = eBinNone;
  int aux = 0, check = 0, n = 0;
  eRpoType kind = eRpoNone;
  const bool found = manager ? manager->GetApoInfo(name, &d, &b, &binary, &aux, &check, &n, &kind)
                             : GetApoInfo(name, &d, &b, &binary, &aux, &check, &n);
  if (!found) return false;
  if (date) *date = d;
  if (build) *build = b;
  if (size) *size = n;
  if (where) *where = kind;
  return true;
}

bool tAppMap::ReadObject(::tManagerRpo* manager, const char* name, std::vector<char>& bytes) {
  int size = 0;
  eRpoType where = eRpoNone;
  if (!ObjectInfo(manager, name, nullptr, nullptr, &size, &where) || size < 0) return false;
  bytes.assign(static_cast<size_t>(size) + 1, 0);
  const bool read = manager ? manager->ReadApo(name, size, bytes.data(), where) : ReadApo(name, size, bytes.data());
  bytes.resize(static_cast<size_t>(size));
  return read;
}

bool tAppMap::WriteApo(const char* name, long double date, eBuildType buildType, eBinaryType binaryType, int auxValue,
                       int size, int checkValue, void* bytes) {
  tCSLocker hold(fileLock);
  tApoFile* file = PelmApo();
  return file && file->WriteApo(name, date, buildType, binaryType, auxValue, size, checkValue, bytes);
}

bool tAppMap::ReadApo(const char* name, int size, void* buffer) {
  tCSLocker hold(fileLock);
  if (!apoFile) return false;
  const long leak = vekgetusedmemleak();
  const bool r = apoFile->ReadApo(name, size, buffer, nullptr);
  veksetusedmemleak(leak);
  return r;
}

bool tAppMap::DeleteApo(const char* name) {
  tCSLocker hold(fileLock);
  return apoFile && apoFile->DeleteApo(name);
}

int tAppMap::GetApoCount() {
  tCSLocker hold(fileLock);
  return apoFile ? apoFile->GetApoCount() : 0;
}

bool tAppMap::GetApoInfo(int index, tString& name, long double* date, eBuildType* buildType, eBinaryType* binaryType,
                         int* auxValue, int* checkValue, int* plainSize) {
  tCSLocker hold(fileLock);
  return apoFile &&
         apoFile->GetApoInfo(index, name, date, buildType, binaryType, auxValue, checkValue, plainSize, nullptr);
}

bool tAppMap::GetApoInfo(const char* name, long double* date, eBuildType* buildType, eBinaryType* binaryType,
                         int* auxValue, int* checkValue, int* plainSize) {
  tCSLocker hold(fileLock);
  return apoFile &&
         apoFile->GetApoInfo(name, date, buildType, binaryType, auxValue, checkValue, plainSize, nullptr);
}

bool tAppMap::GetAllApoInfo(tInstrVar* result) {
  tCSLocker hold(fileLock);
  if (!apoFile || !result) return false;
  MakeArray(*result);
  for (int i = 0; i < apoFile->entries.Count(); ++i) AppendText(*result, apoFile->entries[i]->name);
  return true;
}

long double tAppMap::ApoDtTm() {
  tCSLocker hold(mapLock);
  return apoFile ? apoFile->rpoDate : 0;
}

const char* tAppMap::ApoVersion() {
  tCSLocker hold(mapLock);
  return apoFile ? apoFile->versionBuffer : "";
}

const char* tAppMap::ApoFileName() {
  tCSLocker hold(mapLock);
  return apoFile ? apoFile->path.Str() : nullptr;
}


void tAppMap::GetStatusFigures(tAppMapFigures& figures) {
  {
    tCSLocker hold(mapLock);
    figures.users = useCount;
  }
  figures.memUsed = static_cast<double>(mapMemUsed);
  figures.apoFileName = rpoFileName;
  figures.symTabBytes = mapSymTab.storedBytes;
  // Loaded programs live in the environments, not in the map.
  figures.codeCacheBytes = 0;
}

}  // namespace Halvor::RPO
