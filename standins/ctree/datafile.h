// One data file on disk: the engine's header, then a SQLite database (reached
// through the offset layer of vfs.h) holding one or more members. A plain data
// file has one member named ""; a superfile host holds a member per
// "host!name". A member keeps its stored description, field list, resources,
// header values and records, and a key store per index; index files on disk are
// only stubs (stubs.h).
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "standins/ctree/desc.h"
#include "standins/ctree/filter.h"
#include "standins/ctree/keys.h"

namespace ctsi {

// An engine failure: the code a call answers and the system I/O code beside it.
struct CtError {
  int16_t code;
  int16_t sysio = 0;
};
[[noreturn]] inline void Fail(int16_t code, int16_t sysio = 0) { throw CtError{code, sysio}; }

enum class FileKind : int32_t { Data = 1, Host = 2 };

class DataFile;

// The keys of one index. `ident` names the index across description changes
// (its index file and its place in that file); `sig` says what its keys are
// made of. A store that missed writes while nobody kept it is `stale` and is
// rebuilt before use.
struct Store {
  int64_t id = 0;
  std::string ident;
  IdxDef def;
  std::string sig;
  std::string condText;
  std::unique_ptr<Filter> cond;
  bool stale = false;
  bool perm = false;  // an index of the stored description
  int attached = 0;   // open index handles on it, over all sessions
  bool Kept() const { return perm || attached > 0; }
};

struct Member {
  DataFile* file = nullptr;
  int64_t id = 0;
  std::string name;
  Desc desc;
  std::string idxext;  // index extension of the last creation or rebuild
  uint32_t x8mode = 0;
  Doda doda;
  FieldTypes types;
  int64_t serial = 0;
  bool serialDirty = false;
  std::map<int64_t, std::unique_ptr<Store>> stores;
  int exclusiveOpens = 0, sharedOpens = 0;

  bool Variable() const { return (desc.dfilmod & CTMODE_VLENGTH) != 0; }
  Store* StoreByIdent(const std::string& ident) const;
};

// A record with its position, as the stores give them back.
struct Entry {
  std::string key;
  int64_t pos = 0;
  std::string rec;
};

class DataFile {
 public:
  // Both throw CtError: creation CTERR_DATEXISTS or CTERR_DATCREATE; opening
  // CTERR_OPEN (missing), CTERR_NOTOURS (no header of ours), CTERR_CORRUPT,
  // CTERR_VERSION.
  static std::shared_ptr<DataFile> Create(const std::string& path, FileKind kind);
  static std::shared_ptr<DataFile> Open(const std::string& path);
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  const std::string& path() const { return path_; }
  FileKind kind() const { return kind_; }

  // Reads and writes gather in one open transaction, made durable by Commit
  // (a flush, the last close, a transaction's end), after kCommitEvery writes
  // or when it has been open for kHoldFor.
  void Commit();
  void CommitQuietly() noexcept;

  // Members.
  Member* FindMember(const std::string& name) const;
  Member* AddMember(const std::string& name, const Desc& desc, const std::string& idxext, uint32_t x8mode);
  void SaveMember(Member& m);  // description, index extension, extended mode
  void SetDoda(Member& m, Doda doda);
  const std::map<int64_t, std::unique_ptr<Member>>& members() const { return members_; }

  // Key stores.
  Store* CreateStore(Member& m, const std::string& ident, const IdxDef& def);
  void DropStore(Member& m, Store* s);
  void SaveStore(const Store& s);
  void RebuildStore(Member& m, Store& s);  // CTERR_KEYDUP when a unique key repeats
  void SetCondition(Member& m, Store& s, const std::string& text, std::unique_ptr<Filter> cond);
  int64_t CountKeys(const Store& s);

  // Records. The kept stores follow every write; the others turn stale.
  bool ReadRecord(const Member& m, int64_t pos, std::string& out);
  int64_t AddRecord(Member& m, std::string& rec);  // serial segments are filled in `rec`
  void PutRecordAt(Member& m, int64_t pos, const std::string& rec);  // puts back a deleted record
  void RewriteRecord(Member& m, int64_t pos, const std::string& rec);
  void DeleteRecord(Member& m, int64_t pos);

  // Moves. `from` null: from the first (last) entry; otherwise after (before)
  // `from`, or at it too when `inclusive`. A null store moves in record-position
  // order. Entries the filter refuses are skipped.
  bool Step(const Member& m, const Store* s, bool forward, const Entry* from, bool inclusive, const Filter* filter,
            Entry& out);

  // Resources: whole records (type, number, name, data).
  void AddResource(Member& m, std::string record);
  bool ResourceByName(const Member& m, const std::string& name, std::string& out);
  bool FirstResourceHeader(const Member& m, int32_t header[3]);
  bool DeleteResource(Member& m, uint32_t number, const std::string& name);
  void PutHeader(Member& m, int slot, int mode, int64_t value);

  int64_t CountRecords(const Member& m);
  void Vacuum();

  // Reads the members and stores again, after a failed group of writes left
  // them behind the database. Only while nothing points into them.
  void Reload();

  // A group of writes applied whole or not at all (the database's part; the
  // caller puts back what it changed in memory, or reloads).
  class WriteOp {
   public:
    explicit WriteOp(DataFile& f);
    ~WriteOp();
    void Done();
    WriteOp(const WriteOp&) = delete;
    WriteOp& operator=(const WriteOp&) = delete;

   private:
    DataFile& f_;
    bool done_ = false;
  };

 private:
  DataFile() = default;
  class Query;
  friend class Query;

  sqlite3_stmt* Prepare(const std::string& sql);
  void Exec(const std::string& sql);
  void Check(int rc, bool reading);  // throws the code of a failed SQLite call
  void Begin(bool write);
  void Load();
  void MarkUnkeptStale(Member& m);
  std::vector<Store*> Kept(Member& m) const;
  void InsertKeys(Member& m, const std::vector<Store*>& stores, int64_t pos, std::string_view rec);

  std::string path_;
  FileKind kind_ = FileKind::Data;
  sqlite3* db_ = nullptr;
  bool inTxn_ = false;
  int pending_ = 0;  // writes since the last commit
  int opDepth_ = 0;  // writes under way (a commit waits for them)
  bool committing_ = false;
  std::chrono::steady_clock::time_point began_;
  std::unordered_map<std::string, sqlite3_stmt*> stmts_;
  std::map<int64_t, std::unique_ptr<Member>> members_;
};

constexpr int kCommitEvery = 20000;
constexpr std::chrono::milliseconds kHoldFor{500};

}  // namespace ctsi
