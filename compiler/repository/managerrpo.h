// tManagerRpo: the repositories one environment works with, named from its
// INI section: the default file (SOURCEPATH + a name composed from RPOPREFIX
// or RIVUD and RPOVERSION), the custom file (RPOCUSTOM) and the Yelk file
// (RPOYELK), plus an auxiliary map attached from outside. Each map is taken
// from the process-wide list, so environments on one file share one map; a
// set counts itself in the map's use count (a build needs it below 2) and
// holder count (at 0 the map leaves the list and is deleted).
#pragma once

#include <utility>
#include <vector>

#include "compiler/repository/appmap.h"

class tPublicEnv;

namespace Halvor::RPO {

// The reserved name of the Yelk-only environment: 0xFF 0x08 "YELK_ENV" 0xFF 0x08.
extern const char kYelkRpoEnv[13];

// Field selection of the merged listing.
enum eFieldFillMap : int { eFillFunctions = 1, eFillClasses = 2, eFillResources = 4, eFillSources = 8 };

// An element of the merge, the list it came from and its position there.
using tMergeEntry = std::pair<tPrgFunctXRefEle*, std::pair<unsigned long long, unsigned long long>>;

// The comparators of the merge.
template <class T>
struct CompareFunctorBase {
  virtual ~CompareFunctorBase() = default;
  virtual bool operator()(const T& a, const T& b) const = 0;
};
struct CompareGreaterThanRPOFunctionName : CompareFunctorBase<tPrgFunctXRefEle> {
  explicit CompareGreaterThanRPOFunctionName(int length_) : length(length_) {}
  bool operator()(const tPrgFunctXRefEle& a, const tPrgFunctXRefEle& b) const override;
  int length;
};
struct CompareEqualToRPOFunctionName : CompareFunctorBase<tPrgFunctXRefEle> {
  explicit CompareEqualToRPOFunctionName(int length_) : length(length_) {}
  bool operator()(const tPrgFunctXRefEle& a, const tPrgFunctXRefEle& b) const override;
  int length;
};
struct CompareGreaterThanRPOSourceName : CompareFunctorBase<tPrgFunctXRefEle> {
  explicit CompareGreaterThanRPOSourceName(int = 0) {}
  bool operator()(const tPrgFunctXRefEle& a, const tPrgFunctXRefEle& b) const override;
};
struct CompareEqualToRPOSourceName : CompareFunctorBase<tPrgFunctXRefEle> {
  explicit CompareEqualToRPOSourceName(int = 0) {}
  bool operator()(const tPrgFunctXRefEle& a, const tPrgFunctXRefEle& b) const override;
};
template <class X>
struct CompareHeapNodeRPO : CompareFunctorBase<tMergeEntry> {
  explicit CompareHeapNodeRPO(int length) : inUse(length) {}
  bool operator()(const tMergeEntry& p, const tMergeEntry& q) const override {
    return X(inUse)(*p.first, *q.first);
  }
  int defaultLength = N_FUNC_NAME_LEN_MAX_DEFAULT;
  int inUse;
};

class tManagerRpo : public ::tManagerRpo {
 public:
  // Reads the keys of the section `envName` of the server INI file and
  // takes the maps; throws (tAssertException*) on an empty name, a missing
  // section or RIVUD, or a map held exclusively elsewhere, leaving no holds.
  explicit tManagerRpo(const char* envName);
  ~tManagerRpo() override;
  tManagerRpo(const tManagerRpo&) = delete;
  tManagerRpo& operator=(const tManagerRpo&) = delete;

  static void MountDefaultRpoName(tString& envName, tString& out, const char* dir);
  void GetRpoNameByType(eRpoType kind, tString& out, tString& envName);
  void GetRpoName(tString& out, tString& envName, const char* dir);

  tAppMap* DefaultAppMap();
  tAppMap* CustomtAppMap();
  tAppMap* YelkAppMap();
  void AuxAppMap(tAppMap* map) { auxMap = map; }
  tAppMap* getMap();
  tAppMap* MapByType(eRpoType kind);
  ::tAppMap* getMapbyType(eRpoType kind) override { return MapByType(kind); }
  int getMapCount(eRpoType kind, const char* name);

  // 0, or -1 (default), -2 (Yelk), -3 (custom) with the reason in `err`.
  int loadrpos(tPublicEnv* env, tString& err, unsigned char load, unsigned char build, unsigned char buildArg,
               eRpoType skip) override;
  // Gives up this set's use of its maps (at the environment's end).
  void releaseMap() override;

  const char* FindFunctionSource(const char* name, int arg, eRpoType* kind) override;
  const char* FindClassSource(const char* name, eRpoType* kind) override;
  bool GetApoInfo(const char* name, long double* date, eBuildType* build, eBinaryType* binary, int* a, int* b, int* c,
                  eRpoType* kind) override;
  bool ReadApo(const char* name, int size, void* buffer, eRpoType kind) override;
  int GetSrcStatus(const char* name);
  void GetSrcNames(const char* mask, tStringList& out) override;
  void GetFuncNames(const char* mask, tStringList& out) override;

  eRpoType GetRpoTypeByStatus(eRpoStatusType status);
  eRpoStatusType getRPOGlobalStatus(eRpoType kind);
  eRpoType CurrentCompilingType() override { return compilingType; }
  void setCurCompilingRPOType(eRpoType kind) { compilingType = kind; }

  // The merged listing of the repositories' functions, classes, resources
  // and sources.
  void FillMap(TMemoryStream& stream, tString& filter, int fields, tString& err, unsigned char all);
  template <class Heap, class Equal>
  static unsigned long MergeKArrays(std::vector<ElementListInputRPO>& lists, std::vector<tMergeEntry>& out);

  bool initialized = false;
  tString sourcePath;
  tString defaultRpoPath;
  tString customRpoPath;
  tString yelkRpoPath;
  bool hasSourcePath = false;
  bool hasCustomKey = false;
  bool hasYelkKey = false;
  bool yelkOnly = false;
  tString envName;
  tAppMap* defaultMap = nullptr;
  tAppMap* customMap = nullptr;
  tAppMap* yelkMap = nullptr;
  tAppMap* auxMap = nullptr;
  eRpoType compilingType = eRpoNone;

 private:
  void Init(const char* envName);
  tAppMap* Take(tAppMap*& held, const tString& path, eRpoType kind);
  // Lowers one hold of each map; `releaseUse` also gives up the use count.
  void GiveBack(bool releaseUse);
};

// Registers the repository set as the factory through which environments
// get theirs, and the language class "RPO" that environments declare.
void RegisterManagerRpoFactory();

}  // namespace Halvor::RPO
