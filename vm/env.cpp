#include "vm/env.h"

#include <cmath>
#include <cstdio>

#include "lib_base/assertexp.h"
#include "lib_base/datetime.h"
#include "lib_base/decimal.h"
#include "lib_base/platform.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/classinst.h"
#include "vm/corefuncs.h"
#include "vm/datefrmt.h"
#include "vm/funcall.h"
#include "vm/instrvar.h"
#include "vm/instrvarcache.h"
#include "vm/ivstream.h"
#include "vm/program.h"
#include "vm/variablelist.h"

tYaccClassAbs* tPublicEnv::getYaccClass() {
  if (!yaccClass && glbYaccClassFactory) yaccClass = glbYaccClassFactory();
  return yaccClass;
}

tRtException::tRtException(int kind_, double code_, const char* message_)
    : kind(kind_), code(code_), message(message_) {}

tPublicEnv::tPublicEnv() : baseFrame(nullptr, this, nullptr, 1) {}

tPublicEnv::~tPublicEnv() {
  deleting = 1;
  baseFrame.freeVars();
  if (hashMapManager) {
    hashMapManager->Clear(this);
    delete hashMapManager;
  }
  delete stream;
  delete callFunctions;
  delete constList;
  delete rpoManager;
  delete valueCache;
  delete yaccClass;
  delete xchgConst;
  delete dateFormat;
  delete errorValue;
}

tInstrVarStream& tPublicEnv::getInstrVarStream() {
  if (!stream) stream = new tInstrVarStream(this, 256);
  return *stream;
}

tInstrVarCache& tPublicEnv::ValueCache() {
  if (!valueCache) valueCache = new tInstrVarCache();
  return *valueCache;
}

tCallFunctionList& tPublicEnv::CallFunctionList() {
  if (!callFunctions) callFunctions = new tCallFunctionList();
  return *callFunctions;
}

tProgram* tPublicEnv::loadProgram(const char* name) {
  if (IsDeleting()) {
    tString message = vekTr("Cannot load program ");
    message += name ? name : "";
    message += vekTr("on PublicEnv destructor.");
    DoAssert("publicenv", __LINE__, message.Str(), 0);
  }
  tInstrVarStream& s = getInstrVarStream();
  if (!s.loadBtv(name, nullptr, 0, nullptr)) return nullptr;
  s.curProgram = nullptr;
  tStreamable* root = s.ReadNode();
  auto* program = root->eType() == 1 ? dynamic_cast<tProgram*>(root) : nullptr;
  if (!program) {
    delete root;
    DoAssert("publicenv", __LINE__, vekTr("Invalid RPO/BIN. Please update RPO and BIN files.").Str(), 0);
  }
  return program;
}

tInstrVar* tPublicEnv::RecoverableException(int kind, double code, const char* message, double line, const char*,
                                            const char* operation, const char*, double, double) {
  lastError.severity = kind;
  lastError.genCode = code;
  lastError.description = message ? message : "";
  lastError.line = line;
  lastError.operation = operation ? operation : "";
  ++errorCount;
  if ((countRtError > 0 && kind < 3) || !(InsideTry() || errorBlock)) throw new tRtException(kind, code, message);
  if (!errorValue) errorValue = new tInstrVar();
  return errorValue;
}

void tPublicEnv::InternalFunctionCall(double, const char*, int, long) { ++profiledCalls; }

tInstrVar& tPublicEnv::getXCghConstArray() {
  if (!xchgConst) xchgConst = new tInstrVar();
  return *xchgConst;
}

void tPublicEnv::setXCghConstArray(tInstrVar& value) { getXCghConstArray().assign(value); }

tDateFrmtLst& tPublicEnv::getDateFrmLst() {
  if (!dateFormat) dateFormat = new tDateFrmtLst("mm/dd/yy");
  return *dateFormat;
}

tHashMapManager* tPublicEnv::HashMapManager() {
  if (!hashMapManager) hashMapManager = new tHashMapManager();
  return hashMapManager;
}

void tPublicEnv::cValToChar(tInstrVar& value, tString& out, tPublicEnv*) {
  char buffer[64];
  switch (value.currentLetter()) {
    case 'C':
    case 'Y':
      out = value.get_tString();
      return;
    case 'N': {
      const double x = value.get_vekdouble();
      if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 1e15)
        snprintf(buffer, sizeof buffer, "%.0f", x);
      else
        snprintf(buffer, sizeof buffer, "%.15g", x);
      out = buffer;
      return;
    }
    case 'F': {
      tDecimal* d = value.get_tDecimal();
      out = tString();
      if (d) d->toString(out, '.', -1, -1);
      return;
    }
    case 'D': {
      int y = 0, m = 0, d = 0;
      DecodeDate(static_cast<long double>(value), y, m, d, dateZero());
      if (y == 0)
        out = "  /  /    ";
      else {
        snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d, m, y);
        out = buffer;
      }
      return;
    }
    case 'L':
      out = static_cast<unsigned char>(value) ? ".T." : ".F.";
      return;
    case 'U':
      out = "NIL";
      return;
    default:
      out = tString();
      return;
  }
}

tInstrVar* RaiseRecoverable(tLocalEnv* frame, int severity, double genCode, const char* description, double line,
                            const char* operation) {
  if (!frame) throw new tRtException(severity, genCode, description);
  return frame->RecoverableException(severity, genCode, description, line, nullptr, operation);
}

void RaiseRunError(tLocalEnv* frame, const char* message) {
  if (frame && frame->app) frame->app->RecoverableException(3, 33, message);
  throw new tRtException(3, 33, message);
}

tSymTab& GlobalSymTab() {
  static tSymTab* table = new tSymTab();
  return *table;
}

// frames:
tLocalEnvManager* tPublicEnv::LocalEnvManager() {
  if (!frameManager) frameManager = std::make_unique<tLocalEnvManager>();
  return frameManager.get();
}

tInstrVar* tPublicEnv::UnRecoverableException(int kind, double code, const char* message, double line,
                                              const char*, const char* operation, const char*, double, double) {
  lastError.severity = kind;
  lastError.genCode = code;
  lastError.description = message ? message : "";
  lastError.line = line;
  lastError.operation = operation ? operation : "";
  ++errorCount;
  throw new tRtException(kind, code, message);
}
