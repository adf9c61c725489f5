// The library's exported names: the engine's entry points and the test
// control. Each entry point takes the engine's lock, counts the call and keeps
// its arguments, answers a forced result when a test asked for one, and
// otherwise runs its operation and leaves the calling thread's codes.
//
// A build may leave names out, to stand for an older engine:
//   CTSI_WITHOUT_SETFLTR, CTSI_WITHOUT_CREIFILX, CTSI_WITHOUT_CODE_READERS
//   (the three ctGet...ErrorCode readers and ctSNAPSHOT).
// The entry points are declared from the shared header's rows, so that every
// definition below is checked against them.
#define CTREE_DIRECT_PROTOTYPES
#pragma GCC visibility push(default)
#include "db/ctree/ctreeapi.h"
#pragma GCC visibility pop

#include <cstring>
#include <map>
#include <new>
#include <string>
#include <type_traits>

#include "standins/ctree/ctsi_control.h"
#include "standins/ctree/engine.h"
#include "standins/ctree/ops.h"

#define CT_EXPORT extern "C" __attribute__((visibility("default")))

namespace ctsi {
namespace {

enum EntryId {
#define CTSI_ID(name, kind) kEntry_##name,
  CTREE_ENTRY_POINTS(CTSI_ID)
#undef CTSI_ID
      kEntryCount
};

const char* const kEntryNames[] = {
#define CTSI_NAME(name, kind) #name,
    CTREE_ENTRY_POINTS(CTSI_NAME)
#undef CTSI_NAME
};

struct Slot {
  int64_t calls = 0;
  std::string args;
  int32_t forcedTimes = 0;
  int64_t forcedResult = 0;
  int16_t forcedCode = 0;
};

// Kept for the life of the process: threads may still call in while it ends.
Slot* const g_slots = new Slot[kEntryCount];
std::map<std::string, std::string>& g_userTexts = *new std::map<std::string, std::string>();

int FindEntry(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < kEntryCount; ++i)
    if (std::strcmp(kEntryNames[i], name) == 0) return i;
  return -1;
}

// ---- Argument texts ---------------------------------------------------------

struct Str {  // an input text, shown quoted
  const char* p;
};

void Put(std::string& s, Str v) {
  if (!v.p) {
    s += "null";
    return;
  }
  s += '"';
  s.append(v.p, strnlen(v.p, 256));
  s += '"';
}
template <typename T>
  requires std::is_integral_v<T>
void Put(std::string& s, T v) {
  s += std::to_string(v);
}
void Put(std::string& s, const void* p) { s += p ? "ptr" : "null"; }
void Put(std::string& s, ctExitFunc f) { s += f ? "ptr" : "null"; }

template <typename... A>
std::string Args(const A&... a) {
  std::string s;
  bool first = true;
  ((s += first ? "" : ",", first = false, Put(s, a)), ...);
  return s;
}

// ---- Calls ------------------------------------------------------------------

int16_t Code(int16_t c) { return c; }
int16_t NegCode(int16_t c) { return static_cast<int16_t>(-c); }
template <typename R>
R Zero(int16_t) {
  return R{};
}

// Runs one entry point: `fail` gives the answer of a failure from its code.
// Readers of state (`quiet`) leave the thread's codes as they are.
template <typename R, typename Body>
R Call(EntryId id, std::string args, R (*fail)(int16_t), Body&& body, bool quiet = false) {
  Engine& e = Engine::Get();
  std::lock_guard<std::recursive_mutex> lock(e.mu);
  Slot& slot = g_slots[id];
  ++slot.calls;
  slot.args = std::move(args);
  if (slot.forcedTimes > 0) {
    --slot.forcedTimes;
    if (!quiet) e.Current().SetCodes(slot.forcedCode, 0, slot.forcedCode);
    if constexpr (std::is_pointer_v<R>)
      return nullptr;
    else
      return static_cast<R>(slot.forcedResult);
  }
  int16_t code = 0, sysio = 0;
  try {
    R r = body();
    if (!quiet) e.Current().SetCodes(0, 0, 0);
    return r;
  } catch (const CtError& x) {
    code = x.code;
    sysio = x.sysio;
  } catch (const std::bad_alloc&) {
    code = CTERR_NOMEMORY;
  }
  if (!quiet) e.Current().SetCodes(code, sysio, code);
  return fail(code);
}

}  // namespace
}  // namespace ctsi

using namespace ctsi;
using ops::Move;

// ---- Threads and sessions -----------------------------------------------------

CT_EXPORT int16_t ctThrdInit(int32_t mode, int32_t flags, void* reserved) {
  return Call(kEntry_ctThrdInit, Args(mode, flags, reserved), Code, [] { return ops::ThrdInit(); });
}
CT_EXPORT int16_t ctThrdAttach(void) { return Call(kEntry_ctThrdAttach, "", Code, [] { return ops::ThrdAttach(); }); }
CT_EXPORT int16_t ctThrdDetach(void) {
  return Call(kEntry_ctThrdDetach, "", Code, [] { return ops::ThrdDetach(); }, true);
}
CT_EXPORT int16_t ctThrdTerm(void) { return Call(kEntry_ctThrdTerm, "", Code, [] { return ops::ThrdTerm(); }); }
CT_EXPORT int16_t INTISAMX(int16_t bufs, int16_t fils, int16_t sect, int16_t dbufs, int16_t userprof,
                           const char* userid, const char* userword, const char* servname) {
  // The password is not kept among the arguments.
  return Call(kEntry_INTISAMX,
              Args(bufs, fils, sect, dbufs, userprof, Str{userid}, Str{userword ? "***" : nullptr}, Str{servname}),
              Code, [] { return ops::IntIsam(); });
}
CT_EXPORT int16_t CLISAM(void) { return Call(kEntry_CLISAM, "", Code, [] { return ops::CloseIsam(); }); }
CT_EXPORT int32_t SETOPS(int32_t opsWord, int32_t value) {
  return Call(kEntry_SETOPS, Args(opsWord, value), Zero<int32_t>, [] { return int32_t{0}; });
}
CT_EXPORT int16_t LKISAM(int16_t mode) {
  return Call(kEntry_LKISAM, Args(mode), Code, [=] { return ops::LockIsam(mode); });
}
CT_EXPORT int16_t SECURITY(int16_t filno, void* buffer, int32_t size, int16_t mode) {
  return Call(kEntry_SECURITY, Args(filno, buffer, size, mode), Code, [] { return int16_t{0}; });
}
CT_EXPORT int16_t SETNODE(const char* nodename) {
  return Call(kEntry_SETNODE, Args(Str{nodename}), Code, [] { return int16_t{0}; });
}
CT_EXPORT int16_t SYSCFG(void* buffer) {
  return Call(kEntry_SYSCFG, Args(buffer), Code, [=] { return ops::SysConfig(buffer); });
}
CT_EXPORT int16_t ctSETEXITFNC(ctExitFunc func) {
  return Call(kEntry_ctSETEXITFNC, Args(func), Code, [=] { return ops::SetExitFunc(func); });
}

// ---- Instances and codes ------------------------------------------------------------

CT_EXPORT int16_t REGCTREE(const char* name) {
  return Call(kEntry_REGCTREE, Args(Str{name}), Code, [=] { return ops::RegisterInstance(name); });
}
CT_EXPORT int16_t SWTCTREE(const char* name) {
  return Call(kEntry_SWTCTREE, Args(Str{name}), Code, [=] { return ops::SwitchInstance(name); });
}
CT_EXPORT int16_t UNRCTREE(const char* name) {
  return Call(kEntry_UNRCTREE, Args(Str{name}), Code, [=] { return ops::UnregisterInstance(name); });
}
CT_EXPORT const char* WCHCTREE(void) {
  return Call(kEntry_WCHCTREE, "", Zero<const char*>, [] { return ops::WhichInstance(); }, true);
}
CT_EXPORT void* GETCTREE(const char* name) {
  return Call(kEntry_GETCTREE, Args(Str{name}), Zero<void*>, [=] { return ops::InstanceBlock(name); }, true);
}
#ifndef CTSI_WITHOUT_CODE_READERS
CT_EXPORT int16_t ctGetUserErrorCode(void) {
  return Call(kEntry_ctGetUserErrorCode, "", Code, [] { return ops::UserCode(); }, true);
}
CT_EXPORT int16_t ctGetIsamErrorCode(void) {
  return Call(kEntry_ctGetIsamErrorCode, "", Code, [] { return ops::IsamCode(); }, true);
}
CT_EXPORT int16_t ctGetSystemErrorCode(void) {
  return Call(kEntry_ctGetSystemErrorCode, "", Code, [] { return ops::SystemCode(); }, true);
}
CT_EXPORT int16_t ctSNAPSHOT(int16_t action, const char* userid, void* buffer, int32_t size) {
  return Call(kEntry_ctSNAPSHOT, Args(action, Str{userid}, buffer, size), Code,
              [=] { return ops::Snapshot(action, buffer, size); });
}
#endif
CT_EXPORT int32_t CTUSER(const char* command, char* buffer, int32_t size) {
  // Without a callback library (the normal case) the answer is CTUSER_NOCALLBACKS.
  return Call(kEntry_CTUSER, Args(Str{command}, static_cast<void*>(buffer), size), Zero<int32_t>, [=]() -> int32_t {
    auto it = command ? g_userTexts.find(command) : g_userTexts.end();
    if (it == g_userTexts.end()) return CTUSER_NOCALLBACKS;
    if (!buffer || size <= 0) Fail(CTERR_BADPARAM);
    const size_t n = std::min(it->second.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, it->second.data(), n);
    buffer[n] = 0;
    return static_cast<int32_t>(it->second.size());
  });
}

// ---- Transactions and locks -----------------------------------------------------------

CT_EXPORT int32_t TRANBEG(int16_t mode) {
  return Call(kEntry_TRANBEG, Args(mode), Zero<int32_t>, [=] { return ops::TranBegin(mode); });
}
CT_EXPORT int16_t TRANEND(int16_t mode) {
  return Call(kEntry_TRANEND, Args(mode), Code, [=] { return ops::TranEnd(mode); });
}
CT_EXPORT int16_t TRANABT(void) { return Call(kEntry_TRANABT, "", Code, [] { return ops::TranAbort(); }); }
CT_EXPORT int16_t LOKREC(int16_t datno, int16_t mode, int64_t position) {
  return Call(kEntry_LOKREC, Args(datno, mode, position), Code, [=] { return ops::LockRecord(datno, mode, position); });
}

// ---- Files --------------------------------------------------------------------------------

#ifndef CTSI_WITHOUT_CREIFILX
CT_EXPORT int16_t CREIFILX(ifil* description, const char* dataext, const char* indxext, int32_t permmask,
                           const char* groupid, const char* fileword) {
  return Call(kEntry_CREIFILX, Args(description, Str{dataext}, Str{indxext}, permmask, Str{groupid}, fileword), Code,
              [=] { return ops::CreateIfil(description, dataext, indxext, nullptr); });
}
#endif
CT_EXPORT int16_t CREIFILX8(ifil* description, const char* dataext, const char* indxext, int32_t permmask,
                            const char* groupid, const char* fileword, xCREblk* blocks) {
  return Call(kEntry_CREIFILX8,
              Args(description, Str{dataext}, Str{indxext}, permmask, Str{groupid}, fileword, blocks), Code,
              [=] { return ops::CreateIfil(description, dataext, indxext, blocks); });
}
CT_EXPORT int16_t CREDATX8(int16_t filno, const char* name, int32_t reclen, int32_t xtdsiz, int32_t filmod,
                           int32_t permmask, const char* groupid, const char* fileword, xCREblk* block) {
  return Call(kEntry_CREDATX8,
              Args(filno, Str{name}, reclen, xtdsiz, filmod, permmask, Str{groupid}, fileword, block), Code,
              [=] { return ops::CreateData(filno, name, reclen, filmod, block); });
}
CT_EXPORT int16_t OPNFILX(int16_t filno, const char* name, int32_t filmod, const char* fileword) {
  return Call(kEntry_OPNFILX, Args(filno, Str{name}, filmod, fileword), Code,
              [=] { return ops::OpenFile(filno, name, filmod); });
}
CT_EXPORT int16_t OPNRFILX(int16_t filno, const char* name, int32_t filmod, const char* fileword) {
  return Call(kEntry_OPNRFILX, Args(filno, Str{name}, filmod, fileword), NegCode,
              [=] { return ops::OpenWithIndexes(filno, name, filmod); });
}
CT_EXPORT int16_t OPNIFILX(ifil* description, const char* dataext, const char* indxext, const char* fileword) {
  return Call(kEntry_OPNIFILX, Args(description, Str{dataext}, Str{indxext}, fileword), Code,
              [=] { return ops::OpenIfil(description, dataext, indxext); });
}
CT_EXPORT int16_t CLSFIL(int16_t filno, int16_t mode) {
  return Call(kEntry_CLSFIL, Args(filno, mode), Code, [=] { return ops::CloseFile(filno); });
}
CT_EXPORT int16_t CLIFIL(ifil* description) {
  return Call(kEntry_CLIFIL, Args(description), Code, [=] { return ops::CloseIfil(description); });
}
CT_EXPORT int16_t CLRFIL(int16_t datno) {
  return Call(kEntry_CLRFIL, Args(datno), Code, [=] { return ops::CloseSet(datno); });
}
CT_EXPORT int16_t DELFIL(int16_t filno) {
  return Call(kEntry_DELFIL, Args(filno), Code, [=] { return ops::DeleteFile(filno); });
}
CT_EXPORT int16_t ctCLSNAM(const char* name, const char* fileword) {
  return Call(kEntry_ctCLSNAM, Args(Str{name}, fileword), Code, [=] { return ops::CloseByName(name); });
}
CT_EXPORT int32_t GETIFIL(int16_t datno, int32_t size, void* buffer) {
  return Call(kEntry_GETIFIL, Args(datno, size, buffer), Zero<int32_t>,
              [=] { return ops::GetIfil(datno, size, buffer); });
}
CT_EXPORT int16_t PUTIFILX(ifil* description, const char* dataext, const char* indxext, const char* fileword) {
  return Call(kEntry_PUTIFILX, Args(description, Str{dataext}, Str{indxext}, fileword), Code,
              [=] { return ops::PutIfil(description, dataext, indxext); });
}
CT_EXPORT int16_t PUTHDR(int16_t filno, int64_t value, int16_t mode) {
  return Call(kEntry_PUTHDR, Args(filno, value, mode), Code, [=] { return ops::PutHeader(filno, value, mode); });
}
CT_EXPORT int16_t CMPIFILX(ifil* description, const char* dataext, const char* indxext, const char* fileword) {
  return Call(kEntry_CMPIFILX, Args(description, Str{dataext}, Str{indxext}, fileword), Code,
              [=] { return ops::Compact(description, dataext, indxext); });
}
CT_EXPORT int16_t RBLIFILX8(ifil* description, const char* dataext, const char* indxext, int32_t permmask,
                            const char* groupid, const char* fileword, xCREblk* blocks) {
  return Call(kEntry_RBLIFILX8,
              Args(description, Str{dataext}, Str{indxext}, permmask, Str{groupid}, fileword, blocks), Code,
              [=] { return ops::Rebuild(description, dataext, indxext, blocks); });
}
CT_EXPORT int16_t RBLIIDX(ifil* description) {
  return Call(kEntry_RBLIIDX, Args(description), Code, [=] { return ops::RebuildIndex(description); });
}
CT_EXPORT int16_t AVLFILNUM(int16_t count) {
  return Call(kEntry_AVLFILNUM, Args(count), NegCode, [=] { return ops::AvailableNumber(count); });
}
CT_EXPORT int16_t CTFLUSH(int16_t filno) {
  return Call(kEntry_CTFLUSH, Args(filno), Code, [=] { return ops::Flush(filno); });
}
CT_EXPORT int16_t GETXCREBLK(int16_t filno, xCREblk* block) {
  return Call(kEntry_GETXCREBLK, Args(filno, block), NegCode, [=] { return ops::GetXtdBlock(filno, block); });
}
CT_EXPORT int64_t SERIALNUM(int16_t datno) {
  return Call(kEntry_SERIALNUM, Args(datno), Zero<int64_t>, [=] { return ops::SerialNumber(datno); });
}

// ---- Resources and field list ---------------------------------------------------------

CT_EXPORT int16_t ADDRES(int16_t datno, const void* record, int32_t length) {
  return Call(kEntry_ADDRES, Args(datno, record, length), Code,
              [=] { return ops::AddResource(datno, record, length); });
}
CT_EXPORT int32_t GETRES(int16_t datno, const void* resptr, void* buffer, int32_t size, int16_t mode) {
  return Call(kEntry_GETRES, Args(datno, resptr, buffer, size, mode), Zero<int32_t>,
              [=] { return ops::GetResource(datno, resptr, buffer, size, mode); });
}
CT_EXPORT int16_t DELRES(int16_t datno, const void* record) {
  return Call(kEntry_DELRES, Args(datno, record), Code, [=] { return ops::DeleteResource(datno, record); });
}
CT_EXPORT int16_t PUTDODA(int16_t datno, const DATOBJ* doda, int16_t count) {
  return Call(kEntry_PUTDODA, Args(datno, static_cast<const void*>(doda), count), Code,
              [=] { return ops::PutDoda(datno, doda, count); });
}
CT_EXPORT int32_t GETDODA(int16_t datno, int32_t size, void* buffer, int16_t mode) {
  return Call(kEntry_GETDODA, Args(datno, size, buffer, mode), Zero<int32_t>,
              [=] { return ops::GetDoda(datno, size, buffer, mode); });
}

// ---- Records ------------------------------------------------------------------------------

CT_EXPORT int16_t ADDREC(int16_t datno, const void* record) {
  return Call(kEntry_ADDREC, Args(datno, record), Code, [=] { return ops::AddRecord(datno, record, 0, false); });
}
CT_EXPORT int16_t ADDVREC(int16_t datno, const void* record, int32_t length) {
  return Call(kEntry_ADDVREC, Args(datno, record, length), Code,
              [=] { return ops::AddRecord(datno, record, length, true); });
}
CT_EXPORT int16_t RWTREC(int16_t datno, const void* record) {
  return Call(kEntry_RWTREC, Args(datno, record), Code, [=] { return ops::RewriteRecord(datno, record, 0, false); });
}
CT_EXPORT int16_t RWTVREC(int16_t datno, const void* record, int32_t length) {
  return Call(kEntry_RWTVREC, Args(datno, record, length), Code,
              [=] { return ops::RewriteRecord(datno, record, length, true); });
}
CT_EXPORT int16_t DELREC(int16_t datno) {
  return Call(kEntry_DELREC, Args(datno), Code, [=] { return ops::DeleteRecord(datno, false); });
}
CT_EXPORT int16_t DELVREC(int16_t datno) {
  return Call(kEntry_DELVREC, Args(datno), Code, [=] { return ops::DeleteRecord(datno, true); });
}
CT_EXPORT int16_t RRDREC(int16_t datno, void* buffer) {
  return Call(kEntry_RRDREC, Args(datno, buffer), Code, [=] { return ops::ReReadFixed(datno, buffer); });
}
CT_EXPORT int16_t REDVREC(int16_t datno, void* buffer, int32_t size) {
  return Call(kEntry_REDVREC, Args(datno, buffer, size), Code,
              [=] { return ops::ReReadVariable(datno, buffer, size); });
}
CT_EXPORT int32_t GETVLEN(int16_t datno) {
  return Call(kEntry_GETVLEN, Args(datno), Zero<int32_t>, [=] { return ops::CurrentLength(datno); });
}
CT_EXPORT int64_t GETCURP(int16_t datno) {
  return Call(kEntry_GETCURP, Args(datno), Zero<int64_t>, [=] { return ops::CurrentPosition(datno); });
}
CT_EXPORT int16_t BATSET(int16_t keyno, ctBATREQ* request, void* buffer, int32_t size, int16_t mode) {
  return Call(kEntry_BATSET, Args(keyno, static_cast<void*>(request), buffer, size, mode), Code,
              [=] { return ops::Batch(keyno, request, buffer, size, mode); });
}

// ---- Moves and searches ---------------------------------------------------------------------

#define CTSI_MOVE(NAME, VNAME, MOVE)                                                                             \
  CT_EXPORT int16_t NAME(int16_t keyno, void* buffer) {                                                          \
    return Call(kEntry_##NAME, Args(keyno, buffer), Code,                                                        \
                [=] { return ops::Read(keyno, MOVE, nullptr, buffer, nullptr); });                               \
  }                                                                                                              \
  CT_EXPORT int16_t VNAME(int16_t keyno, void* buffer, int32_t* plen) {                                          \
    return Call(kEntry_##VNAME, Args(keyno, buffer, plen ? *plen : -1), Code, [=]() -> int16_t {                 \
      if (!plen) Fail(CTERR_BADPARAM);                                                                           \
      return ops::Read(keyno, MOVE, nullptr, buffer, plen);                                                      \
    });                                                                                                          \
  }
CTSI_MOVE(FRSREC, FRSVREC, Move::First)
CTSI_MOVE(LSTREC, LSTVREC, Move::Last)
CTSI_MOVE(NXTREC, NXTVREC, Move::Next)
CTSI_MOVE(PRVREC, PRVVREC, Move::Prev)
#undef CTSI_MOVE

#define CTSI_SEARCH(NAME, VNAME, MOVE)                                                                           \
  CT_EXPORT int16_t NAME(int16_t keyno, const void* target, void* buffer) {                                      \
    return Call(kEntry_##NAME, Args(keyno, target, buffer), Code,                                                \
                [=] { return ops::Read(keyno, MOVE, target, buffer, nullptr); });                                \
  }                                                                                                              \
  CT_EXPORT int16_t VNAME(int16_t keyno, const void* target, void* buffer, int32_t* plen) {                      \
    return Call(kEntry_##VNAME, Args(keyno, target, buffer, plen ? *plen : -1), Code, [=]() -> int16_t {         \
      if (!plen) Fail(CTERR_BADPARAM);                                                                           \
      return ops::Read(keyno, MOVE, target, buffer, plen);                                                       \
    });                                                                                                          \
  }
CTSI_SEARCH(EQLREC, EQLVREC, Move::Equal)
CTSI_SEARCH(GTEREC, GTEVREC, Move::GreaterEqual)
CTSI_SEARCH(LTEREC, LTEVREC, Move::LessEqual)
#undef CTSI_SEARCH

CT_EXPORT int64_t EQLKEY(int16_t keyno, const void* target) {
  return Call(kEntry_EQLKEY, Args(keyno, target), Zero<int64_t>, [=] { return ops::KeyPosition(keyno, target); });
}
CT_EXPORT int64_t IDXENT(int16_t keyno) {
  return Call(kEntry_IDXENT, Args(keyno), Zero<int64_t>, [=] { return ops::IndexEntries(keyno); });
}
#ifndef CTSI_WITHOUT_SETFLTR
CT_EXPORT int16_t SETFLTR(int16_t datno, const char* expression) {
  return Call(kEntry_SETFLTR, Args(datno, Str{expression}), Code, [=] { return ops::SetFilter(datno, expression); });
}
#endif
CT_EXPORT int32_t GETCIDX(int16_t keyno, int32_t size, char* buffer) {
  return Call(kEntry_GETCIDX, Args(keyno, size, static_cast<void*>(buffer)),
              +[](int16_t c) { return static_cast<int32_t>(-c); },
              [=] { return ops::GetCondition(keyno, size, buffer); });
}
CT_EXPORT int16_t UPDCIDX(int16_t keyno, const char* condition) {
  return Call(kEntry_UPDCIDX, Args(keyno, Str{condition}), Code, [=] { return ops::SetCondition(keyno, condition); });
}
CT_EXPORT int16_t TMPIIDXX8(ifil* description, int32_t permmask, const char* groupid, const char* fileword,
                            xCREblk* blocks) {
  return Call(kEntry_TMPIIDXX8, Args(description, permmask, Str{groupid}, fileword, blocks), Code,
              [=] { return ops::TempIndex(description, blocks); });
}
CT_EXPORT int16_t PRMIIDX8(ifil* description, xCREblk* blocks) {
  return Call(kEntry_PRMIIDX8, Args(description, blocks), Code, [=] { return ops::PermIndex(description, blocks); });
}

// ---- Test control -------------------------------------------------------------------------

CT_EXPORT int ctsiForce(const char* entry, int64_t result, int32_t times, int16_t code) {
  std::lock_guard<std::recursive_mutex> lock(Engine::Get().mu);
  const int id = FindEntry(entry);
  if (id < 0) return -1;
  g_slots[id].forcedResult = result;
  g_slots[id].forcedTimes = times;
  g_slots[id].forcedCode = code;
  return 0;
}

CT_EXPORT int ctsiSetUserText(const char* command, const char* text) {
  std::lock_guard<std::recursive_mutex> lock(Engine::Get().mu);
  if (!command) return -1;
  if (text)
    g_userTexts[command] = text;
  else
    g_userTexts.erase(command);
  return 0;
}

CT_EXPORT int64_t ctsiCalls(const char* entry) {
  std::lock_guard<std::recursive_mutex> lock(Engine::Get().mu);
  const int id = FindEntry(entry);
  return id < 0 ? -1 : g_slots[id].calls;
}

CT_EXPORT int32_t ctsiLastArgs(const char* entry, char* buffer, int32_t size) {
  std::lock_guard<std::recursive_mutex> lock(Engine::Get().mu);
  const int id = FindEntry(entry);
  if (id < 0) return -1;
  const std::string& args = g_slots[id].args;
  if (buffer && size > 0) {
    const size_t n = std::min(args.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, args.data(), n);
    buffer[n] = 0;
  }
  return static_cast<int32_t>(args.size());
}

CT_EXPORT void ctsiReset(void) {
  std::lock_guard<std::recursive_mutex> lock(Engine::Get().mu);
  for (int i = 0; i < kEntryCount; ++i) g_slots[i] = Slot();
  g_userTexts.clear();
}

static_assert(std::is_same_v<decltype(&ctsiForce), ctsi_Force_t>);
static_assert(std::is_same_v<decltype(&ctsiSetUserText), ctsi_SetUserText_t>);
static_assert(std::is_same_v<decltype(&ctsiCalls), ctsi_Calls_t>);
static_assert(std::is_same_v<decltype(&ctsiLastArgs), ctsi_LastArgs_t>);
static_assert(std::is_same_v<decltype(&ctsiReset), ctsi_Reset_t>);

// Writes still gathering in open transactions reach the disk when the
// process ends; the library itself is never unloaded.
__attribute__((destructor)) static void CommitAtExit() {
  Engine& e = Engine::Get();
  if (e.mu.try_lock()) {
    e.CommitAll();
    e.mu.unlock();
  }
}
