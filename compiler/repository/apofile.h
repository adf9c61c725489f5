// tApoFile: one RPO file, the container of an environment's compiled
// programs, resources and program maps. Each stored object is a named byte
// block, compressed (zlib, objects over 128 bytes when that shrinks them) and
// enciphered on its own; an index lists every name; a signed trailer of
// fixed size ends the file and locates the index.
//
// File layout (little-endian; text = bytes + NUL; binary = int32 length +
// bytes; date = IEEE double; offset field = int32 below 2^31, else int32 -1
// followed by int64):
//
//   offset  size          field
//   0       4             low 32 bits of the index offset (written last)
//   4       header        PATCH_HEADERS record, only written by a full build
//   ...     stored sizes  the stored blocks, back to back
//   idx     stored index  the enciphered (compressed) index stream
//   ...                   stale bytes after a shrunken index
//   end-20480  20,480     the trailer
//
// Index stream: int32 count, then per entry in name order: name (text), date,
// offset (offset field), plainSize, packedSize, checkValue, tick, buildType,
// binaryType, auxValue, storedSize (int32 each), 255 reserved bytes.
//
// Trailer: binary signed header (L1 <= 8,138 bytes, a whole number of RSA
// blocks), binary key block A (8,192), binary key block B (4,096), random
// filler, the 10-byte kind tag at trailer offset 20,446 (file size - 34).
// Signed header, in the clear: signature id (text), version text (text),
// status, reserved A (0), reserved B (1) (int32 each), 'C' + empty text,
// 'N' + int32 0, 'C' + empty text, kind (int32), rpoDate (date), index offset
// (offset field), plainIndexSize, packedIndexSize, storedIndexSize, freeCount,
// indexTick (int32 each).
//
// Crash safety: a full build writes a new file beside the RPO ("<path>~build"),
// syncs it and renames it over the RPO. An incremental EndBuild first saves
// every byte range it will overwrite and the old size in a synced journal
// ("<path>~journal"); the next ReadIndex rolls an unfinished update back. The
// exclusive file lock is held from StartBuild (or the first EndBuild) on.
//
// The object takes no lock of its own: the caller serialises every
// operation, except that GetPrgInfo/ReadApo hold the caller's lock while a
// block is read and deciphered.
#pragma once

#include <cstdint>

#include "lib_base/diskman.h"
#include "lib_base/generichashmap.h"
#include "lib_base/list.h"
#include "lib_base/partowhash.h"
#include "lib_base/stringz.h"
#include "lib_base/tbinarybuffer.h"
#include "net/cryptoevp.h"
#include "net/randomkey.h"
#include "vm/env/rpomanager.h"

class tSymTab;
class TMemoryStream;

// The texts of the enumerations: "NONE", "FULL", ... "UNKNOW"; "NONE RPO",
// "Default RPO", ... "UNKNOW RPO".
const char* BuildTypeStr(eBuildType type);
const char* getNameRpoType(eRpoType type);

// The expected kind tag of a repository kind (null: none expected).
const char* RpoSignatureId(eRpoType type);

// The header record at offset 4 of an RPO file and inside a patch object.
struct PATCH_HEADERS {
  PATCH_HEADERS() = default;
  void Write(TMemoryStream& out) const;
  void Read(TMemoryStream& in);

  tString baseName;
  long double created = 0;
  tString origin;
  int kind = 0;
  int status = -1;
  tString signature;
  long double rpoDate = 0;
  tString reserved;
};

// One stored object.
struct tApoReg {
  static void* operator new(size_t size);
  static void operator delete(void* block);

  // The stored size: storedSize, else packedSize, else plainSize; and the
  // in-memory buffer picked by the same rule.
  int StoredSizeRule() const { return storedSize ? storedSize : packedSize ? packedSize : plainSize; }
  tBinaryBuffer& StoredBuffer() { return storedSize ? storedData : packedSize ? packedData : plainData; }

  tBinaryBuffer plainData;
  tBinaryBuffer packedData;
  eBuildType buildType = BUILD_NONE;
  eBinaryType binaryType = eBinNone;
  long double date = 0;
  int auxValue = 0;
  int checkValue = 0;
  int tick = 0;
  int plainSize = 0;
  int packedSize = 0;
  int64_t offset = 0;
  int storedSize = 0;
  tBinaryBuffer storedData;
  const char* name = nullptr;  // interned, upper case
  unsigned char dirty = 0;
  unsigned char reserved[255] = {};
};

// Entries sorted by name in unsigned byte order; owns them.
class tApoRegArr : public tAutoArray<tApoReg> {
 public:
  // Inserts at its place; when the name exists, returns that entry and
  // inserts nothing.
  tApoReg* Add(tApoReg* entry);
  // True with the index of the name, else false with the insertion point.
  bool Find(const char* name, int& index) const;
  tApoReg* Find(const char* name) const;
  // Takes the entry out (not freed).
  tApoReg* Take(int index);
};

// The key of a function constant in a file's cache: two words that the
// cacher chooses, compared and hashed as their 16 bytes. All zero marks an
// empty slot and a first word of all ones a deleted one, so neither can be
// stored.
struct FuncConstCacheKey {
  uint64_t function = 0;
  uint64_t constant = 0;
  static FuncConstCacheKey Empty() { return {}; }
  static FuncConstCacheKey Deleted() { return {~uint64_t{0}, 0}; }
};

// A value in a file's function-constant cache: the cache owns it and
// destroys it through this base.
class tFuncConstValue {
 public:
  virtual ~tFuncConstValue() = default;
};
using tFuncConstCache = tGenericHashMap<FuncConstCacheKey, tFuncConstValue*, PartowHash>;

class tApoFileBase : public tDiskManLocalAbs {
 public:
  tApoFileBase();
  ~tApoFileBase() override;

  virtual void UpdPrgInfo(tApoReg&) {}
  virtual bool GetApoSignature(tString& id, tString& error) = 0;
  virtual bool IsApoSignatureDefault(tString& error) = 0;
  virtual bool IsApoSignatureCustom(tString& error) = 0;

  tApoRegArr entries;
  tString path;
  int handle = -1;
  int64_t dataEnd = 0;
  int64_t indexOffset = 0;
  int freeCount = 0;
  int indexTick = 0;
  unsigned char fullBuild = 1;
  unsigned char newFile = 0;
  unsigned char statusOverride = 0;
  long double rpoDate = 0;
  char versionBuffer[13] = {};
};

class tApoFile : public tApoFileBase {
 public:
  static constexpr int kTrailerSize = 20480;
  static constexpr int kTagOffset = 20446;  // in the trailer; file size - 34
  static constexpr int kKeySize = 8192;
  static constexpr int kMaxSignedHeader = 8138;

  tApoFile(eRpoStatusType status, eRpoType rpoType);
  ~tApoFile() override;

  // Sets `path` and opens it (exclusive: with the exclusive lock) when it
  // exists; a missing file leaves `handle` -1 (a new repository). False when
  // the file exists but cannot be opened.
  bool Open(const char* filePath, bool exclusive);
  void Close();

  void SetapoSymtab(tSymTab* table) { apoSymTab = table; }
  // Reads trailer and index into `entries` (first rolling back an update a
  // crash left unfinished). On a refusal `error` holds the reason and nothing
  // of the object changed; damaged data raises the assertion.
  bool ReadIndex(tString& error);
  // Writes index and trailer at `dataEnd`; false when the signed header
  // would not fit the trailer or the file cannot be written.
  bool WriteIndex();
  // Takes the exclusive lock for the build (false when another holder has
  // the file or no ReadIndex succeeded) and, for a full build, loads
  // every stored block (false when one cannot be read whole).
  bool StartBuild(unsigned char full);
  bool WriteApo(const char* name, long double date, eBuildType buildType, eBinaryType binaryType, int auxValue,
                int size, int checkValue, void* bytes);
  bool DeleteApo(const char* name);
  void Pack();
  bool EndBuild();
  bool GetPrgInfo(const char* name, tApoReg** entry, tCriticalSection* lock);
  bool ReadApo(const char* name, int size, void* buffer, tCriticalSection* lock);
  int GetApoCount() const { return entries.Count(); }
  bool GetApoInfo(int index, tString& name, long double* date, eBuildType* buildType, eBinaryType* binaryType,
                  int* auxValue, int* checkValue, int* plainSize, int*);
  bool GetApoInfo(const char* name, long double* date, eBuildType* buildType, eBinaryType* binaryType, int* auxValue,
                  int* checkValue, int* plainSize, int* sameBaseCount);
  uint64_t GetMemUsed() const;
  eRpoStatusType getRPOGlobalStatus() const { return status; }
  void setRPOGlobalStatus(eRpoStatusType s);
  bool GetApoSignature(tString& id, tString& error) override;
  bool IsApoSignatureDefault(tString& error) override;
  bool IsApoSignatureCustom(tString& error) override;
  void Encrypt(tApoReg& entry);
  // False when the deciphered block is shorter than the entry's sizes say.
  bool Decrypt(tApoReg& entry);
  void UpdPrgInfo(tApoReg& entry) override;

  tRandomKey keys{kKeySize};
  tCryptoEVP cipher{&keys};
  unsigned char reencrypt = 0;
  tSymTab* apoSymTab = nullptr;
  unsigned char keepPacked = 1;
  tString versionText;
  int kind = 0;
  eRpoStatusType status;
  tString signatureId;  // empty: none expected
  int reservedA = 0;
  int reservedB = 1;
  unsigned char dropBuffers = 0;
  // Values computed once per function constant while the file is in use;
  // they go with the file object.
  tFuncConstCache constCache;
  // Destroys every cached value and shrinks the cache to its smallest size.
  void ClearConstCache();
  // Set by a ReadIndex that succeeded: until then, and after one that
  // failed, writes and builds are refused, so that a build never replaces a
  // repository whose index it does not hold.
  bool indexRead = false;

 private:
  struct tPlan;
  // Reads exactly n bytes at `at`; writes n bytes at `at`.
  bool ReadAt(int h, int64_t at, void* buffer, long n);
  bool WriteAt(int h, int64_t at, const void* data, long n);
  // Reads an entry's stored block into the buffer the stored-size rule picks.
  bool LoadBlock(tApoReg& entry);
  bool HoldExclusive();
  bool RollBackJournal(tString& error);
  // The index and trailer for the current entries at `dataEnd`, given the
  // file size they go into.
  bool PlanIndex(tPlan& plan, int64_t fileSize);
  bool FullRewrite();
  bool ApplyJournaled(tPlan& plan, int64_t oldSize);
  bool SyncHandle(int h);
  tString JournalPath() const;
  // Set once this object holds the exclusive lock for its builds.
  bool buildLocked = false;
  tString BuildPath();
  const char* Intern(const char* name, bool forRead);
  // The entry (out of the array) goes back in as the next "FREEREG<n>".
  void MakeFreeRegion(tApoReg* entry);
};

// The trailer key pair. The built-in pair is the default; a host may set
// its own (SetRpoKeyPair, or the files named by NOREL_RPO_PRIVATE_KEY_FILE and
// NOREL_RPO_PUBLIC_KEY_FILE with the pass phrase in NOREL_RPO_KEY_PASSPHRASE).
// Files signed with one pair are refused by another.
void getRsaCert(tString& privateKey, tString& publicKey, tString& passPhrase);
// Null texts restore the built-in pair.
void SetRpoKeyPair(const char* privateKey, const char* publicKey, const char* passPhrase);
