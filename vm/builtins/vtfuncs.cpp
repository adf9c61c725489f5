// The terminal family: raw text out to and raw bytes in from a terminal
// (telnet) session, past any screen handling. _VTOut(text) sends;
// _VTGetByte() takes the first pending byte, waiting for one;
// _VTReadBytes(wait ms, start, count) reads into the pending input and
// answers a part of it without consuming it; _VTClearBuffer() drops what is
// pending and waiting.
//
// They work on the environment's terminal connection (its tSockConn, whose
// pending input they keep) and keep the environment's inactivity clock: an
// environment idle past its timeout ends the call with the connection error
// 16 before anything is read or sent. A connection lost during a call ends
// the program (a quit) unless the link broke, which is an assertion.
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "lib_base/assertexp.h"
#include "lib_base/datetime.h"
#include "lib_base/quitexception.h"
#include "lib_base/sockets.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/builtins/builtinargs.h"
#include "vm/env/connerror.h"
#include "vm/env/publicenv.h"
#include "vm/server/builtinreg.h"

namespace {

constexpr char kFile[] = "vtfuncs";

double NowSeconds() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<double>(now.tv_sec) + now.tv_usec / 1000000.0;
}

// The environment's terminal connection; the member's "No Connection!"
// assertion when it serves no terminal.
tSockConn& Connection(tPublicEnv* app, const char* member) {
  tSockConn* conn = app->getPublicProperties().getVTConn();
  if (!conn) DoAssert(kFile, __LINE__, (std::string(member) + " - No Connection!").c_str(), 0);
  return *conn;
}

// Idle longer than the timeout: the warning line and the connection error
// 16, before the connection is touched.
void CheckInactivity(tPublicEnv* app) {
  tPublicProperties& clock = app->getPublicProperties();
  if (clock.inactiveTimeout <= 0) return;
  clock.checkedAt = NowSeconds();
  clock.idleTime = clock.checkedAt - clock.lastActivity;
  if (clock.idleTime <= clock.inactiveTimeout) return;
  vekLog(vlWarn, "\n[WARN ][SERVER] [Thread %lu] %s (INACTIVETIMEOUT %s)\n", static_cast<unsigned long>(vekThreadId()),
         vekTr("Connection finished by inactivity").Str(), "active");
  throw new tConnnErrorException(16, vekTr("Disconnection by inactivity").Str(), kFile, __LINE__);
}

void Touch(tPublicEnv* app) {
  tPublicProperties& clock = app->getPublicProperties();
  clock.lastActivity = clock.checkedAt = NowSeconds();
  clock.idleTime = 0;
}

// The two link tests, both true when the telnet link broke rather than the
// peer closing it: the descriptor is still held, and the last failure the
// connection recorded is one of a link gone bad (an orderly close records
// none).
bool LinkHeld(tSockConn& conn) { return conn.Handle() != -1; }
bool LinkFailed(tSockConn& conn) {
  switch (conn.GetLastError()) {
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    case ETIMEDOUT:
    case ENETRESET:
    case ENETDOWN:
    case EHOSTUNREACH:
      return true;
    default:
      return false;
  }
}

// A connection lost during the call: a broken link is the member's
// assertion; otherwise the warning line, the environment's quit request and
// the quit that ends the program. `spaced`: the readers' line has a blank
// before the text.
[[noreturn]] void LostConnection(tPublicEnv* app, tSockConn& conn, const char* member, bool spaced) {
  if (LinkHeld(conn) && LinkFailed(conn))
    DoAssert(kFile, __LINE__, (std::string(member) + " - Telnet Connection Broken").c_str(), 0);
  tString stamp;
  GetCurrentDateTime(stamp);
  const std::string text = std::string(member) + " - Disconnected before Send/Receive.";
  vekLog(vlWarn, spaced ? "\n[WARN ][SERVER] [%s][%s %u] %s\n" : "\n[WARN ][SERVER] [%s][%s %u]%s\n", stamp.Str(),
         vekTr("Thread").Str(), vekThreadId(), vekTr(text.c_str()).Str());
  app->quitting = 1;
  throw new tQuitException();
}

// Moves the bytes waiting on the connection into its pending input, or
// drops them; never waits.
void TakeWaiting(tSockConn& conn, bool keep) {
  char block[4096];
  while (conn.IsDataWaiting()) {
    const int n = conn.Receive(block, sizeof block, MSG_DONTWAIT, 0);
    if (n <= 0) return;
    if (keep) conn.pendingInput.Concat(block, n);
  }
}

// One byte, waiting up to `seconds` (at least 1) for it.
void WaitForByte(tSockConn& conn, int seconds) {
  char byte;
  if (conn.Receive(&byte, 1, 0, seconds) == 1) conn.pendingInput.Concat(&byte, 1);
}

void VTOut(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar*) {
  tSockConn& conn = Connection(app, "tVTOut");
  CheckInactivity(app);
  if (!conn.IsConnected(false)) LostConnection(app, conn, "tVTOut", false);
  tString text = ArgText(args, 0);
  conn.Send(const_cast<char*>(text.Str()), static_cast<unsigned>(strlen(text.Str())), 0);
  Touch(app);
}

// Waits until a byte is pending, the inactivity timeout fires or the
// connection goes; the first pending byte is taken.
void VTGetByte(tPublicEnv* app, tLocalEnv*, tStatList*, tInstrVar* result) {
  tSockConn& conn = Connection(app, "tVTGetByte");
  bool connected;
  for (;;) {
    CheckInactivity(app);
    connected = conn.IsConnected(false);
    if (!connected) break;
    if (conn.IsDataWaiting()) {
      TakeWaiting(conn, true);
      continue;
    }
    if (conn.pendingInput.Len() > 0) break;
    WaitForByte(conn, 1);
  }
  if (!connected) LostConnection(app, conn, "tVTGetByte", true);
  if (conn.pendingInput.Len() == 0) {
    *result = tString();
    return;
  }
  *result = conn.pendingInput.Copy(0, 1);
  conn.pendingInput = conn.pendingInput.Copy(1);
  Touch(app);
}

// Reads what is waiting (and, with a wait of a second or more and less
// pending than start + count, one byte more) and answers the pending
// input's part from `start` (from 1) of at most `count` bytes, leaving it
// pending.
void VTReadBytes(tPublicEnv* app, tLocalEnv*, tStatList* args, tInstrVar* result) {
  int wait = ArgWhole(args, 0);
  const int start = ArgWhole(args, 1);
  const int count = ArgWhole(args, 2);
  // Milliseconds in whole seconds: below 1,000 means no waiting.
  if (wait > 0) wait /= 1000;
  tSockConn& conn = Connection(app, "tVTReadBytes");
  CheckInactivity(app);
  bool connected;
  for (;;) {
    connected = conn.IsConnected(false);
    if (!connected) break;
    if (conn.IsDataWaiting()) {
      TakeWaiting(conn, true);
      continue;
    }
    if (wait < 1) break;
    if (conn.pendingInput.Len() < static_cast<long long>(start) + count) WaitForByte(conn, wait);
    break;
  }
  if (!connected) LostConnection(app, conn, "tVTReadBytes", true);
  if (conn.pendingInput.Len() == 0) {
    *result = tString();
    return;
  }
  // A start below 1 or a negative count is tString::Copy's assertion.
  *result = conn.pendingInput.Copy(start < 1 ? -1 : start - 1, count);
  Touch(app);
}

void VTClearBuffer(tPublicEnv* app, tLocalEnv*, tStatList*, tInstrVar*) {
  tSockConn& conn = Connection(app, "tVTClearBuffer");
  conn.pendingInput = tString();
  CheckInactivity(app);
  if (conn.IsConnected(false)) TakeWaiting(conn, false);
  Touch(app);
}

// Offsets from the family's base: a member's place in the table.
const tBuiltinMember kVTFamily[] = {
    {"_VTOut", "CR", VTOut},
    {"_VTGetByte", "", VTGetByte},
    {"_VTReadBytes", "NRNRNR", VTReadBytes},
    {"_VTClearBuffer", "", VTClearBuffer},
};

}  // namespace

void glbAddVTFunctions(int base) { glbAddFamily(kVTFamily, base); }
