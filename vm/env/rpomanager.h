// What the compiled-object stream asks of the object repository: the
// repository set of an environment and its program maps. The repository
// lives above the machine and derives its real classes from these; the
// stream and the environments see only this surface.
#pragma once

#include "lib_base/list.h"
#include "lib_base/locks.h"
#include "lib_base/stringz.h"

class tAppMapArray;
class tStringList;
class tPublicEnv;

// Repository kinds. 0 searches every repository in the manager's order.
enum eRpoType : int { eRpoNone = 0, eRpoDefault = 1, eRpoYelk = 2, eRpoCustom = 3, eRpoAux = 4 };
// A repository file's status.
enum eRpoStatusType : int {
  eRpoStatusUnset = -1,  // readers that only inspect a file
  eRpoStatusNone = 0,
  eRpoStatusProduction = 1,
  eRpoStatusDevelopment = 2
};
// A stored object's build type; -1 when there is none.
enum eBuildType : int {
  BUILD_NONE = -1,
  BUILD_FULL = 0,
  BUILD_USER = 1,
  BUILD_PARTNER = 2,
  BUILD_PATCH = 3,
  BUILD_TEMPLATE = 4
};
// A stored object's kind; -1 when there is none.
enum eBinaryType : int { eBinNone = -1, eBinProgram = 0, eBinImage = 1, eBinHtml = 2 };

// One repository's map of stored objects. Implementations lock themselves.
class tAppMap {
 public:
  virtual ~tAppMap() = default;
  // The entry of an object: its date, build type, binary type and three
  // numbers (the third is the object's size in bytes). False when missing
  // (build type -1).
  virtual bool GetApoInfo(const char* name, long double* date, eBuildType* build, eBinaryType* binary, int* first,
                          int* second, int* size) = 0;
  // Copies `size` bytes of the object into `bytes`; false on failure.
  virtual bool ReadApo(const char* name, int size, void* bytes) = 0;
  virtual bool DeleteApo(const char* name) = 0;

  eRpoType kind = eRpoNone;
  // The path of the map's RPO file: the key of the process-wide list.
  tString rpoFileName;
};

// The process-wide list of opened maps, one per RPO file path (compared
// without regard to case), with its own recursive lock. Maps leave it through
// RemoveMap, which deletes them.
class tAppMapArray : public tArray<tAppMap> {
 public:
  // True with the map's position, else false with the position it belongs at.
  bool Find(const char* rpoPath, int& pos);
  // Lists the map; a map already listed under its path is returned instead
  // (and `map` left out) unless `force`. Null gives null.
  tAppMap* Add(tAppMap* map, int force = 0);
  // Deletes the listed map of `map`'s path and takes it out.
  void RemoveMap(tAppMap* map);
  // The map of `rpoPath`, made and listed on first use, with its use count
  // raised; defined by the repository, which makes the maps.
  tAppMap* GetAppMap(const char* envName, const char* rpoPath, eRpoType kind);

  tCriticalSection lock;
};

// The repository set of one environment.
class tManagerRpo {
 public:
  static tAppMapArray allmaps;

  virtual ~tManagerRpo() = default;
  // As the map's, searching from `*kind` (0: every repository in order, 4:
  // the auxiliary one) and leaving in it the kind where the object was found.
  virtual bool GetApoInfo(const char* name, long double* date, eBuildType* build, eBinaryType* binary, int* first,
                          int* second, int* size, eRpoType* kind) = 0;
  virtual bool ReadApo(const char* name, int size, void* bytes, eRpoType kind) = 0;
  // The kind targeted by the build in progress and its map (may be none).
  virtual eRpoType CurrentCompilingType() = 0;
  virtual tAppMap* getMapbyType(eRpoType kind) = 0;
  // Gives up the set's use of its maps when its environment ends; a set
  // that holds no map has nothing to give back.
  virtual void releaseMap() {}
  // Opens the environment's repositories: 0, or -1 (default), -2 (Yelk),
  // -3 (custom) with the reason in `err`. A set without files has nothing
  // to open.
  virtual int loadrpos(tPublicEnv*, tString&, unsigned char, unsigned char, unsigned char, eRpoType) { return 0; }
  // The source that defines a function in the repositories, or none.
  virtual const char* FindFunctionSource(const char* name, int, eRpoType* kind) { return nullptr; }
  // The source that defines a class: with `*kind` 1, 2 or 3 only that
  // repository (an unknown kind: the default one); with none (null or 0)
  // the default, second-language and custom ones in turn, `*kind` then
  // receiving the one that answered.
  virtual const char* FindClassSource(const char* name, eRpoType* kind) { return nullptr; }

  // The source (function) names matching a wildcard mask, case ignored,
  // from the custom, Yelk and default repositories in that order.
  virtual void GetSrcNames(const char* mask, tStringList& out) {}
  virtual void GetFuncNames(const char* mask, tStringList& out) {}

  // The kind the last object loaded came from.
  eRpoType lastLoadedKind = eRpoNone;
};

// Makes the repository set of an environment for a server name; set by the
// repository when it starts. While it is null no environment gets a manager,
// and every repository load fails.
using tManagerRpoFactory = tManagerRpo* (*)(const char* serverName);
extern tManagerRpoFactory glbManagerRpoFactory;
