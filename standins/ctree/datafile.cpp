#include "standins/ctree/datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "standins/ctree/bytes.h"
#include "standins/ctree/vfs.h"

namespace ctsi {

// Data file header, little-endian; the database follows at kHeaderSize:
//   offset  size  content
//   0       8     "NRLCTDAT"
//   8       4     format version: 1
//   12      4     header size: kHeaderSize
//   16      4     kind: 1 data file, 2 superfile host
//   20      4     0
//   24      8     creation time, seconds since 1970
//   32      ...   zeros up to kHeaderSize
// The header keeps "SQLite" away from byte 0, makes every data file at least
// 24 KB long and its first kilobyte not all zeros.
namespace {

constexpr char kMagic[8] = {'N', 'R', 'L', 'C', 'T', 'D', 'A', 'T'};
constexpr int32_t kVersion = 1;

// Tables of the database; r<id> and k<id> are named by integer ids only.
const char* const kSchema =
    "CREATE TABLE ct_member(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, descr BLOB NOT NULL,"
    " idxext TEXT NOT NULL, xmode INTEGER NOT NULL, doda BLOB, serial INTEGER NOT NULL);"
    "CREATE TABLE ct_store(id INTEGER PRIMARY KEY, member INTEGER NOT NULL, ident TEXT NOT NULL,"
    " def BLOB NOT NULL, cond TEXT NOT NULL, stale INTEGER NOT NULL, UNIQUE(member, ident));"
    "CREATE TABLE ct_resource(member INTEGER NOT NULL, number INTEGER NOT NULL, name TEXT NOT NULL,"
    " record BLOB NOT NULL, PRIMARY KEY(member, number)) WITHOUT ROWID;"
    "CREATE TABLE ct_header(member INTEGER NOT NULL, slot INTEGER NOT NULL, mode INTEGER NOT NULL,"
    " value INTEGER NOT NULL, PRIMARY KEY(member, slot, mode)) WITHOUT ROWID;";

std::string Tbl(const char* prefix, int64_t id) { return prefix + std::to_string(id); }

// A stored index definition for a store: the description's form of one index.
std::string IdxToBlob(const IdxDef& x) {
  Desc d;
  d.idx.push_back(x);
  return DescToBlob(d);
}
std::optional<IdxDef> IdxFromBlob(std::string_view blob) {
  auto d = DescFromBlob(blob);
  if (!d || d->idx.size() != 1) return std::nullopt;
  return d->idx[0];
}

}  // namespace

// A cached statement in use: bound, stepped, and reset when it goes.
class DataFile::Query {
 public:
  // Outside a group of writes a statement joins (or opens) the file's
  // transaction: reads in one transaction skip the locking of each their own.
  Query(DataFile& f, const std::string& sql) : f_(f) {
    if (f.opDepth_ == 0) f.Begin(false);
    s_ = f.Prepare(sql);
  }
  ~Query() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  Query& Int(int i, int64_t v) {
    sqlite3_bind_int64(s_, i, v);
    return *this;
  }
  Query& Blob(int i, std::string_view v) {
    sqlite3_bind_blob64(s_, i, v.data() ? v.data() : "", v.size(), SQLITE_STATIC);
    return *this;
  }
  Query& Text(int i, std::string_view v) {
    sqlite3_bind_text64(s_, i, v.data() ? v.data() : "", v.size(), SQLITE_STATIC, SQLITE_UTF8);
    return *this;
  }
  bool Step() {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    f_.Check(rc, sqlite3_stmt_readonly(s_));
    return false;
  }
  void Run() {
    while (Step()) {
    }
  }
  int64_t ColInt(int c) { return sqlite3_column_int64(s_, c); }
  std::string_view ColBlob(int c) {
    const void* p = sqlite3_column_blob(s_, c);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(s_, c)))
             : std::string_view();
  }
  bool IsNull(int c) { return sqlite3_column_type(s_, c) == SQLITE_NULL; }

 private:
  DataFile& f_;
  sqlite3_stmt* s_ = nullptr;
};

// One write: inside the file's open transaction, all of it or nothing.
DataFile::WriteOp::WriteOp(DataFile& f) : f_(f) {
  if (f_.opDepth_ == 0) f_.Begin(true);
  f_.Exec("SAVEPOINT w");
  ++f_.opDepth_;
}

DataFile::WriteOp::~WriteOp() {
  --f_.opDepth_;
  if (!done_) sqlite3_exec(f_.db_, "ROLLBACK TO w; RELEASE w", nullptr, nullptr, nullptr);
}

void DataFile::WriteOp::Done() {
  f_.Exec("RELEASE w");
  done_ = true;
  ++f_.pending_;
}

void DataFile::Check(int rc, bool reading) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // a table of ours missing from a damaged file
      Fail(CTERR_CORRUPT);
    case SQLITE_NOMEM:
      Fail(CTERR_NOMEMORY);
    default:
      Fail(reading ? CTERR_READ : CTERR_WRITE);
  }
}

sqlite3_stmt* DataFile::Prepare(const std::string& sql) {
  auto it = stmts_.find(sql);
  if (it != stmts_.end()) return it->second;
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(s);
    Check(rc == SQLITE_OK ? SQLITE_ERROR : rc, true);
  }
  stmts_.emplace(sql, s);
  return s;
}

// A statement that manages transactions or tables: it never opens one itself.
void DataFile::Exec(const std::string& sql) {
  sqlite3_stmt* s = Prepare(sql);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
  }
  sqlite3_reset(s);
  Check(rc, false);
}

// Opens the file's transaction when none is open; one held too long (many
// writes, or half a second, so that other processes get their turn) is
// committed first.
void DataFile::Begin(bool write) {
  if (committing_) return;
  const auto now = std::chrono::steady_clock::now();
  if (inTxn_ && opDepth_ == 0 && (pending_ >= kCommitEvery || now - began_ > kHoldFor)) Commit();
  if (inTxn_) return;
  Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
  inTxn_ = true;
  began_ = now;
}

std::shared_ptr<DataFile> DataFile::Create(const std::string& path, FileKind kind) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail(errno == EEXIST ? CTERR_DATEXISTS : CTERR_DATCREATE, static_cast<int16_t>(errno));
  std::string header(static_cast<size_t>(kHeaderSize), '\0');
  ByteWriter w;
  w.Raw(kMagic, sizeof kMagic);
  w.I32(kVersion);
  w.I32(static_cast<int32_t>(kHeaderSize));
  w.I32(static_cast<int32_t>(kind));
  w.I32(0);
  w.I64(static_cast<int64_t>(std::time(nullptr)));
  std::string fields = w.Take();
  header.replace(0, fields.size(), fields);
  bool written = ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
  ::close(fd);
  if (!written) {
    ::unlink(path.c_str());
    Fail(CTERR_DATCREATE, static_cast<int16_t>(errno));
  }
  std::shared_ptr<DataFile> f(new DataFile());
  f->path_ = path;
  f->kind_ = kind;
  int rc = sqlite3_open_v2(path.c_str(), &f->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, OffsetVfsName());
  if (rc != SQLITE_OK) {
    f.reset();
    ::unlink(path.c_str());
    Fail(CTERR_DATCREATE);
  }
  try {
    sqlite3_busy_timeout(f->db_, 5000);
    if (sqlite3_exec(f->db_, "PRAGMA page_size=4096; BEGIN;", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(f->db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(f->db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      Fail(CTERR_DATCREATE);
  } catch (const CtError&) {
    f.reset();
    ::unlink(path.c_str());
    throw;
  }
  return f;
}

std::shared_ptr<DataFile> DataFile::Open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(CTERR_OPEN, static_cast<int16_t>(errno));
  struct stat st {};
  char head[32] = {};
  ssize_t got = ::read(fd, head, sizeof head);
  bool statOk = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (!statOk || S_ISDIR(st.st_mode)) Fail(CTERR_OPEN, EISDIR);
  if (got < static_cast<ssize_t>(sizeof kMagic) || std::memcmp(head, kMagic, sizeof kMagic) != 0) Fail(CTERR_NOTOURS);
  if (got < static_cast<ssize_t>(sizeof head) || st.st_size < kHeaderSize) Fail(CTERR_CORRUPT);
  ByteReader r(std::string_view(head + sizeof kMagic, sizeof head - sizeof kMagic));
  int32_t version = r.I32(), size = r.I32(), kind = r.I32();
  if (version != kVersion) Fail(CTERR_VERSION);
  if (size != kHeaderSize || (kind != 1 && kind != 2)) Fail(CTERR_CORRUPT);

  std::shared_ptr<DataFile> f(new DataFile());
  f->path_ = path;
  f->kind_ = static_cast<FileKind>(kind);
  int rc = sqlite3_open_v2(path.c_str(), &f->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, OffsetVfsName());
  if (rc != SQLITE_OK) Fail(CTERR_OPEN, static_cast<int16_t>(sqlite3_system_errno(f->db_)));
  sqlite3_busy_timeout(f->db_, 5000);
  f->Load();
  return f;
}

DataFile::~DataFile() {
  CommitQuietly();
  for (auto& [sql, s] : stmts_) sqlite3_finalize(s);
  if (db_) sqlite3_close_v2(db_);
}

void DataFile::Load() {
  Query q(*this, "SELECT id, name, descr, idxext, xmode, doda, serial FROM ct_member ORDER BY id");
  while (q.Step()) {
    auto m = std::make_unique<Member>();
    m->file = this;
    m->id = q.ColInt(0);
    m->name = std::string(q.ColBlob(1));
    auto desc = DescFromBlob(q.ColBlob(2));
    if (!desc) Fail(CTERR_CORRUPT);
    m->desc = std::move(*desc);
    m->idxext = std::string(q.ColBlob(3));
    m->x8mode = static_cast<uint32_t>(q.ColInt(4));
    if (!q.IsNull(5)) {
      auto doda = DodaFromBlob(q.ColBlob(5));
      if (!doda) Fail(CTERR_CORRUPT);
      m->doda = std::move(*doda);
      m->types = FieldTypesOf(m->doda);
    }
    m->serial = q.ColInt(6);
    members_.emplace(m->id, std::move(m));
  }
  Query s(*this, "SELECT id, member, ident, def, cond, stale FROM ct_store ORDER BY id");
  while (s.Step()) {
    auto it = members_.find(s.ColInt(1));
    if (it == members_.end()) Fail(CTERR_CORRUPT);
    Member& m = *it->second;
    auto st = std::make_unique<Store>();
    st->id = s.ColInt(0);
    st->ident = std::string(s.ColBlob(2));
    auto def = IdxFromBlob(s.ColBlob(3));
    if (!def) Fail(CTERR_CORRUPT);
    st->def = std::move(*def);
    st->sig = IndexSignature(st->def);
    st->condText = std::string(s.ColBlob(4));
    st->stale = s.ColInt(5) != 0;
    if (!st->condText.empty()) {
      st->cond = Filter::Compile(st->condText, m.doda);
      if (!st->cond) st->stale = true;  // the field list changed under it: it needs a new condition
    }
    m.stores.emplace(st->id, std::move(st));
  }
}

void DataFile::Commit() {
  if (!inTxn_ || opDepth_ > 0 || committing_) return;
  committing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{committing_};
  for (auto& [id, m] : members_) {
    if (!m->serialDirty) continue;
    Query(*this, "UPDATE ct_member SET serial=?1 WHERE id=?2").Int(1, m->serial).Int(2, m->id).Run();
    m->serialDirty = false;
  }
  Exec("COMMIT");
  inTxn_ = false;
  pending_ = 0;
}

void DataFile::CommitQuietly() noexcept {
  try {
    Commit();
  } catch (...) {
    if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    inTxn_ = false;
  }
}

Store* Member::StoreByIdent(const std::string& ident) const {
  for (auto& [id, s] : stores)
    if (s->ident == ident) return s.get();
  return nullptr;
}

Member* DataFile::FindMember(const std::string& name) const {
  for (auto& [id, m] : members_)
    if (m->name == name) return m.get();
  return nullptr;
}

Member* DataFile::AddMember(const std::string& name, const Desc& desc, const std::string& idxext, uint32_t x8mode) {
  WriteOp op(*this);
  Query q(*this, "INSERT INTO ct_member(name, descr, idxext, xmode, doda, serial) VALUES(?1, ?2, ?3, ?4, NULL, 0)");
  std::string blob = DescToBlob(desc);
  q.Text(1, name).Blob(2, blob).Text(3, idxext).Int(4, x8mode).Run();
  auto m = std::make_unique<Member>();
  m->file = this;
  m->id = sqlite3_last_insert_rowid(db_);
  m->name = name;
  m->desc = desc;
  m->idxext = idxext;
  m->x8mode = x8mode;
  Exec("CREATE TABLE " + Tbl("r", m->id) + "(pos INTEGER PRIMARY KEY, rec BLOB NOT NULL)");
  op.Done();
  Member* raw = m.get();
  members_.emplace(raw->id, std::move(m));
  return raw;
}

void DataFile::SaveMember(Member& m) {
  WriteOp op(*this);
  std::string desc = DescToBlob(m.desc);
  Query(*this, "UPDATE ct_member SET descr=?1, idxext=?2, xmode=?3 WHERE id=?4")
      .Blob(1, desc)
      .Text(2, m.idxext)
      .Int(3, m.x8mode)
      .Int(4, m.id)
      .Run();
  op.Done();
}

void DataFile::SetDoda(Member& m, Doda doda) {
  WriteOp op(*this);
  std::string blob = DodaToBlob(doda);
  Query(*this, "UPDATE ct_member SET doda=?1 WHERE id=?2").Blob(1, blob).Int(2, m.id).Run();
  m.doda = std::move(doda);
  m.types = FieldTypesOf(m.doda);
  // Keys and conditions read by field type: rebuild what is kept, the rest later.
  for (auto& [id, s] : m.stores) {
    if (!s->condText.empty()) s->cond = Filter::Compile(s->condText, m.doda);
    if (s->Kept() && (s->condText.empty() || s->cond)) {
      RebuildStore(m, *s);
    } else {
      s->stale = true;
      SaveStore(*s);
    }
  }
  op.Done();
}

Store* DataFile::CreateStore(Member& m, const std::string& ident, const IdxDef& def) {
  WriteOp op(*this);
  std::string blob = IdxToBlob(def);
  Query(*this, "INSERT INTO ct_store(member, ident, def, cond, stale) VALUES(?1, ?2, ?3, '', 0)")
      .Int(1, m.id)
      .Text(2, ident)
      .Blob(3, blob)
      .Run();
  auto s = std::make_unique<Store>();
  s->id = sqlite3_last_insert_rowid(db_);
  s->ident = ident;
  s->def = def;
  s->sig = IndexSignature(def);
  Exec("CREATE TABLE " + Tbl("k", s->id) + "(k BLOB NOT NULL, pos INTEGER NOT NULL, PRIMARY KEY(k, pos)) WITHOUT ROWID");
  RebuildStore(m, *s);
  op.Done();
  Store* raw = s.get();
  m.stores.emplace(raw->id, std::move(s));
  return raw;
}

void DataFile::DropStore(Member& m, Store* s) {
  WriteOp op(*this);
  Exec("DROP TABLE IF EXISTS " + Tbl("k", s->id));
  Query(*this, "DELETE FROM ct_store WHERE id=?1").Int(1, s->id).Run();
  op.Done();
  m.stores.erase(s->id);
}

void DataFile::SaveStore(const Store& s) {
  WriteOp op(*this);
  std::string blob = IdxToBlob(s.def);
  Query(*this, "UPDATE ct_store SET def=?1, cond=?2, stale=?3 WHERE id=?4")
      .Blob(1, blob)
      .Text(2, s.condText)
      .Int(3, s.stale ? 1 : 0)
      .Int(4, s.id)
      .Run();
  op.Done();
}

void DataFile::RebuildStore(Member& m, Store& s) {
  WriteOp op(*this);
  const std::string keys = Tbl("k", s.id);
  Exec("DELETE FROM " + keys);
  Query all(*this, "SELECT pos, rec FROM " + Tbl("r", m.id) + " ORDER BY pos");
  while (all.Step()) {
    std::string_view rec = all.ColBlob(1);
    if (s.cond && !s.cond->Passes(rec)) continue;
    std::string key = RecordKey(s.def, m.types, rec);
    if (!s.def.keydup) {
      Query dup(*this, "SELECT 1 FROM " + keys + " WHERE k=?1 LIMIT 1");
      if (dup.Blob(1, key).Step()) Fail(CTERR_KEYDUP);
    }
    Query(*this, "INSERT INTO " + keys + "(k, pos) VALUES(?1, ?2)").Blob(1, key).Int(2, all.ColInt(0)).Run();
  }
  s.stale = false;
  SaveStore(s);
  op.Done();
}

void DataFile::SetCondition(Member& m, Store& s, const std::string& text, std::unique_ptr<Filter> cond) {
  WriteOp op(*this);
  s.condText = text;
  s.cond = std::move(cond);
  RebuildStore(m, s);
  op.Done();
}

int64_t DataFile::CountKeys(const Store& s) {
  Query q(*this, "SELECT count(*) FROM " + Tbl("k", s.id));
  return q.Step() ? q.ColInt(0) : 0;
}

bool DataFile::ReadRecord(const Member& m, int64_t pos, std::string& out) {
  Query q(*this, "SELECT rec FROM " + Tbl("r", m.id) + " WHERE pos=?1");
  if (!q.Int(1, pos).Step()) return false;
  out.assign(q.ColBlob(0));
  return true;
}

// Stores that nobody keeps miss this write: mark them once, so that they are
// rebuilt when an index handle takes them again.
void DataFile::MarkUnkeptStale(Member& m) {
  for (auto& [id, s] : m.stores) {
    if (s->Kept() || s->stale) continue;
    s->stale = true;
    SaveStore(*s);
  }
}

std::vector<Store*> DataFile::Kept(Member& m) const {
  std::vector<Store*> out;
  for (auto& [id, s] : m.stores)
    if (s->Kept()) out.push_back(s.get());
  return out;
}

void DataFile::InsertKeys(Member& m, const std::vector<Store*>& stores, int64_t pos, std::string_view rec) {
  for (Store* s : stores) {
    if (s->cond && !s->cond->Passes(rec)) continue;
    std::string key = RecordKey(s->def, m.types, rec);
    Query(*this, "INSERT OR IGNORE INTO " + Tbl("k", s->id) + "(k, pos) VALUES(?1, ?2)").Blob(1, key).Int(2, pos).Run();
  }
}

int64_t DataFile::AddRecord(Member& m, std::string& rec) {
  WriteOp op(*this);
  MarkUnkeptStale(m);
  std::vector<Store*> kept = Kept(m);
  // Serial segments get the file's next number, once per record.
  int64_t serial = m.serial;
  for (Store* s : kept) {
    for (const SegDef& seg : s->def.segs) {
      if (seg.mode != CTSEG_SERIAL || seg.len > 8 || static_cast<size_t>(seg.off) + seg.len > rec.size()) continue;
      if (serial == m.serial) ++serial;
      StoreUnsigned(reinterpret_cast<uint8_t*>(rec.data()) + seg.off, seg.len, static_cast<uint64_t>(serial));
    }
  }
  for (Store* s : kept) {
    if (s->def.keydup || (s->cond && !s->cond->Passes(rec))) continue;
    Query dup(*this, "SELECT 1 FROM " + Tbl("k", s->id) + " WHERE k=?1 LIMIT 1");
    if (dup.Blob(1, RecordKey(s->def, m.types, rec)).Step()) Fail(CTERR_KEYDUP);
  }
  Query(*this, "INSERT INTO " + Tbl("r", m.id) + "(rec) VALUES(?1)").Blob(1, rec).Run();
  const int64_t pos = sqlite3_last_insert_rowid(db_);
  InsertKeys(m, kept, pos, rec);
  op.Done();
  if (serial != m.serial) {
    m.serial = serial;
    m.serialDirty = true;
  }
  return pos;
}

void DataFile::PutRecordAt(Member& m, int64_t pos, const std::string& rec) {
  WriteOp op(*this);
  MarkUnkeptStale(m);
  Query(*this, "INSERT OR REPLACE INTO " + Tbl("r", m.id) + "(pos, rec) VALUES(?1, ?2)").Int(1, pos).Blob(2, rec).Run();
  InsertKeys(m, Kept(m), pos, rec);
  op.Done();
}

void DataFile::RewriteRecord(Member& m, int64_t pos, const std::string& rec) {
  WriteOp op(*this);
  std::string old;
  if (!ReadRecord(m, pos, old)) Fail(CTERR_NOCURRENT);
  MarkUnkeptStale(m);
  struct Change {
    Store* s;
    bool oldIn, newIn;
    std::string oldKey, newKey;
  };
  std::vector<Change> changes;
  for (Store* s : Kept(m)) {
    Change c{s, !s->cond || s->cond->Passes(old), !s->cond || s->cond->Passes(rec), {}, {}};
    if (c.oldIn) c.oldKey = RecordKey(s->def, m.types, old);
    if (c.newIn) c.newKey = RecordKey(s->def, m.types, rec);
    if (c.oldIn == c.newIn && c.oldKey == c.newKey) continue;
    if (c.newIn && !s->def.keydup) {
      Query dup(*this, "SELECT 1 FROM " + Tbl("k", s->id) + " WHERE k=?1 AND pos<>?2 LIMIT 1");
      if (dup.Blob(1, c.newKey).Int(2, pos).Step()) Fail(CTERR_KEYDUP);
    }
    changes.push_back(std::move(c));
  }
  Query(*this, "UPDATE " + Tbl("r", m.id) + " SET rec=?1 WHERE pos=?2").Blob(1, rec).Int(2, pos).Run();
  for (const Change& c : changes) {
    const std::string keys = Tbl("k", c.s->id);
    if (c.oldIn) Query(*this, "DELETE FROM " + keys + " WHERE k=?1 AND pos=?2").Blob(1, c.oldKey).Int(2, pos).Run();
    if (c.newIn)
      Query(*this, "INSERT OR IGNORE INTO " + keys + "(k, pos) VALUES(?1, ?2)").Blob(1, c.newKey).Int(2, pos).Run();
  }
  op.Done();
}

void DataFile::DeleteRecord(Member& m, int64_t pos) {
  WriteOp op(*this);
  std::string old;
  if (!ReadRecord(m, pos, old)) Fail(CTERR_NOCURRENT);
  MarkUnkeptStale(m);
  // Every key of the record goes, whatever its index's condition says now.
  for (Store* s : Kept(m)) Query(*this, "DELETE FROM " + Tbl("k", s->id) + " WHERE pos=?1").Int(1, pos).Run();
  Query(*this, "DELETE FROM " + Tbl("r", m.id) + " WHERE pos=?1").Int(1, pos).Run();
  op.Done();
}

bool DataFile::Step(const Member& m, const Store* s, bool forward, const Entry* from, bool inclusive,
                    const Filter* filter, Entry& out) {
  std::string sql;
  const char* cmp = forward ? (inclusive ? ">=" : ">") : (inclusive ? "<=" : "<");
  const char* dir = forward ? "" : " DESC";
  if (s) {
    sql = "SELECT s.k, s.pos, r.rec FROM " + Tbl("k", s->id) + " s JOIN " + Tbl("r", m.id) + " r ON r.pos=s.pos";
    if (from) sql += std::string(" WHERE (s.k, s.pos) ") + cmp + " (?1, ?2)";
    sql += std::string(" ORDER BY s.k") + dir + ", s.pos" + dir;
  } else {
    sql = "SELECT NULL, pos, rec FROM " + Tbl("r", m.id);
    if (from) sql += std::string(" WHERE pos ") + cmp + " ?2";
    sql += std::string(" ORDER BY pos") + dir;
  }
  Query q(*this, sql);
  if (from) q.Blob(1, from->key).Int(2, from->pos);
  while (q.Step()) {
    std::string_view rec = q.ColBlob(2);
    if (filter && !filter->Passes(rec)) continue;
    out.key.assign(q.ColBlob(0));
    out.pos = q.ColInt(1);
    out.rec.assign(rec);
    return true;
  }
  return false;
}

void DataFile::AddResource(Member& m, std::string record) {
  WriteOp op(*this);
  if (record.size() < 9) Fail(CTERR_BADPARAM);
  uint32_t number = static_cast<uint32_t>(LoadUnsigned(reinterpret_cast<const uint8_t*>(record.data()) + 4, 4));
  if (number == CTRES_NEWNUMBER) {
    Query q(*this, "SELECT coalesce(max(number), 0) + 1 FROM ct_resource WHERE member=?1");
    q.Int(1, m.id).Step();
    number = static_cast<uint32_t>(q.ColInt(0));
    StoreUnsigned(reinterpret_cast<uint8_t*>(record.data()) + 4, 4, number);
  }
  const size_t nameEnd = record.find('\0', 8);
  if (nameEnd == std::string::npos) Fail(CTERR_BADPARAM);
  Query(*this, "INSERT OR REPLACE INTO ct_resource(member, number, name, record) VALUES(?1, ?2, ?3, ?4)")
      .Int(1, m.id)
      .Int(2, number)
      .Text(3, std::string_view(record).substr(8, nameEnd - 8))
      .Blob(4, record)
      .Run();
  op.Done();
}

bool DataFile::ResourceByName(const Member& m, const std::string& name, std::string& out) {
  Query q(*this, "SELECT record FROM ct_resource WHERE member=?1 AND name=?2 ORDER BY number LIMIT 1");
  if (!q.Int(1, m.id).Text(2, name).Step()) return false;
  out.assign(q.ColBlob(0));
  return true;
}

bool DataFile::FirstResourceHeader(const Member& m, int32_t header[3]) {
  Query q(*this, "SELECT record FROM ct_resource WHERE member=?1 ORDER BY number LIMIT 1");
  if (!q.Int(1, m.id).Step()) return false;
  std::string_view rec = q.ColBlob(0);
  if (rec.size() < 8) Fail(CTERR_CORRUPT);
  header[0] = static_cast<int32_t>(LoadUnsigned(reinterpret_cast<const uint8_t*>(rec.data()), 4));
  header[1] = static_cast<int32_t>(LoadUnsigned(reinterpret_cast<const uint8_t*>(rec.data()) + 4, 4));
  header[2] = static_cast<int32_t>(rec.size());
  return true;
}

bool DataFile::DeleteResource(Member& m, uint32_t number, const std::string& name) {
  WriteOp op(*this);
  Query(*this, "DELETE FROM ct_resource WHERE member=?1 AND number=?2 AND name=?3")
      .Int(1, m.id)
      .Int(2, number)
      .Text(3, name)
      .Run();
  const bool gone = sqlite3_changes(db_) > 0;
  op.Done();
  return gone;
}

void DataFile::PutHeader(Member& m, int slot, int mode, int64_t value) {
  WriteOp op(*this);
  Query(*this, "INSERT OR REPLACE INTO ct_header(member, slot, mode, value) VALUES(?1, ?2, ?3, ?4)")
      .Int(1, m.id)
      .Int(2, slot)
      .Int(3, mode)
      .Int(4, value)
      .Run();
  op.Done();
}

int64_t DataFile::CountRecords(const Member& m) {
  Query q(*this, "SELECT count(*) FROM " + Tbl("r", m.id));
  return q.Step() ? q.ColInt(0) : 0;
}

void DataFile::Reload() {
  members_.clear();
  Load();
}

void DataFile::Vacuum() {
  Commit();
  Exec("VACUUM");
}

}  // namespace ctsi
