// The engine's state, one per copy of the library: threads, their instances
// (sessions), the file numbers each instance has open, record locks, and the
// data files open in the process. Every entry point runs under one lock, so
// the state is reached by one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "standins/ctree/datafile.h"

namespace ctsi {

class Instance;

// One open file number of an instance.
struct Handle {
  enum class Kind { Data, Index, Host, Stub };
  Kind kind = Kind::Data;
  std::shared_ptr<DataFile> file;  // Data, Index, Host
  Member* member = nullptr;        // Data, Index
  std::string shareKey;            // what the open counts against (Data, Host, Stub)
  std::string stubPath;            // Stub
  bool exclusive = false, readOnly = false;

  // Data: its open indexes, the current record, the filter, the batch.
  std::vector<int16_t> indexes;
  bool hasCurrent = false, currentGone = false;
  int64_t curPos = 0;
  std::string curRec;
  std::unique_ptr<Filter> filter;
  bool batchActive = false;
  std::vector<int64_t> batch;
  size_t batchNext = 0;

  // Index: its data file number and its keys.
  int16_t dataNo = -1;
  Store* store = nullptr;
};

// A write of an open transaction, and how to take it back.
struct Undo {
  enum class Kind { Added, Rewritten, Deleted };
  Kind kind;
  std::shared_ptr<DataFile> file;
  Member* member;
  int64_t pos;
  std::string before;
};

class Instance {
 public:
  Instance(std::string name, int32_t taskId);
  const std::string& name() const { return name_; }
  void SetCodes(int16_t user, int16_t sysio, int16_t isam);
  int16_t userCode() const { return user_; }
  int16_t sysioCode() const { return sysio_; }
  int16_t isamCode() const { return isam_; }
  void* block() { return block_; }
  int32_t taskId() const { return taskId_; }

  bool session = false;  // INTISAMX done
  std::map<int16_t, Handle> files;
  int32_t tranNo = 0;
  std::vector<Undo> undo;
  std::set<Member*> tranWritten;
  int16_t isamLockState = 0;

 private:
  std::string name_;
  int32_t taskId_;
  int16_t user_ = 0, sysio_ = 0, isam_ = 0;
  alignas(8) unsigned char block_[CTSTATE_SIZE] = {};
};

struct ThreadCtx {
  std::unique_ptr<Instance> fallback;  // the instance of a thread without a registered one
  std::map<std::string, std::unique_ptr<Instance>> named;
  Instance* current = nullptr;
};

// Record locks of one record: one writer or any number of readers.
struct RecordLock {
  Instance* writer = nullptr;
  std::multiset<Instance*> readers;
};

class Engine {
 public:
  static Engine& Get();

  std::recursive_mutex mu;

  // The calling thread's context and current instance (made on first use).
  ThreadCtx& Thread();
  Instance& Current() { return *Thread().current; }
  Instance* FindInstance(ThreadCtx& t, const std::string& name);
  // Ends an instance's work: its transaction is taken back, its locks freed
  // and its files closed.
  void Shutdown(Instance& inst);
  void DropThread();

  // Data files open in the process, by canonical path.
  std::shared_ptr<DataFile> OpenFile(const std::string& canonPath);
  std::shared_ptr<DataFile> FindOpenFile(const std::string& canonPath);
  std::shared_ptr<DataFile> CreateFile(const std::string& canonPath, FileKind kind);
  void CommitAll() noexcept;

  // How many opens hold a file (or member), over all instances.
  struct Sharing {
    int exclusive = 0, shared = 0;
  };
  std::map<std::string, Sharing> sharing;

  std::map<std::pair<Member*, int64_t>, RecordLock> locks;
  void ReleaseLocks(Instance& inst, Member* m);  // null: every member

  bool threadsInited = false;
  ctExitFunc exitFunc = nullptr;
  int32_t nextTran = 0;
  int32_t nextTask = 0;

 private:
  Engine() = default;
  std::map<std::thread::id, ThreadCtx> threads_;
  std::map<std::string, std::weak_ptr<DataFile>> files_;
};

extern const char* const kDefaultInstanceName;

// ---- Operations behind the entry points (files.cpp, records.cpp) ---------
// Each throws CtError; the entry points turn that into their answers.

void RequireSession(Instance& inst);
void AbortTransaction(Instance& inst);  // takes back every write of its open transaction
Handle& HandleOf(Instance& inst, int16_t filno);        // CTERR_NOTACTIVE
int16_t DataNumberOf(Instance& inst, int16_t filno);   // a data file number, or an index's data file
Handle& DataHandleOf(Instance& inst, int16_t filno);
void CloseNumber(Instance& inst, int16_t filno, bool wholeSet);

}  // namespace ctsi
