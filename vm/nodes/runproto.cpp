#include "vm/nodes/runproto.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/env/debugger.h"
#include "vm/env/env.h"

void StatementHook(tDebugger* debugger, tLocalEnv* frame, tInstrVar* node) { DebuggerStep(debugger, frame, node); }

bool LogicalReading(tInstrVar& value) {
  switch (value.currentLetter()) {
    case 'L':
      return static_cast<unsigned char>(value) != 0;
    case 'N': {
      const double x = value.get_vekdouble();
      // Out-of-range numbers wrap as the 32-bit conversion does; NaN is 0.
      if (!(std::fabs(x) < 9.2e18)) return false;
      const auto whole = static_cast<std::int32_t>(static_cast<std::int64_t>(x));
      return (whole & 0xFF) != 0;
    }
    default:
      return false;
  }
}

bool InsideTry(tLocalEnv* frame) { return frame && frame->app && frame->app->InsideTry(); }

bool RaiseTypeMismatch(tLocalEnv* frame, int line) {
  RaiseRecoverable(frame, 2, 33, vekTr("type mismatch").Str(), line, nullptr);
  return InsideTry(frame);
}

namespace {
// "<head> <in file> <file> <at line> <line>": the position the guard reports.
tString PositionMessage(tString head, const char* inFile, const char* file, const char* atLine, const char* line) {
  for (const tString& part : {vekTr(inFile), tString(file), vekTr(atLine), tString(line)}) {
    head += " ";
    head += part;
  }
  return head;
}
}  // namespace

tGuardResult ReportAssertion(tLocalEnv* frame, int line, tAssertException* e) {
  char number[16];
  snprintf(number, sizeof number, "%u", e->line);
  tString message = PositionMessage(e->message && *e->message ? tString(e->message) : vekTr("assert failed"),
                                    "in file", e->file ? e->file : "", "at line", number);
  message += "\n";
  const int severity = e->quiet ? 2 : 3;
  delete e;
  RaiseRecoverable(frame, severity, 56, message.Str(), line, nullptr);
  tGuardResult result;
  result.caught = true;
  result.code = InsideTry(frame) ? rcTryError : rcNone;
  return result;
}

tGuardResult ReportConnError(tLocalEnv* frame, int line, tConnnErrorException* e) {
  tPublicEnv* app = frame ? frame->app : nullptr;
  if (e->kind == 16 || !app || !app->ShowSyncErrorStack()) throw e;
  char number[16];
  snprintf(number, sizeof number, "%i", e->line);
  const tString message = PositionMessage(e->message, "in file", e->file ? e->file : "NULL", "line", number);
  delete e;
  ShowException(app, message.Str(), 3, line, 1);
  tGuardResult result;
  result.caught = true;
  return result;
}

void ShowException(tPublicEnv* app, const char* message, int level, int line, unsigned char noDialog) {
  if (app)
    app->showException(message, level, line, noDialog);
  else
    vekLog(vlError, "%s (line %d)", message, line);
}
