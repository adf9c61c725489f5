// The work of each entry point, for the calling thread's current instance.
// Called under the engine's lock; failures throw CtError, which the entry
// points turn into their answers and the thread's codes.
#pragma once

#include <cstdint>

#include "db/ctree/ctreeapi.h"

namespace ctsi::ops {

// Threads, instances and sessions (session.cpp)
int16_t ThrdInit();
int16_t ThrdAttach();
int16_t ThrdDetach();
int16_t ThrdTerm();
int16_t IntIsam();
int16_t CloseIsam();
int16_t LockIsam(int16_t mode);
int16_t SysConfig(void* buffer);
int16_t SetExitFunc(ctExitFunc func);
int16_t RegisterInstance(const char* name);
int16_t SwitchInstance(const char* name);
int16_t UnregisterInstance(const char* name);
const char* WhichInstance();
void* InstanceBlock(const char* name);
int16_t UserCode();
int16_t IsamCode();
int16_t SystemCode();
int16_t Snapshot(int16_t action, void* buffer, int32_t size);
int32_t TranBegin(int16_t mode);
int16_t TranEnd(int16_t mode);
int16_t TranAbort();
int16_t LockRecord(int16_t datno, int16_t mode, int64_t pos);

// Files, descriptions, resources and indexes (files.cpp)
int16_t CreateIfil(ifil* d, const char* dataext, const char* indxext, const xCREblk* blocks);
int16_t CreateData(int16_t filno, const char* name, int32_t reclen, int32_t filmod, const xCREblk* block);
int16_t OpenFile(int16_t filno, const char* name, int32_t filmod);
int16_t OpenWithIndexes(int16_t filno, const char* name, int32_t filmod);
int16_t OpenIfil(ifil* d, const char* dataext, const char* indxext);
int16_t CloseFile(int16_t filno);
int16_t CloseIfil(ifil* d);
int16_t CloseSet(int16_t datno);
int16_t DeleteFile(int16_t filno);
int16_t CloseByName(const char* name);
int32_t GetIfil(int16_t datno, int32_t size, void* buffer);
int16_t PutIfil(ifil* d, const char* dataext, const char* indxext);
int16_t PutHeader(int16_t filno, int64_t value, int16_t mode);
int16_t Compact(ifil* d, const char* dataext, const char* indxext);
int16_t Rebuild(ifil* d, const char* dataext, const char* indxext, const xCREblk* blocks);
int16_t RebuildIndex(ifil* d);
int16_t AvailableNumber(int16_t count);
int16_t Flush(int16_t filno);
int16_t GetXtdBlock(int16_t filno, xCREblk* block);
int64_t SerialNumber(int16_t datno);
int16_t AddResource(int16_t datno, const void* record, int32_t length);
int32_t GetResource(int16_t datno, const void* resptr, void* buffer, int32_t size, int16_t mode);
int16_t DeleteResource(int16_t datno, const void* record);
int16_t PutDoda(int16_t datno, const DATOBJ* doda, int16_t count);
int32_t GetDoda(int16_t datno, int32_t size, void* buffer, int16_t mode);
int16_t TempIndex(ifil* d, const xCREblk* blocks);
int16_t PermIndex(ifil* d, const xCREblk* blocks);
int16_t SetCondition(int16_t keyno, const char* condition);
int32_t GetCondition(int16_t keyno, int32_t size, char* buffer);
int64_t IndexEntries(int16_t keyno);

// Records, moves, searches, filters and batches (records.cpp)
enum class Move { First, Last, Next, Prev, Equal, GreaterEqual, LessEqual };
// `plen` null: a fixed-length read of the record length; otherwise a
// variable-length read of at most *plen bytes, answering the full length.
int16_t Read(int16_t keyno, Move move, const void* target, void* buffer, int32_t* plen);
int16_t AddRecord(int16_t datno, const void* record, int32_t length, bool variable);
int16_t RewriteRecord(int16_t datno, const void* record, int32_t length, bool variable);
int16_t DeleteRecord(int16_t datno, bool variable);
int16_t ReReadFixed(int16_t datno, void* buffer);
int16_t ReReadVariable(int16_t datno, void* buffer, int32_t size);
int32_t CurrentLength(int16_t datno);
int64_t CurrentPosition(int16_t datno);
int64_t KeyPosition(int16_t keyno, const void* target);
int16_t SetFilter(int16_t datno, const char* expression);
int16_t Batch(int16_t keyno, ctBATREQ* request, void* buffer, int32_t size, int16_t mode);

}  // namespace ctsi::ops
