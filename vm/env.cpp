#include "vm/env.h"

#include <cmath>
#include <cstdio>

#include "lib_base/datetime.h"
#include "lib_base/decimal.h"
#include "vm/classinst.h"
#include "vm/corefuncs.h"
#include "vm/instrvar.h"
#include "vm/variablelist.h"

tLocalEnv::tLocalEnv(tPublicEnv* app_, unsigned char kind_) : app(app_), kind(kind_) {}

tLocalEnv::~tLocalEnv() { delete vars; }

tVariableList& tLocalEnv::Vars() {
  if (!vars) vars = new tVariableList();
  return *vars;
}

void tLocalEnv::freeVars() {
  if (!vars) return;
  for (int i = 0; i < vars->Count(); ++i) (*vars)[i]->freeVar();
}

tRtException::tRtException(int kind_, double code_, const char* message_)
    : kind(kind_), code(code_), message(message_) {}

tPublicEnv::tPublicEnv() : baseFrame(this, 0) {}

tPublicEnv::~tPublicEnv() {
  deleting = 1;
  baseFrame.freeVars();
  if (hashMapManager) {
    hashMapManager->Clear(this);
    delete hashMapManager;
  }
}

void tPublicEnv::RecoverableException(int kind, double code, const char* message, double, const char*,
                                      const char*, const char*, double, double) {
  throw new tRtException(kind, code, message);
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

tString convStr(tLocalEnv* frame, tInstrVar& value) {
  tString out;
  tPublicEnv::cValToChar(value, out, frame ? frame->app : nullptr);
  return out;
}

tSymTab& GlobalSymTab() {
  static tSymTab* table = new tSymTab();
  return *table;
}
