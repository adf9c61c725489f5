// The program map of one RPO file: which source defines each function and
// class, which class derives from which, which resources are stored, which
// functions each source calls, which sources carry annotations, which
// programs failed to compile and which run at start and end. The map is kept
// inside the RPO as ten stored objects, the map streams (each an int32 count
// then the entries; int32 little-endian, text = bytes + NUL):
//
//   "pelminit.map"    text program
//   "pelmexit.map"    text program
//   "pelm.map"        text name, text source, int32 line, int32 buildType
//   "pelmcls.map"     text name, text source, int32 buildType
//   "pelmpcls.map"    text "parent:child", text source, int32 buildType
//   "pelmfc.map"      text source, int32 m, m texts (called names, byte order)
//   "pelmres.map"     text resource
//   "pelmbad.map"     text program
//   "pelmannot.map"   text source
//   "pelmsrcinfo.map" text source, int32 status, text, int32 value
//
// Two name orders: byte order (unsigned bytes, case-sensitive) for sources,
// resources, calls and annotations; folded order (each byte ANDed with
// 0xDF, a folded 0 - NUL or space - ends the name, at most keyLen positions)
// for function and class names.
//
// Locks, in the order they are taken: the process-wide map list's, then
// mapLock, then fileLock. Changes are confined to a map that at most one
// environment uses (useCount below 2).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "compiler/repository/apofile.h"
#include "lib_base/locks.h"
#include "lib_base/stringlist.h"
#include "lib_base/symtab.h"
#include "vm/env/rpomanager.h"
#include "vm/server/srvreports.h"
#include "vm/nodes/yaccintf.h"

class tInstrVar;
class tPublicEnv;
class tInstrVarStream;

namespace Halvor::RPO {

inline constexpr int N_FUNC_NAME_LEN_MAX_DEFAULT = 255;

// Byte order of two names (null as empty): <0, 0, >0.
int CompareBytes(const char* a, const char* b);
// Folded order over at most n positions (n 0: equal).
int CompareFolded(const char* a, const char* b, int n);

// One entry of the function, class, parent-class, resource and bad-program
// maps. Its strings belong to a pool or symbol table.
struct tPrgFunctXRefEle {
  // Zero-filled from the tracked allocation; failure is the assertion
  // "Memory Allocation Failure ( n bytes )" of source "appmap".
  static void* operator new(size_t size);
  static void operator delete(void* block);

  const char* source;
  const char* name;
  unsigned line;
  int buildType;
  int rpoType;
};

// One entry of the call map and of the annotation map.
struct tPrgFunctCallEle {
  const char* source = nullptr;
  tConstStrList calls;
};

// One entry of the source-information list.
struct tSrcInfoXRefEle {
  const char* source = nullptr;
  unsigned status = 0;
  const char* text = nullptr;
  unsigned value = 0;
};

// Owning, kept in byte order of source; equal sources repeat.
class tSrcIndex : public tAutoArray<tPrgFunctXRefEle> {
 public:
  // Inserts before the equal element the search meets; null gives null.
  tPrgFunctXRefEle* Add(tPrgFunctXRefEle* ele);
  // Some element of `source` (binary search), else false with the place.
  bool FindSource(const char* source, int& pos) const;
};

class tResNameXRef : public tSrcIndex {
 public:
  // Removes and frees every element of `name`.
  void RemoveRes(const char* name);
};

// Not owning, kept in folded order of name, one element per key.
class tFuncIndex : public tArray<tPrgFunctXRefEle> {
 public:
  explicit tFuncIndex(int keyLen_) : keyLen(keyLen_) {}
  // The element now filed under the key: `ele`, or the one already there.
  tPrgFunctXRefEle* Add(tPrgFunctXRefEle* ele);
  // len -1 compares keyLen positions, else at most len (a prefix search).
  bool Find(const char* name, int& pos, int len) const;
  // Takes out `ele` when it is the element filed under its key.
  void RemoveFunc(tPrgFunctXRefEle* ele);

  int keyLen;
};

// The function map (and, with key length 255, the class maps): owns its
// elements in source order and files them by name.
class tPrgFunctXRef : public tSrcIndex {
 public:
  explicit tPrgFunctXRef(int keyLen) : nameIndex(keyLen) {}
  void Destroy() override;
  virtual void Capacity(int n);
  // Removes and frees every element of `source`; an element left in
  // another source under the same key takes the freed slot.
  void RemoveSrc(const char* source);
  // Adds to both orders.
  void AddBoth(tPrgFunctXRefEle* ele);
  // Empties the pool of strings read from a stream.
  void DropPool() { names = std::make_unique<tCharPages>(); }
  const char* PoolCopy(const char* text);

  std::unique_ptr<tCharPages> names = std::make_unique<tCharPages>();
  tFuncIndex nameIndex;
};

class tPrgClassXRef : public tPrgFunctXRef {
 public:
  tPrgClassXRef() : tPrgFunctXRef(N_FUNC_NAME_LEN_MAX_DEFAULT) {}
};

// Call map and annotation map: owning, byte order of source.
class tPrgFunctCall : public tAutoArray<tPrgFunctCallEle> {
 public:
  tPrgFunctCallEle* Add(tPrgFunctCallEle* ele);
  bool FindSource(const char* source, int& pos) const;
  void RemoveSrc(const char* source);
};

class tSrcInfoList : public tAutoArray<tSrcInfoXRefEle> {
 public:
  std::unique_ptr<tCharPages> names = std::make_unique<tCharPages>();
};

// One sorted element list of one map, with its significant name length.
struct ElementListInputRPO {
  tArray<tPrgFunctXRefEle>* list = nullptr;
  int keyLen = N_FUNC_NAME_LEN_MAX_DEFAULT;
  // Set when the list was built for the caller (filtered listing).
  std::shared_ptr<tArray<tPrgFunctXRefEle>> owned;
};

// What a build compiled, as replacePrgs reads it: the seam to the
// environment that compiled the sources.
struct tCompiledFunction {
  const char* name;
  unsigned line;
  const char* source;      // its program's source name
  bool longNames;          // its program's names count to 255 characters
  bool userProgram;        // its program's user flag
  bool annotated;          // carries at least one annotation
};
struct tCompiledClass {
  const char* name;    // upper case
  const char* parent;  // upper case, may be empty
  const char* source;
  bool userProgram;
  bool annotatedMethod;  // some method carries an annotation
};
struct tCompiledProgram {
  const char* source;
  // The callee names of its call nodes in table order (null: not a
  // constant) and, per name, whether the program's own function list files
  // it as a method or a static or method-like user function.
  std::vector<const char*> calls;
  std::vector<bool> callsOwnHidden;
};
struct tCompilation {
  std::vector<tCompiledFunction> functions;  // user functions only
  std::vector<tCompiledClass> classes;       // non-native classes only
  std::vector<tCompiledProgram> programs;
  std::vector<const char*> initProgs;
  std::vector<const char*> exitProgs;
  eBuildType buildType = BUILD_FULL;
  const char* serverName = "";
};

class tAppMap : public ::tAppMap, public tAppMapStatus {
 public:
  tAppMap(const char* envName, const char* rpoFileName, eRpoType kind);
  ~tAppMap() override;
  tAppMap(const tAppMap&) = delete;
  tAppMap& operator=(const tAppMap&) = delete;

  // ---- The RPO file object ----
  tApoFile* PelmApo(const char* ignored = nullptr);
  tApoFile* GetNewPelmApo(tString& path, unsigned char create);
  static void clearConstApo(tApoFile* file);
  uint64_t GetMemUsed();

  // ---- Open and build ----
  bool OpenApo(int mode, long double date, tString& err, unsigned char ignored, unsigned char skip);
  bool ReadIndex(tString& err, unsigned char skip);
  bool StartBuild(unsigned char fullBuild);
  bool EndBuild();
  // False (with the name of each stream not stored) when a stream could not
  // be written; the build must then not end.
  virtual bool save(const tCompilation* what, tString& err);
  // Streams come from this map when fromOwnFile, else through `manager`.
  virtual bool load(::tManagerRpo* manager, unsigned char fromOwnFile, unsigned char withCalls,
                    const char* serverName = "", bool printWarnings = false);

  // ---- Object operations ----
  bool WriteApo(const char* name, long double date, eBuildType buildType, eBinaryType binaryType, int auxValue,
                int size, int checkValue, void* bytes);
  bool ReadApo(const char* name, int size, void* buffer) override;
  bool DeleteApo(const char* name) override;
  int GetApoCount();
  bool GetApoInfo(int index, tString& name, long double* date, eBuildType* buildType, eBinaryType* binaryType,
                  int* auxValue, int* checkValue, int* plainSize);
  bool GetApoInfo(const char* name, long double* date, eBuildType* buildType, eBinaryType* binaryType, int* auxValue,
                  int* checkValue, int* plainSize) override;
  // The listings make `result` an array of the language and append texts.
  bool GetAllApoInfo(tInstrVar* result);
  long double ApoDtTm();
  const char* ApoVersion();
  const char* ApoFileName();
  void WritesrcInfoEle(TMemoryStream* s, int index);
  void ReadsrcInfoEle(TMemoryStream* s);

  // ---- Queries ----
  const char* FunctSrc(const char* name, int n);
  const char* ClassSrc(const char* name);
  bool FindSrc(const char* source);
  const char* GetFuncName(int i);
  tPrgFunctCall& getPrgFunctCall() { return callMap; }
  void GetChildClassList(const char* parent, tStringArray& out);
  void GetFuncArray(const char* mask, TMemoryStream& stream, int& count);
  void GetFuncArray(const char* mask, tInstrVar& result);
  // The long listing: per hit the upper-case name in `result` and, in the
  // parallel arrays, the build type text, the source in upper case, the
  // day, the line and the time of day of the source's stored object.
  void GetFuncArray(const char* mask, tInstrVar& result, tInstrVar& buildTypes, tInstrVar& sources, tInstrVar& dates,
                    tInstrVar& lines, tInstrVar& times);
  void GetResArray(const char* mask, tInstrVar& result);
  void GetSrcArray(const char* mask, tInstrVar& result);
  void GetClsArray(const char* mask, tInstrVar& result);
  void buildXRef(TMemoryStream& stream);
  void FillMap(TMemoryStream& stream);
  int GetMapCount(const char* name);
  bool GetApoSignature(tString& signature, tString& error);
  bool IsApoSignatureDefault(tString& error);
  bool IsApoSignatureCustom(tString& error);
  void FillMapObjects(std::vector<ElementListInputRPO>& functions, std::vector<ElementListInputRPO>& classes,
                      std::vector<ElementListInputRPO>& resources);
  void FillMapObjects(std::vector<ElementListInputRPO>& functions, std::vector<ElementListInputRPO>& classes,
                      std::vector<ElementListInputRPO>& resources, std::vector<ElementListInputRPO>& sources,
                      unsigned status, int fields);

  // ---- Replacement ----
  virtual bool replacePrgs(const tCompilation& what, tString& errors);
  bool removePrg(const char* source, tString& errors);
  // Stores a compiled program and replaces its map entries; a refused
  // replacement puts the previously stored object back (or deletes the new
  // one when there was none) and lists the program as bad, a successful one
  // takes it off that list.
  bool StoreProgram(const char* name, long double date, int size, void* bytes, const tCompilation& what,
                    tString& errors);
  bool addAnnotationMap(const char* source);
  bool replaceRes(const char* name, eBuildType buildType);
  bool removeRes(const char* name);
  bool isBadPrg(const char* name);
  bool addBadPrg(const char* name, eBuildType buildType);
  bool removeBadPrg(const char* name);
  // Defragments the file; with validate, `check` reads back each stored
  // program (false: it has problems) and `report` lists the damaged ones.
  using tProgramCheck = bool (*)(const unsigned char* bytes, int size, void* context);
  void Pack(::tManagerRpo* manager, unsigned char removePatchInfo, unsigned char validate, tString& report,
            tProgramCheck check = nullptr, void* context = nullptr);

  // ---- Patches and RPX files (apopatch.cpp, aporpx.cpp) ----
  // Stores the patch stream (apopatch.h) as "patchinfo" in `patchFile` (created, opened, in a full build) and
  // gives it this repository's date and the patch `kind`. The objects come from `programs` (upper-cased and
  // trimmed; unknown names are left out) or, when it is empty, from a comparison with the master repository in
  // `masterDir` plus this repository's update list, which the comparison then rewrites. False with the reason in
  // `error`; the caller then deletes the patch file object without ending its build.
  bool GenPatchFile(const char* origin, tPublicEnv* env, const char* masterDir, tString& patchName,
                    tStringList programs, tApoFile* patchFile, tString& error, int kind, eRpoStatusType status);
  // Copies the environment's repository file to ROOTPATH + folder + its name + ".rpx" and marks the copy.
  bool GenRPX(tPublicEnv* env, const char* folder);
  // Installs the marked RPX file ROOTPATH + name as the environment's repository file; the old file moves to
  // a backup name. The installed file must open as a repository of the kind it replaces. False with the
  // reason appended to `error`, the files as they were.
  bool ApplyRPX(tPublicEnv* env, const char* name, tString& error);
  // Deletes the file object and empties every map: the next open reads the file afresh.
  void DropFileAndCatalogue();

  // ---- The environment's forms ----
  // What `env` compiled: the user functions of its outermost frame, its
  // compiled classes and its programs with their calls (texts point into
  // `env`'s objects).
  static tCompilation CompilationOf(tPublicEnv* env);
  bool replacePrgs(tPublicEnv* env, tString& errors);
  bool save(tPublicEnv* env, tString& err);
  // Streams come through `env`'s repository set unless fromOwnFile.
  bool load(tPublicEnv* env, unsigned char fromOwnFile, unsigned char withCalls);
  // Without an environment: no program lists to add, streams from this map
  // (or the set given to the other form).
  bool save(std::nullptr_t, tString& err) { return save(static_cast<const tCompilation*>(nullptr), err); }
  bool load(std::nullptr_t, unsigned char fromOwnFile, unsigned char withCalls) {
    return load(static_cast<::tManagerRpo*>(nullptr), fromOwnFile, withCalls);
  }
  // With validate, each stored program must read back through `env` as a
  // program node.
  void Pack(tPublicEnv* env, unsigned char removePatchInfo, unsigned char validate, tString& report);

  // Annotation searches: the annotation name compares without regard to
  // case; an active filter (upper-cased, "*" removed) must be contained in
  // the name. The first two load through a scoped list and let go of what
  // they loaded (every 256 programs and at the end).
  void FunctionAnnotation(const char* annotation, tAutoArray<tString>* sources, tAutoArray<tString>* names,
                          tPublicEnv* env, const char* filter);
  // Appends per class its name (upper case, at most 255 characters) and its
  // source.
  void ClassAnnotation(const char* annotation, tAutoArray<tString>* out, tPublicEnv* env, const char* filter);
  // Walks only the sources known to carry annotations.
  void QuickFunctionAnnotation(const char* annotation, tAutoArray<tString>* sources, tAutoArray<tString>* names,
                               tPublicEnv* env, const char* filter);
  // The stored program `name` printed back as source text into `text`.
  bool GetSrcCode(tPublicEnv* env, tString& name, tString& text);

  // The entries of a source, kept aside while it is replaced, and put back
  // when the replacement is refused.
  struct tSourceSnapshot;
  std::unique_ptr<tSourceSnapshot> Snapshot(const char* source);
  void Restore(tSourceSnapshot& snapshot);

  // What the server status report shows of the map.
  void GetStatusFigures(tAppMapFigures& figures) override;

  tCriticalSection mapLock;
  tCriticalSection fileLock;
  tSymTab mapSymTab;
  bool closing = false;
  bool loaded = false;
  tPrgClassXRef classMap;
  tPrgClassXRef parentClassMap;
  tResNameXRef resourceMap;
  tPrgFunctCall callMap;
  tConstStrList initProgs;
  tConstStrList exitProgs;
  tString envName;
  tString lastError;
  int useCount = 0;
  tSrcInfoList srcInfoList;
  int openMode = 0;
  tApoFile* apoFile = nullptr;
  tString lastWarning;
  int64_t mapMemUsed = 0;
  int holderCount = 0;
  eRpoType rpoType;
  tPrgFunctXRef functionMap;
  tResNameXRef badPrgList;
  tPrgFunctCall annotationMap;

 private:
  // Raises "SYMTAB in use for <operation>" when two or more environments use the map.
  void CheckSingleUse(const char* operation);
  // Drops every entry of the source from all maps but the bad-program list.
  void removePrgEntries(const char* source);
  tPrgFunctXRefEle* NewEntry(const char* source, const char* name, unsigned line, int buildType);
  bool StoreStream(const char* name, TMemoryStream& stream);
  // A stored object's information and bytes, from this map or, when
  // `manager` is given, from whichever repository of the set holds it.
  bool ObjectInfo(::tManagerRpo* manager, const char* name, long double* date, eBuildType* build, int* size,
                  eRpoType* where = nullptr);
  bool ReadObject(::tManagerRpo* manager, const char* name, std::vector<char>& bytes);
  void BuildWarning(const char* serverName);
};

// Makes `value` an array of the language unless it is one; with a text,
// appends it as a new element.
void MakeArray(tInstrVar& value);
void AppendText(tInstrVar& value, const char* text);

// Whether a function defined in `newSource` duplicates the one found in
// `oldSource` (null: none found), under the rules of its sources.
bool IsDuplicateFunction(const char* name, const char* newSource, const char* oldSource, bool longNames);

}  // namespace Halvor::RPO
