#include "vm/builtins/ablfuncs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "lib_base/assertexp.h"
#include "lib_base/memstream.h"
#include "lib_base/threadid.h"
#include "lib_base/threads.h"
#include "vm/nodes/assign.h"
#include "vm/server/builtinreg.h"
#include "vm/values/codeblock.h"
#include "vm/values/hashmap.h"
#include "vm/env/localenv.h"
#include "vm/nodes/macro.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/saveload.h"
#include "vm/env/sqlca.h"
#include "vm/nodes/statlist.h"

namespace {

constexpr char kFile[] = "ablfuncs.cpp";

bool IsNumber(tInstrVar* value) { return value && value->currentLetter() == 'N'; }

// A number truncated toward zero, held inside the 64-bit range (NaN is 0).
long long Whole(double number) {
  if (std::isnan(number)) return 0;
  if (number >= 9.2233720368547758e18) return LLONG_MAX;
  if (number <= -9.2233720368547758e18) return LLONG_MIN;
  return static_cast<long long>(number);
}

long long Whole(tInstrVar* value) { return value ? Whole(value->get_vekdouble()) : 0; }

// The stream offset of a 1-based position argument, or -1 when there is no
// usable position: missing, not a number, below 1, or past what an offset
// can address. (The stream reads -1 as "at the cursor", so it must never
// reach a read or a write.)
int Offset(tInstrVar* position, unsigned width) {
  if (!IsNumber(position)) return -1;
  const long long p = Whole(position);
  if (p < 1 || p - 1 > static_cast<long long>(INT_MAX) - width) return -1;
  return static_cast<int>(p - 1);
}

void SetNumber(tInstrVar* result, double number) {
  if (result) *result = number;
}

// Up to four bytes from `offset` on, the byte at the highest position the
// most significant, whatever the buffer's byte order; later bytes would
// only shift out of the 32-bit accumulator.
int LittleEndianBytes(TMemoryStream& buffer, int offset, long long count) {
  unsigned accumulator = 0;
  const long long kept = count < 4 ? count : 4;
  for (long long i = 0; i < kept && offset + i <= INT_MAX; ++i) {
    unsigned char byte = 0;
    buffer.Read(&byte, 1, static_cast<int>(offset + i));
    accumulator |= static_cast<unsigned>(byte) << (8 * i);
  }
  return static_cast<int>(accumulator);
}

void SetSize(tMemPtrClass& object, tInstrVar* size) {
  const long long n = Whole(size);
  const int recorded = n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
  TMemoryStream& buffer = *object.memBuffer;
  // A negative size leaves the buffer alone: as an unsigned total it would
  // ask for gigabytes.
  if (IsNumber(size) && recorded >= 0) {
    const unsigned before = buffer.DataLength();
    buffer.BufferSize(buffer.HeaderSize() + static_cast<unsigned>(recorded), true);
    // Bytes the buffer gains read as zero, not as what the memory held.
    if (buffer.DataLength() > before)
      memset(buffer.Data() + buffer.HeaderSize() + before, 0, buffer.DataLength() - before);
  }
  object.memSize = recorded;
}

void ToString(tMemPtrClass& object, tInstrVar* result) {
  if (object.memSize < 0) DoAssert(kFile, __LINE__, "MEMPTR toString: negative size", 0);
  // Exactly the recorded size, zero bytes included; a size above the data
  // (recorded without a resize) reads zeros past it.
  TMemoryStream& buffer = *object.memBuffer;
  std::string bytes(static_cast<size_t>(object.memSize), '\0');
  memcpy(bytes.data(), buffer.Data() + buffer.HeaderSize(), std::min<size_t>(bytes.size(), buffer.DataLength()));
  if (result) *result = tString(bytes.data(), 0, bytes.size());
}

}  // namespace

// ---- MEMPTR ---------------------------------------------------------------------------------

tMemPtrClass::tMemPtrClass(tLocalEnv* frame) : tClassInstance(frame), memBuffer(new TMemoryStream()) {}

tMemPtrClass::~tMemPtrClass() {
  UnlinkAllRefList();
  delete memBuffer;
}

tMemPtrInt::tMemPtrInt() : tClassInterface("MEMPTR", "tClassInstance", 1, nullptr, 0, nullptr, nullptr) {
  static const struct {
    const char* name;
    const char* signature;
  } kMethods[] = {
      {"New", "NO"},           {"Set_Size", "NR"},  {"Put_String", "CRNRNO"}, {"toString", ""},
      {"Get_String", "NR"},    {"Get_Size", ""},    {"Put_Int64", "NRNRNO"},  {"Get_Int64", "NR"},
      {"Put_Byte", "NR"},      {"Get_Byte", "NR"},  {"Put_Short", "NR"},      {"Get_Short", "NR"},
      {"Get_Bytes", "NR"},     {"SET_BYTE_ORDER", "NR"}, {"GET_BYTE_ORDER", "NR"},
  };
  for (int i = 0; i < static_cast<int>(sizeof kMethods / sizeof kMethods[0]); ++i)
    AddMethod(new tMethod(kMethods[i].name, kMethods[i].signature, i));
}

void tMemPtrInt::MethodCall(tLocalEnv* frame, tClassInstance* object, int index, tStatList* arguments,
                            tInstrVar* result) {
  if (index == mNew) {
    auto* created = new tMemPtrClass(frame);
    created->ClassIntf(frame ? frame->cls("MEMPTR", 1) : this);
    if (result)
      result->assignObj(created);
    else
      delete created;
    return;
  }
  auto* memPtr = dynamic_cast<tMemPtrClass*>(object);
  if (!memPtr) return;
  TMemoryStream& buffer = *memPtr->memBuffer;
  tInstrVar* first = ArgAt(arguments, 0);
  tInstrVar* second = ArgAt(arguments, 1);
  switch (index) {
    case mSetSize:
      SetSize(*memPtr, first);
      return;
    case mGetSize:
      SetNumber(result, memPtr->memSize);
      return;
    case mToString:
      ToString(*memPtr, result);
      return;
    case mGetByteOrder:
      SetNumber(result, buffer.swapBytes ? 2 : 1);
      return;
    default:
      break;
  }
  // The rest read their first argument, which must be a number (a text
  // for Put_String).
  if (index == mPutString ? !(first && first->currentLetter() == 'C') : !IsNumber(first)) return;
  switch (index) {
    case mSetByteOrder:
      buffer.swapBytes = Whole(first) == 2 ? 1 : 0;
      break;
    case mPutString:
      if (const int at = Offset(second, 1); at >= 0) {
        const tString text = first->get_tString();
        if (static_cast<long long>(at) + text.Len() < INT_MAX) buffer.WriteVEKString(text, at);
      }
      break;
    case mGetString: {
      const int at = Offset(first, 1);
      if (result) *result = at >= 0 ? tString(buffer.ReadVEKString(at, false)) : tString();
      break;
    }
    case mPutByte:
      if (const int at = Offset(second, 1); at >= 0)
        buffer.WriteVEKByte(static_cast<unsigned char>(Whole(first) & 0xFF), at);
      break;
    case mPutShort:
      if (const int at = Offset(second, 2); at >= 0)
        buffer.WriteVEKShort(static_cast<short>(static_cast<unsigned short>(Whole(first) & 0xFFFF)), at);
      break;
    case mPutInt64:
      if (const int at = Offset(second, 8); at >= 0) buffer.WriteVEKInt64(Whole(first), at);
      break;
    case mGetByte: {
      const int at = Offset(first, 1);
      SetNumber(result, at >= 0 ? buffer.ReadVEKByte(at, false) : 0);
      break;
    }
    case mGetShort: {
      const int at = Offset(first, 2);
      SetNumber(result, at >= 0 ? buffer.ReadVEKShort(at, false) : 0);
      break;
    }
    case mGetInt64: {
      const int at = Offset(first, 8);
      SetNumber(result, at >= 0 ? static_cast<double>(buffer.ReadVEKInt64(at, false)) : 0);
      break;
    }
    case mGetBytes: {
      SetNumber(result, 0);
      const int at = Offset(first, 1);
      const long long count = IsNumber(second) ? Whole(second) : 0;
      if (at >= 0 && count > 0) SetNumber(result, LittleEndianBytes(buffer, at, count));
      break;
    }
    default:
      break;
  }
}

// ---- Built-ins ------------------------------------------------------------------------------

void tHaltAbl::staticExecute(tPublicEnv*, tLocalEnv*, tStatList* args, tInstrVar*) {
  tInstrVar* message = ArgAt(args, 0);
  const tString text = message && message->currentLetter() == 'C' ? message->get_tString() : tString("halt abl");
  DoAssert(kFile, __LINE__, text.Str(), 0);
}

void tAblRecoverableException::staticExecute(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar* result) {
  if (!app) return;
  tInstrVar* message = ArgAt(args, 0);
  tInstrVar* number = ArgAt(args, 1);
  const tString description = message && message->currentLetter() == 'C' ? message->get_tString() : tString();
  const double code = 10000 + (number ? number->get_vekdouble() : 0);
  tInstrVar* answer = app->RecoverableException(2, code, description.Str(), app->getSourceLine());
  if (answer && result && answer != result) result->assign(*answer);
}

static const char* AvailableSignature() {
  static const tString signature = [] {
    tString text("JO");
    for (int i = 0; i < 27; ++i) text += "J*";
    return text;
  }();
  return signature.Str();
}

tAblAvailable::tAblAvailable(int id) : tAblBuiltin("AblAvailable", AvailableSignature(), id, staticExecute) {}

void tAblAvailable::staticExecute(tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* result) {
  bool available = false;
  for (int i = 0; args && i < args->Count(); ++i) {
    tInstrVar* buffer = (*args)[i];
    if (!buffer || buffer->currentLetter() != 'J') continue;
    if (tHashMap* record = buffer->get_tJsonObj()) {
      tInstrVar member;
      record->GetProperty(tString("AVAILABLE"), frame, member, 0);
    }
    available = SQLCA().sqlcode != 100;
  }
  if (result) *result = static_cast<unsigned char>(available ? 1 : 0);
}

void glbAddAblFunctions(int base) {
  glbIntFuncLst->Add(new tHaltAbl(base + 199));
  glbIntFuncLst->Add(new tAblRecoverableException(base + 200));
  glbIntFuncLst->Add(new tAblAvailable(base + 201));
}

// ---- NO-ERROR -------------------------------------------------------------------------------

namespace {

// The running thread's chain of signal-recovery frames, none outside the
// engine's own threads.
tSignalContext* RunningThreadSignals() {
  tThread* thread = glbThreadList ? glbThreadList->FindThread(vekThreadId()) : nullptr;
  return thread ? thread->SignalContext() : nullptr;
}

// The application's no-error mode, switched off however the statement ends.
class tNoErrorMode {
 public:
  explicit tNoErrorMode(tPublicEnv* app_) : app(app_) { app->SetNoError(1); }
  ~tNoErrorMode() { app->SetNoError(0); }
  tNoErrorMode(const tNoErrorMode&) = delete;
  tNoErrorMode& operator=(const tNoErrorMode&) = delete;

 private:
  tPublicEnv* app;
};

void ClearErrorStatus(tLocalEnv* env, int line) {
  tMacroAbs macro(line);
  if (!macro.doIt(tNoErrorStmt::kClearStatus, env, nullptr, 1, nullptr)) return;
  tCodeBlock* block = macro.currentLetter() == 'B' ? macro.get_tCodeBlock() : nullptr;
  if (!block) return;
  tManageSignal recovery(RunningThreadSignals(), kFile, __LINE__);
  struct tPop {
    tManageSignal& frame;
    ~tPop() {
      if (frame.context) frame.context->frames = frame.previous;
    }
  } pop{recovery};
  block->_eval();
}

}  // namespace

tNoErrorStmt::~tNoErrorStmt() { delete guarded; }

int tNoErrorStmt::run(tLocalEnv* env, tDebugger* debugger) {
  tPublicEnv* app = env ? env->app : nullptr;
  if (!app) return guarded ? guarded->run(env, debugger) : 0;
  tNoErrorMode mode(app);
  ClearErrorStatus(env, line);
  if (guarded && guarded->eType() == 36) {
    // The target's value from before the statement, for the bookkeeping.
    if (tInstrVar* target = static_cast<tAssign*>(guarded)->target) {
      target->run(env, debugger);
      app->savedValue.assign(*target);
    }
  }
  if (guarded) guarded->run(env, debugger);
  return 0;
}

void tNoErrorStmt::link(tProgramAbs* program, tInterFunctionAbs* function) {
  if (guarded) guarded->link(program, function);
}

void tNoErrorStmt::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  saveload::SaveOptional(guarded, stream);
}

void tNoErrorStmt::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  guarded = saveload::LoadOptional(stream);
}
