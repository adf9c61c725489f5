#include "vm/nodes/function.h"

#include "lib_base/assertexp.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/statlist.h"

bool bMonitoredCalls = false;

tFunction::tFunction(const char* signature_, int id_, eQBFunctionReturnType returnKind_,
                     eQBFunctionCallType callKind_)
    : id(id_),
      signature(signature_ ? signature_ : ""),
      returnKind(returnKind_),
      callKind(callKind_),
      monitored(bMonitoredCalls ? 1 : 0) {
  signature.Upper();
  signatureLength = static_cast<unsigned short>(signature.Len());
}

tFunction::~tFunction() {
  if (runningCount > 0) {
    // The virtual name is gone by now: the address is all that identifies it.
    vekLog(vlFatal, "\n[FATAL][SERVER] *** CRITICAL ERROR -- FUNCTION %p (%s) DELETED WHILE RUNNING ***\n",
           static_cast<void*>(this), "<NULL>");
    vekThrowException();
  }
}

bool tFunction::checkParmsConst(tStatList* args) {
  for (int i = 0; args && i < args->Count(); ++i)
    if (!IsConstNode((*args)[i])) return false;
  return true;
}

int tFunction::checkParms(tStatList* args) {
  const int length = signatureLength;
  const int described = (length + 1) / 2;
  int required = 0;
  for (int i = 0; i < described; ++i)
    if (2 * i + 1 < length && signature[2 * i + 1] == 'R') required = i + 1;
  const int count = args ? args->Count() : 0;
  if (count < required) return -1;
  if (count > length / 2 && !isVariadic()) return 1;
  return 0;
}

bool tFunction::checkParms(tLocalEnv* frame, tStatList* args, int line) {
  return staticCheckParms(frame, args, line, signatureLength, signature.Str(), name(), eType() == 65);
}

bool tFunction::staticCheckParms(tLocalEnv* frame, tStatList* args, int line, unsigned signatureLength,
                                 const char* signature, const char* name, bool checkTypes) {
  if (!args) return true;
  if (args->passedCount == -1) args->passedCount = args->Count();
  const int parameters = static_cast<int>(signatureLength / 2);
  while (args->Count() < parameters) args->Add(new tInstrVar());
  if (signatureLength == 0 || !checkTypes) return true;
  for (int i = 0; 2 * static_cast<unsigned>(i) < signatureLength; ++i) {
    char expected = signature[2 * i];
    if (expected == 'I') expected = 'N';
    const bool required = 2 * static_cast<unsigned>(i) + 1 < signatureLength && signature[2 * i + 1] == 'R';
    tInstrVar* argument = i < args->Count() ? (*args)[i] : nullptr;
    char actual = argument ? argument->currentLetter() : 0;
    if (actual == 'F' && expected != 'F') actual = 'N';
    if (actual == 'R' && expected != 'R') actual = 'A';
    if (expected == '*' || expected == 0) continue;
    if (!required && (actual == 'U' || actual == 0)) continue;
    if (actual == expected) continue;
    tString message = vekTr("argument #");
    message += tString().sprintf("%d", i);
    message += vekTr(" error, expected ");
    message += expected;
    message += "->";
    if (actual) message += actual;
    message += vekTr(",  function ");
    if (name) message += name;
    RaiseRecoverable(frame, 2, 1, message.Str(), line);
    return false;
  }
  return true;
}
