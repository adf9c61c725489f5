// The database-gateway family: the 81 names programs written for the
// gateway call, registered so that such programs compile, link and run.
// Most do nothing once their arguments pass the signature check; PXSrvBuff
// traces that its statement was discontinued, PXUnique answers -2, OrderBy
// true, Ping measures the thin client's round trip, and Connect4GLYELK and
// Disconnect4GLYELK pass through the database environment's 4GL connection.
// PXSpExec and OrderBy take arguments beyond their signatures.
#include <cmath>
#include <ctime>

#include "lib_base/vektr.h"
#include "vm/builtins/builtinargs.h"
#include "vm/env/dbenvabs.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"
#include "vm/server/builtinreg.h"
#include "vm/server/serverlog.h"

namespace {

void SrvBuff(tPublicEnv* app, tLocalEnv*, tStatList*, tInstrVar*) {
  tString text("PXSrvBuff - ");
  text += vekTr("Statement Ignored - This function was discontinued.");
  LogTrace(text.Str(), app, true);
}

void Unique(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar* result) { *result = -2.0; }

void OrderBy(tPublicEnv*, tLocalEnv*, tStatList*, tInstrVar* result) { *result = static_cast<unsigned char>(1); }

// The count's round trips (4 unless a number says otherwise); the processor
// clock ticks per trip, or 0 when nothing was sent. A count below 1 sends
// nothing: taken as the unsigned quantity the round trips are counted in,
// a negative count would ask for thousands of millions of them.
void Ping(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar* result) {
  unsigned count = 4;
  if (ArgLetter(args, 0) == 'N') {
    const double asked = ArgAt(args, 0)->get_vekdouble();
    if (!(asked >= 1)) {
      *result = 0.0;
      return;
    }
    // Whole round trips, modulo 2^32.
    count = std::isinf(asked) ? 0u : static_cast<unsigned>(std::fmod(std::trunc(asked), 4294967296.0));
    if (count == 0) {
      *result = 0.0;
      return;
    }
  }
  tProtocolHandler* handler = app->getProtocolHandler();
  const clock_t started = clock();
  for (unsigned i = 0; i < count; ++i) {
    unsigned char answer = 0;
    if (handler) handler->SVEK_ISRMT64(answer, 0);
  }
  const auto ticks = static_cast<unsigned long long>(clock() - started);
  *result = static_cast<double>(static_cast<unsigned>(ticks / count));
}

// The status code of the communication area the database environment
// answers; 0 when it answers none (or the frame has no database
// environment), and no area is read then.
double Status(const tSQLCA* area) { return area ? static_cast<double>(static_cast<int>(area->sqlcode)) : 0.0; }

void Connect4GLYELK(tPublicEnv*, tLocalEnv* frame, tStatList* args, tInstrVar* result) {
  const tString name = ArgText(args, 0);
  tDBEnv* db = frame ? frame->dbEnv : nullptr;
  *result = Status(db ? db->m4GLConnect(name.Str(), 0, 0, frame) : nullptr);
}

void Disconnect4GLYELK(tPublicEnv*, tLocalEnv* frame, tStatList*, tInstrVar* result) {
  tDBEnv* db = frame ? frame->dbEnv : nullptr;
  *result = Status(db ? db->m4GLDisconnect(frame) : nullptr);
}

// Offsets from the family's base: a member's place in the table.
const tBuiltinMember kPirskFamily[] = {
    {"PXSpExec", "CR*O", InertBody, kBuiltinMoreArgs},
    {"PXSrvType", "", InertBody},
    {"PXInternal", "NRCONO", InertBody},
    {"PXConfig", "CR", InertBody},
    {"PXAPICache", "CR", InertBody},
    {"PXCommit", "NR*O", InertBody},
    {"PXSysExe", "CR", InertBody},
    {"PXSetDummy", "LR", InertBody},
    {"PXSetVIdx", "LR", InertBody},
    {"PXSpExist", "CR", InertBody},
    {"PXGenQry", "*O*OCR", InertBody},
    {"PXGenQry2", "*O*OCRAR", InertBody},
    {"PXGetDB", "", InertBody},
    {"PXCanOpen", "CRCO", InertBody},
    {"PXIsView", "CR", InertBody},
    {"PXHasView", "CR", InertBody},
    {"PXViewOne", "CRCR", InertBody},
    {"PXViewMulti", "CRCRCR", InertBody},
    {"PXViewStruct", "CRCRCR", InertBody},
    {"PXView2DB", "CRCR", InertBody},
    {"PXViewRen", "CRCR", InertBody},
    {"PXStruct", "CR", InertBody},
    {"PXDrivers", "", InertBody},
    {"PXObject", "CRCO", InertBody},
    {"PXConType", "CR", InertBody},
    {"PXLink", "COCONO", InertBody},
    {"PXUnLink", "NOLO", InertBody},
    {"PXSetPool", "CRLO", InertBody},
    {"PXGetPool", "CR", InertBody},
    {"PXPoolInfo", "", InertBody},
    {"PXSetBuff", "CRNOLO", InertBody},
    {"PXDelFile", "CRLO", InertBody},
    {"PXDelIndex", "CRCR", InertBody},
    {"PXRowCount", "", InertBody},
    {"PXSqlExec", "CRNO", InertBody},
    {"PXSqlExec2", "CRAR", InertBody},
    {"PXDBInsert", "CRCRAR", InertBody},
    {"PXRefresh", "CR", InertBody},
    {"PXQuit", "", InertBody},
    {"PXSetField", "CRCRCRNONO", InertBody},
    {"PXMultLock", "*RCO", InertBody},
    {"PXSoftLock", "NONO", InertBody},
    {"PXSoftFlush", "NONOCO", InertBody},
    {"PXSoftFree", "NO", InertBody},
    {"PXSoftList", "", InertBody},
    {"PXSrvBuff", "CR*R", SrvBuff},
    {"PXSrvMap", "CRCOLO", InertBody},
    {"PXMaxMap", "NR", InertBody},
    {"PXSqlError", "", InertBody},
    {"PXSetConn", "NR", InertBody},
    {"PXGetConn", "", InertBody},
    {"OrderBy", "*O", OrderBy, kBuiltinMoreArgs},
    {"PXIsvLock", "", InertBody},
    {"PXvLock", "CR", InertBody},
    {"PXvUnLock", "CO", InertBody},
    {"PXIsConnected", "NO", InertBody},
    {"PXSetParam", "CRCR", InertBody},
    {"PXAlter", "CRARARNO", InertBody},
    {"PXUnique", "CRCO", Unique},
    {"PXSqlFilter", "", InertBody},
    {"PXSqlSetFilter", "CR", InertBody},
    {"PXFilterEx", "CRNR", InertBody},
    {"PXSQLReplay", "NRCR", InertBody},
    {"PXGetInfo", "NRCO", InertBody},
    {"PXPing", "NO", InertBody},
    {"Ping", "NO", Ping},
    {"PXGetIO", "NR", InertBody},
    {"PXCheckup", "CO", InertBody},
    {"PXSqlPlan", "CRARNO", InertBody},
    {"PXSqlToArr", "CRARAOAOAO", InertBody},
    {"PXGetBuild", "LO", InertBody},
    {"PXApiBuild", "", InertBody},
    {"PXApiVersion", "", InertBody},
    {"PXVersion", "", InertBody},
    {"PXStmtPrep", "CR", InertBody},
    {"PXStmtQry", "NRAR", InertBody},
    {"PXStmtFree", "NR", InertBody},
    {"PXGetSID", "", InertBody},
    {"PXGetDBSID", "", InertBody},
    {"Connect4GLYELK", "CRCRNR", Connect4GLYELK},
    {"Disconnect4GLYELK", "", Disconnect4GLYELK},
};

}  // namespace

void glbAddPirskConnFunctions(int base) { glbAddFamily(kPirskFamily, base); }
