#include "vm/nodes/ivstream.h"

#include <cstring>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/diskman.h"
#include "lib_base/hosthooks.h"
#include "lib_base/pathname.h"
#include "lib_base/symtab.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/env/env.h"
#include "vm/values/instrvar.h"

tManagerRpoFactory glbManagerRpoFactory = nullptr;

std::atomic<int> tInstrVarStream::iSMaxStreamStack{2048};
std::atomic<int> tInstrVarStream::iLMaxStreamStack{2048};

namespace {
constexpr char kStreamFile[] = "ivstream";
constexpr int kExtendedCode = 106;
constexpr unsigned char kLineFlag = 0x80;
// Bytes kept free after an object read from the repository: room that a
// reader never reads (reads stop at the object's end).
constexpr unsigned kSpareBytes = 1024;
}  // namespace

tInstrVarStream::tInstrVarStream(tPublicEnv* env_, unsigned growthStep) : env(env_) {
  if (growthStep > 0) growStep = growthStep;
}

tInstrVarStream::~tInstrVarStream() = default;

// ---- Primitives ----------------------------------------------------------------

unsigned tInstrVarStream::WriteVEKBoolean(unsigned char value, int) {
  return WriteVEKByte(value ? 'T' : 'F', -1);
}

unsigned char tInstrVarStream::ReadVEKBoolean(int, bool) {
  return TMemoryStream::ReadVEKBoolean(-1, true) == 'T' ? 1 : 0;
}

unsigned tInstrVarStream::WriteVEKString(tString text) { return TMemoryStream::WriteVEKString(text, -1); }

void tInstrVarStream::RequireTextEnd() {
  // A text must end inside the data: without its zero byte the text (and
  // everything after it) is cut off.
  if (Remaining() > 0 && !memchr(Data() + headerSize + position, 0, Remaining()))
    Refuse("Invalid String Len TMemoryStream::ReadVEKString");
}

tString& tInstrVarStream::ReadVEKString() {
  RequireTextEnd();
  return TMemoryStream::ReadVEKString(-1, true);
}

tString& tInstrVarStream::ReadVEKStringConst() {
  RequireTextEnd();
  return TMemoryStream::ReadVEKStringConst(-1, true);
}

const char* tInstrVarStream::ReadVEKSymTab(tSymTab* table, unsigned char flag) {
  if (table) {
    RequireTextEnd();
    return TMemoryStream::ReadVEKSymTab(table, flag, true);
  }
  const tString& name = ReadVEKString();
  tSymTab& symbols = env ? env->symTab : GlobalSymTab();
  return symbols.getSymTabRef(name.Str(), flag);
}

void tInstrVarStream::Refuse(const char* message) { DoAssert(kStreamFile, __LINE__, vekTr(message).Str(), 0); }

void tInstrVarStream::Incompatible(int code) {
  tString text = vekTr("Incompatible RPO file (_APOERROR_%i_). Please check binary version.");
  tString message;
  message.sprintf(text.Str(), code);
  DoAssert(kStreamFile, __LINE__, message.Str(), 0);
}

void RefuseNode(tStreamable* node) {
  const int code = node ? node->eType() : -1;
  delete node;
  tInstrVarStream::Incompatible(code);
}

// ---- Node header -----------------------------------------------------------------

void tInstrVarStream::WriteSrcLine(tStreamable* node) {
  const int code = node->eType();
  const bool lineChanged = static_cast<unsigned>(node->line) != currentLine;
  const unsigned char lineBit = lineChanged ? kLineFlag : 0;
  // 106 is the escape itself: it and every code above it take the long form.
  if (code >= 0 && code < kExtendedCode) {
    WriteVEKByte(static_cast<unsigned char>(code | lineBit), -1);
  } else {
    WriteVEKByte(static_cast<unsigned char>(kExtendedCode | lineBit), -1);
    WriteVEKInt(code, -1);
  }
  if (lineChanged) {
    currentLine = static_cast<unsigned short>(node->line);
    WriteVEKUint16(currentLine, -1);
  }
}

// ---- Scopes ------------------------------------------------------------------------

namespace {

void OpenScope(int& depth, std::atomic<int>& threshold, const char* what) {
  const int d = depth++;
  int limit = threshold.load(std::memory_order_relaxed);
  while (d >= limit) {
    if (threshold.compare_exchange_weak(limit, d + 1, std::memory_order_relaxed)) {
      vekLog(vlWarn, "\n[WARN ][SERVER] %s%u%s%i\n", vekTr("[Thread ").Str(), vekThreadId(), vekTr(what).Str(), d + 1);
      break;
    }
  }
}

}  // namespace

tStreamAutoSave::tStreamAutoSave(const void*, tInstrVarStream* stream_) : stream(stream_) {
  OpenScope(stream->saveDepth, tInstrVarStream::iSMaxStreamStack, "] tInstrVarStream save stack depth limit reached ");
}

tStreamAutoSave::~tStreamAutoSave() { --stream->saveDepth; }

tStreamAutoLoad::tStreamAutoLoad(const void*, tInstrVarStream* stream_) : stream(stream_) {
  OpenScope(stream->loadDepth, tInstrVarStream::iLMaxStreamStack, "] tInstrVarStream load stack depth limit reached ");
}

tStreamAutoLoad::~tStreamAutoLoad() { --stream->loadDepth; }

// ---- Filling -------------------------------------------------------------------------

void tInstrVarStream::Filled() {
  position = 0;
  currentLine = 0;
}

bool tInstrVarStream::load(const char* path, unsigned char lengthPrefixed) {
  filePath = tString(path ? path : "");
  adjFileName(filePath, 1);
  vekprintf("%s%s\n", vekTr("File path: ").Str(), filePath.Str());

  tDiskManLocal disk("", "");
  const int handle = disk.FileOpen(filePath.Str(), 0, 0, nullptr, false, true);
  if (handle < 0) return false;
  const int size = disk.FileSize(handle);
  bool ok = size >= 0;
  unsigned length = ok ? static_cast<unsigned>(size) : 0;
  if (ok && lengthPrefixed) {
    unsigned char prefix[4] = {};
    ok = size >= 4 && disk.FileRead(handle, prefix, 4) == 4;
    length = static_cast<unsigned>(prefix[0]) | static_cast<unsigned>(prefix[1]) << 8 |
             static_cast<unsigned>(prefix[2]) << 16 | static_cast<unsigned>(prefix[3]) << 24;
    // The object must be in the file: a length beyond its end fails the load.
    if (ok && length > static_cast<unsigned>(size) - 4) ok = false;
  }
  std::vector<unsigned char> bytes(ok ? length : 0);
  if (ok && length > 0) ok = disk.FileRead(handle, bytes.data(), length) == static_cast<int>(length);
  disk.FileClose(handle);
  if (!ok) return false;
  Clear();
  if (length > 0) Write(bytes.data(), length, -1);
  Filled();
  return true;
}

bool tInstrVarStream::loadBuff(const char* bytes, int length) {
  // The object replaces what the stream held: nothing of an earlier object
  // stays readable behind it.
  Clear();
  if (bytes && length > 0) Write(bytes, static_cast<unsigned>(length), -1);
  Filled();
  return true;
}

tManagerRpo* tInstrVarStream::Manager() {
  if (!env) return nullptr;
  if (!env->rpoManager && !env->IsDeleting() && glbManagerRpoFactory)
    env->rpoManager = glbManagerRpoFactory(env->EnvServer());
  return env->IsDeleting() ? nullptr : env->rpoManager;
}

unsigned char* tInstrVarStream::Reserve(int size) {
  // The object's bytes become the whole data; the spare room after them is
  // capacity only, so no read can reach it.
  Unlink(headerSize + static_cast<unsigned>(size) + kSpareBytes, false);
  BufferSize(headerSize + static_cast<unsigned>(size), false);
  return Data() + headerSize;
}

bool tInstrVarStream::loadBtv(const char* name, long double& date, int& number, unsigned char informationOnly,
                              eBuildType* build, eRpoType* kind) {
  eRpoType local = env && env->auxiliary ? eRpoAux : eRpoNone;
  eRpoType* searchKind = kind ? kind : &local;
  eBuildType found = BUILD_NONE;
  tManagerRpo* manager = Manager();
  eBinaryType binary = eBinNone;
  int first = 0, size = 0;
  if (!manager || !manager->GetApoInfo(name, &date, &found, &binary, &first, &number, &size, searchKind)) {
    if (build) *build = manager ? found : BUILD_NONE;
    return false;
  }
  if (!informationOnly) {
    if (size < 0 || !manager->ReadApo(name, size, Reserve(size), *searchKind)) {
      if (build) *build = found;
      return false;
    }
    Filled();
  }
  manager->lastLoadedKind = *searchKind;
  if (build) *build = found;
  return true;
}

bool tInstrVarStream::loadBtv(const char* name, tAppMap* map, unsigned char informationOnly, eBuildType* build) {
  if (!map) {
    long double date = 0;
    int number = 0;
    eRpoType kind = eRpoNone;
    return loadBtv(name, date, number, informationOnly, build, &kind);
  }
  long double date = 0;
  eBuildType found = BUILD_NONE;
  eBinaryType binary = eBinNone;
  int first = 0, second = 0, size = 0;
  if (!map->GetApoInfo(name, &date, &found, &binary, &first, &second, &size)) {
    if (build) *build = found;
    return false;
  }
  if (!informationOnly) {
    if (size < 0 || !map->ReadApo(name, size, Reserve(size))) {
      if (build) *build = found;
      return false;
    }
    Filled();
  }
  if (tManagerRpo* manager = Manager()) manager->lastLoadedKind = map->kind;
  if (build) *build = found;
  return true;
}

void tInstrVarStream::loadBtv(const char* name, tAppMap* map, int* build) {
  long double date = 0;
  eBuildType found = BUILD_NONE;
  eBinaryType binary = eBinNone;
  int first = 0, second = 0, size = 0;
  if (map) {
    if (!map->GetApoInfo(name, &date, &found, &binary, &first, &second, &size)) found = BUILD_NONE;
  } else {
    eRpoType kind = eRpoNone;
    tManagerRpo* manager = Manager();
    if (!manager || !manager->GetApoInfo(name, &date, &found, &binary, &first, &second, &size, &kind)) found = BUILD_NONE;
  }
  if (build) *build = found;
}

bool tInstrVarStream::deleteBtv(const char* name) {
  if (tManagerRpo* manager = Manager())
    if (tAppMap* map = manager->getMapbyType(manager->CurrentCompilingType())) map->DeleteApo(name);
  return true;
}
