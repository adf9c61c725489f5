// The web-request environment of an application.
#include "vm/env/httpenv.h"

#include "vm/server/initglbs.h"
#include "vm/values/namedvar.h"
#include "vm/env/publicenv.h"
#include "vm/server/srvglobals.h"
#include "vm/values/variablelist.h"

tHttpEnv::tHttpEnv() {
  for (tLocalEnv& frame : frames) frame.kind = 4;
}

tHttpEnv::~tHttpEnv() {
  if (sessionLoaded) FreeSession();
}

void tHttpEnv::SetPBEnv(tPublicEnv* app) {
  for (tLocalEnv& frame : frames) frame.app = app;
}

tInstrVar* tHttpEnv::SessionIdVar() {
  tLocalEnv& session = frames[kSession];
  return session.VarList()->getVar("SESSIONID", 255, &session, 1);
}

void tHttpEnv::EmptySessionFrame() { frames[kSession].VarList()->ParkAll(); }

int tHttpEnv::LoadSession() {
  EmptySessionFrame();
  if (sessionVList) sessionVList->LoadEnvVars(sessionId.Str(), &frames[kSession]);
  tInstrVar* id = SessionIdVar();
  if (id->Type() == 'U') *id = sessionId;
  sessionLoaded = 1;
  return 1;
}

int tHttpEnv::WriteSession() {
  if (!sessionLoaded) return 1;
  // SESSIONID only says whether to keep the session; the id is the member.
  if (SessionIdVar()->Type() == 'C') {
    if (sessionVList) sessionVList->SaveEnvVars(sessionId.Str(), &frames[kSession]);
  } else if (sessionVList) {
    sessionVList->clearValue(sessionId.Str(), 0, 0);
  }
  EmptySessionFrame();
  sessionLoaded = 0;
  return 1;
}

int tHttpEnv::FreeSession() {
  if (sessionVList) sessionVList->clearValue(sessionId.Str(), sessionLoaded, 0);
  sessionLoaded = 0;
  return 1;
}

tHttpEnv* tPublicEnv::getPublicHttpEnv() {
  if (!httpEnv) httpEnv = new tHttpEnv;
  return httpEnv;
}
