// Threads, instances, sessions, transactions and record locks.
#include <cstring>

#include "standins/ctree/bytes.h"
#include "standins/ctree/engine.h"
#include "standins/ctree/ops.h"

namespace ctsi {

const char* const kDefaultInstanceName = "(thread default)";

namespace {
// The engine's serial number in its configuration block.
constexpr uint32_t kEngineSerial = 0x4e524c31;
}  // namespace

Instance::Instance(std::string name, int32_t taskId) : name_(std::move(name)), taskId_(taskId) {}

void Instance::SetCodes(int16_t user, int16_t sysio, int16_t isam) {
  user_ = user;
  sysio_ = sysio;
  isam_ = isam;
  std::memcpy(block_ + CTSTATE_USERERR, &user_, 2);
  std::memcpy(block_ + CTSTATE_SYSIOERR, &sysio_, 2);
  std::memcpy(block_ + CTSTATE_ISAMERR, &isam_, 2);
}

Engine& Engine::Get() {
  // Never destroyed: threads of the program may still call in during exit.
  static Engine* engine = new Engine();
  return *engine;
}

ThreadCtx& Engine::Thread() {
  ThreadCtx& t = threads_[std::this_thread::get_id()];
  if (!t.fallback) {
    t.fallback = std::make_unique<Instance>(kDefaultInstanceName, ++nextTask);
    t.current = t.fallback.get();
  }
  return t;
}

Instance* Engine::FindInstance(ThreadCtx& t, const std::string& name) {
  auto it = t.named.find(name);
  if (it != t.named.end()) return it->second.get();
  return name == kDefaultInstanceName ? t.fallback.get() : nullptr;
}

void Engine::Shutdown(Instance& inst) {
  if (inst.tranNo) AbortTransaction(inst);
  while (!inst.files.empty()) {
    try {
      CloseNumber(inst, inst.files.begin()->first, true);
    } catch (const CtError&) {
      inst.files.erase(inst.files.begin());
    }
  }
  ReleaseLocks(inst, nullptr);
  inst.session = false;
}

void Engine::DropThread() {
  auto it = threads_.find(std::this_thread::get_id());
  if (it == threads_.end()) return;
  ThreadCtx& t = it->second;
  for (auto& [name, inst] : t.named) Shutdown(*inst);
  Shutdown(*t.fallback);
  threads_.erase(it);
}

std::shared_ptr<DataFile> Engine::FindOpenFile(const std::string& canonPath) {
  auto it = files_.find(canonPath);
  if (it == files_.end()) return nullptr;
  std::shared_ptr<DataFile> f = it->second.lock();
  if (!f) files_.erase(it);
  return f;
}

std::shared_ptr<DataFile> Engine::OpenFile(const std::string& canonPath) {
  if (auto f = FindOpenFile(canonPath)) return f;
  std::shared_ptr<DataFile> f = DataFile::Open(canonPath);
  files_[canonPath] = f;
  return f;
}

std::shared_ptr<DataFile> Engine::CreateFile(const std::string& canonPath, FileKind kind) {
  std::shared_ptr<DataFile> f = DataFile::Create(canonPath, kind);
  files_[canonPath] = f;
  return f;
}

void Engine::CommitAll() noexcept {
  for (auto& [path, weak] : files_)
    if (auto f = weak.lock()) f->CommitQuietly();
}

void Engine::ReleaseLocks(Instance& inst, Member* m) {
  for (auto it = locks.begin(); it != locks.end();) {
    if (m && it->first.first != m) {
      ++it;
      continue;
    }
    RecordLock& l = it->second;
    if (l.writer == &inst) l.writer = nullptr;
    l.readers.erase(&inst);
    if (!l.writer && l.readers.empty())
      it = locks.erase(it);
    else
      ++it;
  }
}

void RequireSession(Instance& inst) {
  if (!inst.session) Fail(CTERR_NOSESSION);
}

namespace ops {

int16_t ThrdInit() {
  Engine& e = Engine::Get();
  if (e.threadsInited) Fail(CTERR_INITED);
  e.threadsInited = true;
  return 0;
}

int16_t ThrdAttach() {
  Engine::Get().Thread();
  return 0;
}

int16_t ThrdDetach() {
  Engine::Get().DropThread();
  return 0;
}

int16_t ThrdTerm() {
  Engine::Get().threadsInited = false;
  return 0;
}

int16_t IntIsam() {
  Engine::Get().Current().session = true;
  return 0;
}

int16_t CloseIsam() {
  Engine& e = Engine::Get();
  Instance& inst = e.Current();
  if (!inst.session) Fail(CTERR_NOTACTIVE);
  e.Shutdown(inst);
  return 0;
}

int16_t LockIsam(int16_t mode) {
  Instance& inst = Engine::Get().Current();
  if (mode == CTLKISAM_QUERY) return static_cast<int16_t>(-inst.isamLockState);
  inst.isamLockState = mode;
  return 0;
}

int16_t SysConfig(void* buffer) {
  if (!buffer) Fail(CTERR_BADPARAM);
  std::memset(buffer, 0, CTSYSCFG_SIZE);
  StoreUnsigned(static_cast<uint8_t*>(buffer) + CTSYSCFG_SERIAL, 4, kEngineSerial);
  return 0;
}

int16_t SetExitFunc(ctExitFunc func) {
  Engine::Get().exitFunc = func;
  return 0;
}

int16_t RegisterInstance(const char* name) {
  if (!name || !*name) Fail(CTERR_BADPARAM);
  Engine& e = Engine::Get();
  ThreadCtx& t = e.Thread();
  if (e.FindInstance(t, name)) Fail(CTERR_INSTEXISTS);
  auto inst = std::make_unique<Instance>(name, ++e.nextTask);
  t.current = inst.get();
  t.named.emplace(name, std::move(inst));
  return 0;
}

int16_t SwitchInstance(const char* name) {
  Engine& e = Engine::Get();
  ThreadCtx& t = e.Thread();
  Instance* inst = name ? e.FindInstance(t, name) : nullptr;
  if (!inst) Fail(CTERR_NOINSTANCE);
  t.current = inst;
  return 0;
}

int16_t UnregisterInstance(const char* name) {
  Engine& e = Engine::Get();
  ThreadCtx& t = e.Thread();
  auto it = name ? t.named.find(name) : t.named.end();
  if (it == t.named.end()) Fail(CTERR_NOINSTANCE);
  Instance* caller = t.current;
  e.Shutdown(*it->second);
  t.current = caller == it->second.get() ? t.fallback.get() : caller;
  t.named.erase(it);
  return 0;
}

const char* WhichInstance() { return Engine::Get().Current().name().c_str(); }

void* InstanceBlock(const char* name) {
  Engine& e = Engine::Get();
  Instance* inst = name ? e.FindInstance(e.Thread(), name) : nullptr;
  return inst ? inst->block() : nullptr;
}

int16_t UserCode() { return Engine::Get().Current().userCode(); }
int16_t IsamCode() { return Engine::Get().Current().isamCode(); }
int16_t SystemCode() { return Engine::Get().Current().sysioCode(); }

int16_t Snapshot(int16_t action, void* buffer, int32_t size) {
  if (action != CTSNAP_TASK) Fail(CTERR_BADPARAM);
  if (!buffer || size < CTSNAP_TASKID + 4) Fail(CTERR_BUFSIZE);
  std::memset(buffer, 0, static_cast<size_t>(size));
  StoreUnsigned(static_cast<uint8_t*>(buffer) + CTSNAP_TASKID, 4, static_cast<uint32_t>(Engine::Get().Current().taskId()));
  return 0;
}

int32_t TranBegin(int16_t) {
  Engine& e = Engine::Get();
  Instance& inst = e.Current();
  RequireSession(inst);
  if (inst.tranNo) Fail(CTERR_TRANOPEN);
  inst.tranNo = ++e.nextTran;
  if (inst.tranNo <= 0) inst.tranNo = e.nextTran = 1;
  return inst.tranNo;
}

int16_t TranEnd(int16_t) {
  Instance& inst = Engine::Get().Current();
  if (!inst.tranNo) Fail(CTERR_NOTRAN);
  // The written files are made durable now; a failed commit ends nothing.
  for (const Undo& u : inst.undo) u.file->Commit();
  inst.undo.clear();
  inst.tranWritten.clear();
  inst.tranNo = 0;
  return 0;
}

}  // namespace ops

void AbortTransaction(Instance& inst) {
  // Taken back last write first. A record that another session changed since
  // is put back as it was before the transaction.
  for (auto it = inst.undo.rbegin(); it != inst.undo.rend(); ++it) {
    try {
      std::string now;
      switch (it->kind) {
        case Undo::Kind::Added:
          if (it->file->ReadRecord(*it->member, it->pos, now)) it->file->DeleteRecord(*it->member, it->pos);
          break;
        case Undo::Kind::Rewritten:
          if (it->file->ReadRecord(*it->member, it->pos, now))
            it->file->RewriteRecord(*it->member, it->pos, it->before);
          else
            it->file->PutRecordAt(*it->member, it->pos, it->before);
          break;
        case Undo::Kind::Deleted:
          it->file->PutRecordAt(*it->member, it->pos, it->before);
          break;
      }
    } catch (const CtError&) {
      // A write that cannot be taken back (a key another session took since)
      // stays; the rest are still taken back.
    }
  }
  inst.undo.clear();
  inst.tranWritten.clear();
  inst.tranNo = 0;
}

namespace ops {

int16_t TranAbort() {
  Instance& inst = Engine::Get().Current();
  if (!inst.tranNo) Fail(CTERR_NOTRAN);
  AbortTransaction(inst);
  return 0;
}

int16_t LockRecord(int16_t datno, int16_t mode, int64_t pos) {
  Engine& e = Engine::Get();
  Instance& inst = e.Current();
  RequireSession(inst);
  Handle& h = DataHandleOf(inst, datno);
  if (mode == CTLOCK_FREEALL) {
    e.ReleaseLocks(inst, h.member);
    return 0;
  }
  const auto key = std::make_pair(h.member, pos);
  auto it = e.locks.find(key);
  const RecordLock* held = it == e.locks.end() ? nullptr : &it->second;
  switch (mode) {
    case CTLOCK_WRITE:
      if (held && held->writer && held->writer != &inst) Fail(CTERR_LOCKED);
      if (held)
        for (Instance* r : held->readers)
          if (r != &inst) Fail(CTERR_LOCKED);
      e.locks[key].writer = &inst;
      return 0;
    case CTLOCK_READ:
      if (held && held->writer && held->writer != &inst) Fail(CTERR_LOCKED);
      e.locks[key].readers.insert(&inst);
      return 0;
    case CTLOCK_FREE:
    case CTLOCK_FREEREAD: {
      if (it == e.locks.end()) Fail(CTERR_NOTLOCKED);
      RecordLock& l = it->second;
      if (mode == CTLOCK_FREE && l.writer == &inst) {
        l.writer = nullptr;
      } else if (auto r = l.readers.find(&inst); r != l.readers.end()) {
        l.readers.erase(r);
      } else {
        Fail(CTERR_NOTLOCKED);
      }
      if (!l.writer && l.readers.empty()) e.locks.erase(it);
      return 0;
    }
    default:
      Fail(CTERR_BADPARAM);
  }
}

}  // namespace ops
}  // namespace ctsi
