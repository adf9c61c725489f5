// Files: creating, opening and closing data files with their indexes, the
// stored description and what rewrites it, resources, the field list, header
// values, and indexes added to an open file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "standins/ctree/bytes.h"
#include "standins/ctree/engine.h"
#include "standins/ctree/ops.h"

namespace ctsi {
namespace {

namespace fs = std::filesystem;

constexpr int16_t kMaxFileNo = 32767;

// ---- Names ------------------------------------------------------------------

// The absolute, normalised form under which a file is known in the process.
std::string Canon(const std::string& p) {
  if (p.empty()) return p;
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) return p;
  fs::path c = fs::weakly_canonical(abs, ec);
  return (ec ? abs.lexically_normal() : c).string();
}

// Whether the last part of a name (after its last "/" and, for a member, its
// last "!") has an extension.
bool HasExtension(std::string_view name) {
  const size_t cut = name.find_last_of("/!");
  const std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
  return last.find('.') != std::string_view::npos;
}

std::string NormExt(const char* ext, const std::string& fallback) {
  if (!ext || !*ext) return fallback;
  return *ext == '.' ? std::string(ext) : "." + std::string(ext);
}

std::string WithExt(const std::string& name, const std::string& ext) {
  return HasExtension(name) ? name : name + ext;
}

// A name inside an open superfile host ("host!member"), or a file of its own.
struct Place {
  std::shared_ptr<DataFile> host;
  std::string member;
  std::string canon;  // the canonical path, "host!member" for a member
};

Place Locate(const std::string& name) {
  Engine& e = Engine::Get();
  for (size_t i = name.find('!'); i != std::string::npos; i = name.find('!', i + 1)) {
    std::string host = Canon(name.substr(0, i));
    std::shared_ptr<DataFile> f = e.FindOpenFile(host);
    if (f && f->kind() == FileKind::Host) return {f, name.substr(i + 1), host + "!" + name.substr(i + 1)};
  }
  return {nullptr, "", Canon(name)};
}

// ---- Index stubs ------------------------------------------------------------

// Index file stub: the keys live in the data file; the stub makes the index
// file visible to the file system (existence tests, the cleaner, deletion).
//   offset  size  content
//   0       8     "NRLCTIDX"
//   8       ...   the data file's path and a line end
constexpr char kStubMagic[8] = {'N', 'R', 'L', 'C', 'T', 'I', 'D', 'X'};

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool IsStub(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[sizeof kStubMagic] = {};
  bool stub = ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
              std::memcmp(head, kStubMagic, sizeof head) == 0;
  ::close(fd);
  return stub;
}

void WriteStub(const std::string& path, const std::string& dataPath) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) Fail(errno == EEXIST ? CTERR_IDXEXISTS : CTERR_IDXCREATE, static_cast<int16_t>(errno));
  std::string body(kStubMagic, sizeof kStubMagic);
  body += dataPath + "\n";
  bool ok = ::write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
  ::close(fd);
  if (!ok) {
    ::unlink(path.c_str());
    Fail(CTERR_IDXCREATE);
  }
}

// ---- Indexes of a description ----------------------------------------------

// Where each index of a description lives: the index file (with `idxext` when
// its name has no extension), its stub on disk (none for a superfile member)
// and its ident, the file and its place among the file's indexes. An index
// without a file name lives in the file of the index before it; the first one
// in the data file's name.
struct IndexPlace {
  std::string ident;
  std::string stub;
};

std::vector<IndexPlace> PlaceIndexes(const std::vector<IdxDef>& idx, const std::string& firstFile,
                                     const std::string& idxext, std::map<std::string, int>& ordinals) {
  std::vector<IndexPlace> out;
  std::string file = firstFile;
  for (const IdxDef& x : idx) {
    if (x.aidx && !x.aidx->empty()) file = *x.aidx;
    Place p = Locate(WithExt(file, idxext));
    IndexPlace ip;
    ip.ident = p.canon + "#" + std::to_string(ordinals[p.canon]++);
    if (!p.host) ip.stub = p.canon;
    out.push_back(std::move(ip));
  }
  return out;
}

std::vector<IndexPlace> PlaceIndexes(const Desc& d, const std::string& idxext) {
  std::map<std::string, int> ordinals;
  return PlaceIndexes(d.idx, d.pfilnam, idxext, ordinals);
}

// The stored description's indexes are the permanent ones.
void RefreshPerm(Member& m) {
  std::set<std::string> perm;
  for (const IndexPlace& p : PlaceIndexes(m.desc, m.idxext)) perm.insert(p.ident);
  for (auto& [id, s] : m.stores) s->perm = perm.count(s->ident) > 0;
}

// ---- Numbers and sharing ----------------------------------------------------

int16_t PickNumbers(Instance& inst, int16_t filno, int count) {
  if (count < 1 || count > kMaxFileNo) Fail(CTERR_BADPARAM);
  auto freeRange = [&inst, count](int first) {
    for (int k = first; k < first + count; ++k)
      if (inst.files.count(static_cast<int16_t>(k))) return false;
    return true;
  };
  if (filno >= 0) {
    if (filno + count - 1 > kMaxFileNo) Fail(CTERR_FILENO);
    if (!freeRange(filno)) Fail(CTERR_INUSE);
    return filno;
  }
  for (int k = 0; k + count - 1 <= kMaxFileNo; ++k)
    if (freeRange(k)) return static_cast<int16_t>(k);
  Fail(CTERR_FILENO);
}

void Share(const std::string& key, bool exclusive) {
  Engine::Sharing& s = Engine::Get().sharing[key];
  if ((exclusive && (s.exclusive || s.shared)) || (!exclusive && s.exclusive)) {
    if (!s.exclusive && !s.shared) Engine::Get().sharing.erase(key);
    Fail(CTERR_OPEN, CTIO_CONFLICT);
  }
  ++(exclusive ? s.exclusive : s.shared);
}

void Unshare(const std::string& key, bool exclusive) {
  auto& all = Engine::Get().sharing;
  auto it = all.find(key);
  if (it == all.end()) return;
  --(exclusive ? it->second.exclusive : it->second.shared);
  if (it->second.exclusive <= 0 && it->second.shared <= 0) all.erase(it);
}

bool Shared(const std::string& key) { return Engine::Get().sharing.count(key) > 0; }

std::string MemberKey(const DataFile& f, const Member& m) { return f.path() + "|" + m.name; }

bool ModeExclusive(int32_t mode) { return !(mode & CTMODE_SHARED) && !(mode & CTMODE_READONLY); }

// ---- Opening ----------------------------------------------------------------

struct IndexOpen {
  std::string ident;
  IdxDef def;
  std::string stub;
  bool perm = false;
};

// Makes a store ready for use under `def`: rebuilt when it was kept under
// another definition or missed writes, made when missing.
Store* PrepareStore(DataFile& f, Member& m, const IndexOpen& x) {
  Store* s = m.StoreByIdent(x.ident);
  if (!s) return f.CreateStore(m, x.ident, x.def);
  const std::string sig = IndexSignature(x.def);
  if (s->sig != sig) {
    s->def = x.def;
    s->sig = sig;
    f.RebuildStore(m, *s);
  } else if (s->stale) {
    s->def = x.def;
    f.RebuildStore(m, *s);
  }
  return s;
}

// Opens a data file (or superfile member) with the given indexes under
// consecutive numbers from `filno` (negative: the first free ones).
int16_t OpenData(Instance& inst, int16_t filno, const std::shared_ptr<DataFile>& file, Member* m, int32_t mode,
                 const std::vector<IndexOpen>& idx) {
  const int16_t first = PickNumbers(inst, filno, 1 + static_cast<int>(idx.size()));
  for (const IndexOpen& x : idx)
    if (!x.stub.empty() && !FileExists(x.stub)) Fail(CTERR_OPEN, ENOENT);
  const bool exclusive = ModeExclusive(mode);
  const std::string key = MemberKey(*file, *m);
  Share(key, exclusive);
  std::vector<Store*> stores;
  try {
    for (const IndexOpen& x : idx) stores.push_back(PrepareStore(*file, *m, x));
  } catch (...) {
    Unshare(key, exclusive);
    throw;
  }
  Handle& d = inst.files[first];
  d.kind = Handle::Kind::Data;
  d.file = file;
  d.member = m;
  d.shareKey = key;
  d.exclusive = exclusive;
  d.readOnly = (mode & CTMODE_READONLY) != 0;
  for (size_t i = 0; i < idx.size(); ++i) {
    const int16_t no = static_cast<int16_t>(first + 1 + i);
    Handle& h = inst.files[no];
    h.kind = Handle::Kind::Index;
    h.file = file;
    h.member = m;
    h.dataNo = first;
    h.store = stores[i];
    if (idx[i].perm) stores[i]->perm = true;
    ++stores[i]->attached;
    d.indexes.push_back(no);
  }
  return first;
}

// The stored indexes of a member, ready to open.
std::vector<IndexOpen> StoredIndexes(const Member& m) {
  std::vector<IndexOpen> out;
  std::vector<IndexPlace> places = PlaceIndexes(m.desc, m.idxext);
  for (size_t i = 0; i < places.size(); ++i) out.push_back({places[i].ident, m.desc.idx[i], places[i].stub, true});
  return out;
}

// The member a name stands for: in a superfile host, or the one of a data file.
struct Located {
  std::shared_ptr<DataFile> file;
  Member* member = nullptr;
};

Located LocateMember(const std::string& name) {
  Place p = Locate(name);
  Located out;
  if (p.host) {
    out.file = p.host;
    out.member = p.host->FindMember(p.member);
    if (!out.member) Fail(CTERR_OPEN, ENOENT);
    return out;
  }
  if (IsStub(p.canon)) Fail(CTERR_FILEMODE);
  out.file = Engine::Get().OpenFile(p.canon);
  if (out.file->kind() != FileKind::Data) Fail(CTERR_FILEMODE);
  out.member = out.file->FindMember("");
  if (!out.member) Fail(CTERR_CORRUPT);
  return out;
}

Handle& IndexHandleOf(Instance& inst, int16_t keyno) {
  Handle& h = HandleOf(inst, keyno);
  if (h.kind != Handle::Kind::Index) Fail(CTERR_FILEMODE);
  return h;
}

void RemoveFile(const std::string& path) {
  ::unlink(path.c_str());
  ::unlink((path + "-journal").c_str());
}

// A rewrite of a closed file's description: the file must not be open anywhere.
Located LocateClosed(const ifil* d, const char* dataext, Desc& desc) {
  auto got = DescFromIfil(d);
  if (!got) Fail(CTERR_BADPARAM);
  desc = std::move(*got);
  Located at = LocateMember(WithExt(desc.pfilnam, NormExt(dataext, CT_DEFAULT_DATEXT)));
  if (Shared(MemberKey(*at.file, *at.member))) Fail(CTERR_OPEN, CTIO_CONFLICT);
  return at;
}

}  // namespace

// ---- Handles ----------------------------------------------------------------

Handle& HandleOf(Instance& inst, int16_t filno) {
  auto it = inst.files.find(filno);
  if (it == inst.files.end()) Fail(filno < 0 ? CTERR_FILENO : CTERR_NOTACTIVE);
  return it->second;
}

int16_t DataNumberOf(Instance& inst, int16_t filno) {
  Handle& h = HandleOf(inst, filno);
  if (h.kind == Handle::Kind::Index) return h.dataNo;
  if (h.kind != Handle::Kind::Data) Fail(CTERR_FILEMODE);
  return filno;
}

Handle& DataHandleOf(Instance& inst, int16_t filno) { return inst.files.at(DataNumberOf(inst, filno)); }

void CloseNumber(Instance& inst, int16_t filno, bool wholeSet) {
  Engine& e = Engine::Get();
  Handle& h = HandleOf(inst, filno);
  switch (h.kind) {
    case Handle::Kind::Index:
      if (wholeSet) return CloseNumber(inst, h.dataNo, true);
      if (auto d = inst.files.find(h.dataNo); d != inst.files.end())
        std::erase(d->second.indexes, filno);
      --h.store->attached;
      inst.files.erase(filno);
      return;
    case Handle::Kind::Data: {
      if (inst.tranNo && inst.tranWritten.count(h.member)) Fail(CTERR_TRANFILE);
      e.ReleaseLocks(inst, h.member);
      for (int16_t no : h.indexes) {
        auto it = inst.files.find(no);
        if (it == inst.files.end()) continue;
        --it->second.store->attached;
        inst.files.erase(it);
      }
      Unshare(h.shareKey, h.exclusive);
      inst.files.erase(filno);
      return;
    }
    case Handle::Kind::Host: {
      // Members of the host close with it.
      std::vector<int16_t> members;
      for (auto& [no, other] : inst.files)
        if (other.kind == Handle::Kind::Data && other.file == h.file) members.push_back(no);
      for (int16_t no : members) CloseNumber(inst, no, true);
      Unshare(h.shareKey, h.exclusive);
      inst.files.erase(filno);
      return;
    }
    case Handle::Kind::Stub:
      Unshare(h.shareKey, h.exclusive);
      inst.files.erase(filno);
      return;
  }
}

namespace ops {

int16_t CreateIfil(ifil* d, const char* dataext, const char* indxext, const xCREblk* blocks) {
  Engine& e = Engine::Get();
  Instance& inst = e.Current();
  RequireSession(inst);
  auto desc = DescFromIfil(d);
  if (!desc) Fail(CTERR_BADPARAM);
  const std::string idxext = NormExt(indxext, CT_DEFAULT_IDXEXT);
  const Place at = Locate(WithExt(desc->pfilnam, NormExt(dataext, CT_DEFAULT_DATEXT)));
  const std::vector<IndexPlace> places = PlaceIndexes(*desc, idxext);
  const int16_t first = PickNumbers(inst, d->dfilno, 1 + static_cast<int>(places.size()));
  std::set<std::string> stubs;
  for (const IndexPlace& p : places)
    if (!p.stub.empty()) stubs.insert(p.stub);
  if (at.host ? at.host->FindMember(at.member) != nullptr : FileExists(at.canon)) Fail(CTERR_DATEXISTS);
  for (const std::string& s : stubs)
    if (FileExists(s)) Fail(CTERR_IDXEXISTS);

  std::shared_ptr<DataFile> file = at.host;
  std::vector<std::string> made;
  try {
    if (!file) file = e.CreateFile(at.canon, FileKind::Data);
    Member* m = file->AddMember(at.host ? at.member : "", *desc, idxext, blocks ? blocks[0].x8mode : 0);
    for (const std::string& s : stubs) {
      WriteStub(s, at.canon);
      made.push_back(s);
    }
    std::vector<IndexOpen> idx;
    for (size_t i = 0; i < places.size(); ++i) idx.push_back({places[i].ident, desc->idx[i], places[i].stub, true});
    d->tfilno = OpenData(inst, first, file, m, desc->dfilmod, idx);
  } catch (...) {
    for (const std::string& s : made) ::unlink(s.c_str());
    if (!at.host && file) {
      file.reset();
      RemoveFile(at.canon);
    }
    throw;
  }
  file->Commit();
  return 0;
}

int16_t CreateData(int16_t filno, const char* name, int32_t reclen, int32_t filmod, const xCREblk* block) {
  Engine& e = Engine::Get();
  Instance& inst = e.Current();
  RequireSession(inst);
  if (!name || !*name || filno < 0 || reclen < 0 || reclen > kMaxRecordLength) Fail(CTERR_BADPARAM);
  PickNumbers(inst, filno, 1);
  const std::string canon = Canon(name);
  if (FileExists(canon)) Fail(CTERR_DATEXISTS);
  if (filmod & CTMODE_SUPERFILE) {
    std::shared_ptr<DataFile> file = e.CreateFile(canon, FileKind::Host);
    const bool exclusive = ModeExclusive(filmod);
    const std::string key = canon + "|host";
    Share(key, exclusive);
    Handle& h = inst.files[filno];
    h.kind = Handle::Kind::Host;
    h.file = file;
    h.shareKey = key;
    h.exclusive = exclusive;
    return 0;
  }
  std::shared_ptr<DataFile> file = e.CreateFile(canon, FileKind::Data);
  try {
    Desc desc;
    desc.pfilnam = name;
    desc.reclen = reclen;
    desc.dfilmod = filmod;
    Member* m = file->AddMember("", desc, CT_DEFAULT_IDXEXT, block ? block->x8mode : 0);
    OpenData(inst, filno, file, m, filmod, {});
  } catch (...) {
    file.reset();
    RemoveFile(canon);
    throw;
  }
  file->Commit();
  return 0;
}

int16_t OpenFile(int16_t filno, const char* name, int32_t filmod) {
  Engine& e = Engine::Get();
  Instance& inst = e.Current();
  RequireSession(inst);
  if (!name || !*name) Fail(CTERR_BADPARAM);
  if (filno < 0) Fail(CTERR_FILENO);
  PickNumbers(inst, filno, 1);
  const bool exclusive = ModeExclusive(filmod);
  if (filmod & CTMODE_SUPERFILE) {
    const std::string canon = Canon(name);
    std::shared_ptr<DataFile> file = e.OpenFile(canon);
    if (file->kind() != FileKind::Host) Fail(CTERR_FILEMODE);
    Share(canon + "|host", exclusive);
    Handle& h = inst.files[filno];
    h.kind = Handle::Kind::Host;
    h.file = file;
    h.shareKey = canon + "|host";
    h.exclusive = exclusive;
    return 0;
  }
  const Place at = Locate(name);
  if (!at.host && IsStub(at.canon)) {
    Share(at.canon + "|stub", exclusive);
    Handle& h = inst.files[filno];
    h.kind = Handle::Kind::Stub;
    h.stubPath = at.canon;
    h.shareKey = at.canon + "|stub";
    h.exclusive = exclusive;
    return 0;
  }
  Located m = LocateMember(name);
  OpenData(inst, filno, m.file, m.member, filmod, {});
  return 0;
}

int16_t OpenWithIndexes(int16_t filno, const char* name, int32_t filmod) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  if (!name || !*name) Fail(CTERR_BADPARAM);
  Located m = LocateMember(name);
  return OpenData(inst, filno, m.file, m.member, filmod, StoredIndexes(*m.member));
}

int16_t OpenIfil(ifil* d, const char* dataext, const char* indxext) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  auto desc = DescFromIfil(d);
  if (!desc) Fail(CTERR_BADPARAM);
  Located m = LocateMember(WithExt(desc->pfilnam, NormExt(dataext, CT_DEFAULT_DATEXT)));
  // Without an index extension the one the file was made with applies.
  const std::string idxext = NormExt(indxext, m.member->idxext);
  std::set<std::string> perm;
  for (const IndexPlace& p : PlaceIndexes(m.member->desc, m.member->idxext)) perm.insert(p.ident);
  std::vector<IndexPlace> places = PlaceIndexes(*desc, idxext);
  std::vector<IndexOpen> idx;
  for (size_t i = 0; i < places.size(); ++i)
    idx.push_back({places[i].ident, desc->idx[i], places[i].stub, perm.count(places[i].ident) > 0});
  d->tfilno = OpenData(inst, d->tfilno >= 0 ? d->tfilno : -1, m.file, m.member, desc->dfilmod, idx);
  return 0;
}

int16_t CloseFile(int16_t filno) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  CloseNumber(inst, filno, false);
  return 0;
}

int16_t CloseSet(int16_t datno) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  CloseNumber(inst, datno, true);
  return 0;
}

int16_t CloseIfil(ifil* d) {
  if (!d) Fail(CTERR_BADPARAM);
  return CloseSet(d->tfilno);
}

int16_t DeleteFile(int16_t filno) {
  Engine& e = Engine::Get();
  Instance& inst = e.Current();
  RequireSession(inst);
  Handle& h = HandleOf(inst, filno);
  if (!h.exclusive) Fail(CTERR_NOTEXCL);
  std::string path;
  switch (h.kind) {
    case Handle::Kind::Stub:
      path = h.stubPath;
      CloseNumber(inst, filno, true);
      if (::unlink(path.c_str()) != 0) Fail(CTERR_DELETE, static_cast<int16_t>(errno));
      return 0;
    case Handle::Kind::Index:
      Fail(CTERR_FILEMODE);
    case Handle::Kind::Data:
      if (!h.member->name.empty()) Fail(CTERR_FILEMODE);  // members of a host stay in it
      [[fallthrough]];
    case Handle::Kind::Host:
      path = h.file->path();
      CloseNumber(inst, filno, true);
      // An open transaction elsewhere may still hold the file.
      if (e.FindOpenFile(path)) Fail(CTERR_TRANFILE);
      if (::unlink(path.c_str()) != 0) Fail(CTERR_DELETE, static_cast<int16_t>(errno));
      ::unlink((path + "-journal").c_str());
      return 0;
  }
  return 0;
}

int16_t CloseByName(const char* name) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  if (!name) Fail(CTERR_BADPARAM);
  const std::string canon = Canon(name);
  std::vector<int16_t> numbers;
  for (auto& [no, h] : inst.files)
    if ((h.kind == Handle::Kind::Data || h.kind == Handle::Kind::Host) && h.file->path() == canon)
      numbers.push_back(no);
  if (numbers.empty()) Fail(CTERR_OPEN);
  for (int16_t no : numbers)
    if (inst.files.count(no)) CloseNumber(inst, no, true);
  return 0;
}

int32_t GetIfil(int16_t datno, int32_t size, void* buffer) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  const int16_t no = DataNumberOf(inst, datno);
  const Desc& desc = inst.files.at(no).member->desc;
  const size_t need = IfilBlockSize(desc);
  if (size == 0 || !buffer) return static_cast<int32_t>(need);
  if (size < 0 || static_cast<size_t>(size) < need) Fail(CTERR_BUFSIZE);
  WriteIfilBlock(desc, no, buffer);
  return static_cast<int32_t>(need);
}

int16_t PutIfil(ifil* d, const char* dataext, const char* indxext) {
  RequireSession(Engine::Get().Current());
  Desc desc;
  Located at = LocateClosed(d, dataext, desc);
  at.member->desc = std::move(desc);
  at.member->idxext = NormExt(indxext, at.member->idxext);
  at.file->SaveMember(*at.member);
  RefreshPerm(*at.member);
  return 0;
}

int16_t Rebuild(ifil* d, const char* dataext, const char* indxext, const xCREblk* blocks) {
  RequireSession(Engine::Get().Current());
  Desc desc;
  Located at = LocateClosed(d, dataext, desc);
  DataFile& f = *at.file;
  Member& m = *at.member;
  const std::string idxext = NormExt(indxext, m.idxext);
  std::vector<IndexPlace> places = PlaceIndexes(desc, idxext);
  for (const IndexPlace& p : places)
    if (!p.stub.empty() && !FileExists(p.stub)) WriteStub(p.stub, f.path());
  f.Commit();
  try {
    DataFile::WriteOp op(f);
    m.desc = desc;
    m.idxext = idxext;
    if (blocks) m.x8mode = blocks[0].x8mode;
    f.SaveMember(m);
    std::set<std::string> perm;
    for (size_t i = 0; i < places.size(); ++i) {
      perm.insert(places[i].ident);
      Store* s = m.StoreByIdent(places[i].ident);
      if (!s) {
        s = f.CreateStore(m, places[i].ident, desc.idx[i]);
      } else {
        s->def = desc.idx[i];
        s->sig = IndexSignature(s->def);
        f.RebuildStore(m, *s);
      }
      s->perm = true;
    }
    // Keys of indexes that are gone: those whose index file went with them.
    std::vector<Store*> gone;
    for (auto& [id, s] : m.stores) {
      if (perm.count(s->ident) || s->attached) continue;
      s->perm = false;
      const std::string file = s->ident.substr(0, s->ident.rfind('#'));
      if (file.find('!') == std::string::npos && !FileExists(file)) gone.push_back(s.get());
    }
    for (Store* s : gone) f.DropStore(m, s);
    op.Done();
  } catch (...) {
    f.Reload();
    throw;
  }
  return 0;
}

int16_t Compact(ifil* d, const char* dataext, const char* indxext) {
  RequireSession(Engine::Get().Current());
  Desc desc;
  Located at = LocateClosed(d, dataext, desc);
  DataFile& f = *at.file;
  Member& m = *at.member;
  (void)indxext;
  try {
    DataFile::WriteOp op(f);
    std::vector<Store*> unkept;
    for (auto& [id, s] : m.stores) {
      if (s->perm)
        f.RebuildStore(m, *s);
      else if (!s->attached)
        unkept.push_back(s.get());
    }
    for (Store* s : unkept) f.DropStore(m, s);
    op.Done();
  } catch (...) {
    f.Reload();
    throw;
  }
  f.Vacuum();
  return 0;
}

int16_t RebuildIndex(ifil* d) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  if (!d) Fail(CTERR_BADPARAM);
  Handle& h = inst.files.count(d->tfilno) ? inst.files.at(d->tfilno) : HandleOf(inst, d->dfilno);
  if (h.kind == Handle::Kind::Index) {
    h.file->RebuildStore(*h.member, *h.store);
    return 0;
  }
  if (h.kind != Handle::Kind::Data) Fail(CTERR_FILEMODE);
  for (auto& [id, s] : h.member->stores)
    if (s->Kept()) h.file->RebuildStore(*h.member, *s);
  return 0;
}

int16_t AvailableNumber(int16_t count) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  return PickNumbers(inst, -1, count);
}

int16_t Flush(int16_t filno) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& h = HandleOf(inst, filno);
  if (h.file) h.file->Commit();
  return 0;
}

int16_t GetXtdBlock(int16_t filno, xCREblk* block) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  if (!block) Fail(CTERR_BADPARAM);
  Handle& h = DataHandleOf(inst, filno);
  std::memset(block, 0, sizeof *block);
  block->x8mode = h.member->x8mode;
  return 0;
}

int64_t SerialNumber(int16_t datno) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  return DataHandleOf(inst, datno).member->serial;
}

int16_t PutHeader(int16_t filno, int64_t value, int16_t mode) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  const int16_t datno = DataNumberOf(inst, filno);
  Handle& d = inst.files.at(datno);
  if (d.readOnly) Fail(CTERR_FILEMODE);
  Member& m = *d.member;
  if (mode == CTHDR_SERIAL) {
    m.serial = value;
    m.serialDirty = true;
    return 0;
  }
  if (mode != CTHDR_ALIGN && mode != CTHDR_TRANMODE) Fail(CTERR_BADPARAM);
  int slot = 0;
  if (filno != datno) {
    auto at = std::find(d.indexes.begin(), d.indexes.end(), filno);
    slot = 1 + static_cast<int>(at - d.indexes.begin());
  }
  d.file->PutHeader(m, slot, mode, value);
  return 0;
}

int16_t AddResource(int16_t datno, const void* record, int32_t length) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& h = DataHandleOf(inst, datno);
  if (h.readOnly) Fail(CTERR_FILEMODE);
  if (!record || length < 9) Fail(CTERR_BADPARAM);
  h.file->AddResource(*h.member, std::string(static_cast<const char*>(record), static_cast<size_t>(length)));
  return 0;
}

int32_t GetResource(int16_t datno, const void* resptr, void* buffer, int32_t size, int16_t mode) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& h = DataHandleOf(inst, datno);
  if (!buffer || size < 0) Fail(CTERR_BADPARAM);
  if (mode == CTRES_FIRSTHEADER) {
    int32_t header[3];
    if (!h.file->FirstResourceHeader(*h.member, header)) Fail(CTERR_NORESOURCE);
    if (size < static_cast<int32_t>(sizeof header)) Fail(CTERR_BUFSIZE);
    std::memcpy(buffer, header, sizeof header);
    return static_cast<int32_t>(sizeof header);
  }
  if (mode != CTRES_BYNAME || !resptr) Fail(CTERR_BADPARAM);
  std::string record;
  const char* name = static_cast<const char*>(resptr);
  if (!h.file->ResourceByName(*h.member, std::string(name, strnlen(name, 4096)), record)) Fail(CTERR_NORESOURCE);
  if (record.size() > static_cast<size_t>(size)) Fail(CTERR_BUFSIZE);
  std::memcpy(buffer, record.data(), record.size());
  return static_cast<int32_t>(record.size());
}

int16_t DeleteResource(int16_t datno, const void* record) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& h = DataHandleOf(inst, datno);
  if (h.readOnly) Fail(CTERR_FILEMODE);
  if (!record) Fail(CTERR_BADPARAM);
  const auto* p = static_cast<const uint8_t*>(record);
  const auto number = static_cast<uint32_t>(LoadUnsigned(p + 4, 4));
  const char* name = reinterpret_cast<const char*>(p + 8);
  if (!h.file->DeleteResource(*h.member, number, std::string(name, strnlen(name, 4096)))) Fail(CTERR_NORESOURCE);
  return 0;
}

int16_t PutDoda(int16_t datno, const DATOBJ* doda, int16_t count) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& h = DataHandleOf(inst, datno);
  if (h.readOnly) Fail(CTERR_FILEMODE);
  auto list = DodaFromEntries(doda, count);
  if (!list) Fail(CTERR_BADPARAM);
  h.file->SetDoda(*h.member, std::move(*list));
  return 0;
}

int32_t GetDoda(int16_t datno, int32_t size, void* buffer, int16_t mode) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& h = DataHandleOf(inst, datno);
  if (mode != CTDODA_SCHEMA) Fail(CTERR_BADPARAM);
  const Doda& doda = h.member->doda;
  if (doda.empty()) Fail(CTERR_NORESOURCE);
  const size_t need = DodaBlockSize(doda);
  if (size == 0 || !buffer) return static_cast<int32_t>(need);
  if (size < 0 || static_cast<size_t>(size) < need) Fail(CTERR_BUFSIZE);
  WriteDodaBlock(doda, buffer);
  return static_cast<int32_t>(need);
}

namespace {

// Indexes added to an open data file: built from its records at once, kept
// by its handles; permanent ones join the stored description.
int16_t AddIndexes(ifil* d, bool perm) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  if (!d || d->dnumidx < 1 || d->dnumidx > kMaxIndexes || !d->ix) Fail(CTERR_BADPARAM);
  const int16_t datno = DataNumberOf(inst, d->dfilno);
  Handle& h = inst.files.at(datno);
  DataFile& f = *h.file;
  Member& m = *h.member;
  std::vector<IdxDef> defs;
  for (int i = 0; i < d->dnumidx; ++i) {
    auto x = IdxFromIidx(d->ix[i]);
    if (!x) Fail(CTERR_BADPARAM);
    defs.push_back(std::move(*x));
  }
  if (!defs[0].aidx || defs[0].aidx->empty()) Fail(CTERR_BADPARAM);
  // A permanent index takes its place after the stored ones of its file.
  std::map<std::string, int> ordinals;
  if (perm) PlaceIndexes(m.desc.idx, m.desc.pfilnam, m.idxext, ordinals);
  std::vector<IndexPlace> places = PlaceIndexes(defs, *defs[0].aidx, m.idxext, ordinals);
  std::set<std::string> stubs;
  for (const IndexPlace& p : places)
    if (!p.stub.empty()) stubs.insert(p.stub);
  for (const std::string& s : stubs)
    if (FileExists(s)) Fail(CTERR_IDXEXISTS);
  const int16_t first = PickNumbers(inst, -1, static_cast<int>(defs.size()));
  for (const IndexPlace& p : places)
    if (Store* old = m.StoreByIdent(p.ident); old && old->attached) Fail(CTERR_INUSE);

  std::vector<std::string> made;
  std::vector<Store*> stores;
  try {
    for (const std::string& s : stubs) {
      WriteStub(s, f.path());
      made.push_back(s);
    }
    for (size_t i = 0; i < places.size(); ++i) {
      if (Store* old = m.StoreByIdent(places[i].ident)) f.DropStore(m, old);
      stores.push_back(f.CreateStore(m, places[i].ident, defs[i]));
    }
    if (perm) {
      for (const IdxDef& x : defs) m.desc.idx.push_back(x);
      f.SaveMember(m);
    }
  } catch (...) {
    for (Store* s : stores) f.DropStore(m, s);
    for (const std::string& s : made) ::unlink(s.c_str());
    throw;
  }
  for (size_t i = 0; i < stores.size(); ++i) {
    const int16_t no = static_cast<int16_t>(first + i);
    Handle& x = inst.files[no];
    x.kind = Handle::Kind::Index;
    x.file = h.file;
    x.member = &m;
    x.dataNo = datno;
    x.store = stores[i];
    stores[i]->perm = perm;
    ++stores[i]->attached;
    h.indexes.push_back(no);
  }
  d->tfilno = first;
  return 0;
}

}  // namespace

int16_t TempIndex(ifil* d, const xCREblk*) { return AddIndexes(d, false); }
int16_t PermIndex(ifil* d, const xCREblk*) { return AddIndexes(d, true); }

int16_t SetCondition(int16_t keyno, const char* condition) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& h = IndexHandleOf(inst, keyno);
  std::string text = condition ? condition : "";
  std::unique_ptr<Filter> cond;
  if (!text.empty()) {
    cond = Filter::Compile(text, h.member->doda);
    if (!cond) Fail(CTERR_FILTER);
  }
  h.file->SetCondition(*h.member, *h.store, text, std::move(cond));
  return 0;
}

int32_t GetCondition(int16_t keyno, int32_t size, char* buffer) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  const std::string& text = IndexHandleOf(inst, keyno).store->condText;
  if (buffer && size > 0) {
    const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  }
  return static_cast<int32_t>(text.size());
}

int64_t IndexEntries(int16_t keyno) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& h = HandleOf(inst, keyno);
  if (h.kind == Handle::Kind::Index) return h.file->CountKeys(*h.store);
  return h.file->CountRecords(*DataHandleOf(inst, keyno).member);
}

}  // namespace ops
}  // namespace ctsi
