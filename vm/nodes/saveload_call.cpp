// Call records and the called-function list.
//
//   built-in call    header, text: the bound function's name upper-cased
//                    (empty when unbound), node: the argument list. A call
//                    of a foldable built-in with constant arguments is
//                    written as the constant it yields instead.
//   call by name     the built-in call record with an empty name, then
//                    node: the identifier naming the function
//   method call      the call-by-name record, flag: through "_Super:",
//                    optional node: the object
//   object creation  the method-call record, node: the class-name node
//   static call      the call-by-name record, text: the program's name
//   macro call       header, node: the name expression, node: the arguments
//
// While the environment collects dependencies, loads record the names they
// call: built-in names, user-function names (code 50), ":" + method name
// (code 64), class + ":" + name for object creation, "& (MACRO)" for macro
// calls.
#include <memory>

#include "lib_base/platform.h"
#include "lib_base/vektr.h"
#include "lib_base/sortedfind.h"
#include "vm/objects/classinst.h"
#include "vm/env/env.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/macroiv.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/saveload.h"
#include "vm/nodes/statlist.h"
#include "vm/values/vmdiag.h"

using saveload::SaveNode;
using saveload::SaveOptional;

void tCallFunctionList::Add(tString* text) {
  int at = 0;
  if (SortedFind(Count(), [&](int i) { return _stricmp(Get(i)->Str(), text->Str()); }, at)) {
    delete text;
    return;
  }
  if (at >= Count())
    tAutoArray<tString>::Add(text);
  else
    Insert(text, at);
}

void RecordCalledName(tInstrVarStream* stream, const tString& name) {
  if (stream->env && stream->env->collectDeps) stream->env->CallFunctionList().Add(new tString(name));
}

namespace {

// The called name of a call read from a stream, or none when the name node
// gives no name.
bool CalledName(tFunctionCall* call, tInstrVarStream* stream, tString& name) {
  try {
    tRtErrorSuppression speculative(stream->env);
    const char* called = call->FuncName(stream->env ? &stream->env->baseFrame : nullptr, nullptr);
    name = called ? called : "";
    return true;
  } catch (tRtException* e) {
    delete e;
    return false;
  }
}

bool Collecting(tInstrVarStream* stream) { return stream->env && stream->env->collectDeps; }

}  // namespace

// ---- Built-in calls ---------------------------------------------------------------------

void tDirectFunctionCall::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  if (function && function->canOptimize() && function->checkParmsConst(args)) {
    tLocalEnv* frame = stream->env ? &stream->env->baseFrame : nullptr;
    bool ran = true;
    try {
      // The check and the call raise their errors in the compiling
      // application like any run-time error; one the application's handling
      // lets pass leaves the call as it is written.
      ran = function->checkParms(frame, args, line);
      if (ran) function->execute(stream->env, frame, args, this);
    } catch (tRtException* e) {
      delete e;
      ran = false;
    }
    if (ran) {
      tConst folded(line);
      folded.assign(*this);
      folded.save(stream);
      return;
    }
  }
  saveUnfolded(stream);
}

void tDirectFunctionCall::saveUnfolded(tInstrVarStream* stream) {
  tInstrVar::save(stream);
  tString name(function ? function->name() : "");
  name.Upper();
  stream->WriteVEKString(name);
  if (args) {
    args->save(stream);
  } else {
    tStatList none;
    none.save(stream);
  }
}

void tDirectFunctionCall::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  loadRecord(stream);
}

void tDirectFunctionCall::loadRecord(tInstrVarStream* stream) {
  tInstrVar::load(stream);
  const tString name = stream->ReadVEKString();
  tLocalEnv* frame = stream->env ? &stream->env->baseFrame : nullptr;
  function = frame && name.Len() > 0 ? frame->func(name.Str(), -1, 0, 1) : nullptr;
  if (name.Len() > 0 && (!function || function->eType() != 65)) {
    tString cause;
    if (function)
      cause.sprintf("eType = %d", function->eType());
    else
      cause = "!_function";
    tString message = vekTr("function ");
    message += name;
    message += vekTr(" has compilation problems (");
    message += cause;
    message += vekTr("). Rebuild RPO.");
    function = nullptr;
    DoAssert(saveload::kFile, 6284, message.Str(), 0);
  }
  delete args;
  args = nullptr;
  args = stream->ReadNodeAs<tStatList>();
  if (name.Len() > 0) RecordCalledName(stream, name);
}

// ---- Calls by name -------------------------------------------------------------------------

void tFunctionCall::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  // A saved call is bound again when it is next linked.
  function = nullptr;
  saveUnfolded(stream);
  if (nameNode) {
    nameNode->save(stream);
  } else {
    tIdentifier name(0u, funcName ? funcName : "");
    name.save(stream);
  }
}

void tFunctionCall::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  loadRecord(stream);
  nameNode = stream->ReadInstrVar();
  tString name;
  if (eType() == 50 && Collecting(stream) && CalledName(this, stream, name)) RecordCalledName(stream, name);
}

void tMethodCall::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tFunctionCall::save(stream);
  stream->WriteVEKBoolean(isSuper);
  SaveOptional(objectNode, stream);
}

void tMethodCall::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  loadMethodRecord(stream);
  tString name;
  if (eType() == 64 && Collecting(stream) && CalledName(this, stream, name))
    RecordCalledName(stream, tString(":") + name);
}

void tMethodCall::loadMethodRecord(tInstrVarStream* stream) {
  tFunctionCall::load(stream);
  isSuper = stream->ReadVEKBoolean();
  objectNode = saveload::LoadOptional(stream);
}

void tCreateDynObj::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tMethodCall::save(stream);
  SaveNode(classNode, stream);
}

void tCreateDynObj::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tMethodCall::load(stream);
  classNode = stream->ReadInstrVar();
  tString name;
  if (Collecting(stream) && CalledName(this, stream, name)) RecordCalledName(stream, ClassName() + ":" + name);
}

void tStaticFunctionCall::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInterFunctionCall::save(stream);
  stream->WriteVEKString(programName);
}

void tStaticFunctionCall::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInterFunctionCall::load(stream);
  programName = tString(stream->ReadVEKString());
}

void tMacroFunctionCall::save(tInstrVarStream* stream) {
  tStreamAutoSave scope(this, stream);
  tInstrVar::save(stream);
  SaveNode(nameExpr, stream);
  SaveNode(args, stream);
}

void tMacroFunctionCall::load(tInstrVarStream* stream) {
  tStreamAutoLoad scope(this, stream);
  tInstrVar::load(stream);
  nameExpr = stream->ReadInstrVar();
  args = stream->ReadInstrVar();
  RecordCalledName(stream, tString("& (MACRO)"));
}
