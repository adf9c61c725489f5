// Construction, destruction and the few run operations of the node classes
// the compiled-object stream builds. Their records are in saveload_*.cpp.
#include <algorithm>
#include <cmath>
#include <memory>

#include "lib_base/platform.h"
#include "vm/nodes/array.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/codeblockref.h"
#include "vm/values/contenttype.h"
#include "vm/env/env.h"
#include "vm/values/hashmap.h"
#include "vm/nodes/identifier.h"
#include "vm/nodes/ivstream.h"
#include "vm/nodes/ifuncall.h"
#include "vm/nodes/macroiv.h"
#include "vm/values/namedvar.h"
#include "vm/nodes/objs.h"
#include "vm/nodes/operators.h"
#include "vm/nodes/parmiv.h"
#include "vm/env/program.h"
#include "vm/env/replay.h"
#include "vm/nodes/statlist.h"
#include "vm/values/variablelist.h"
#include "vm/nodes/vars.h"
#include "vm/values/vmdiag.h"

// ---- Functions ----------------------------------------------------------------------------

tParmDefDet::tParmDefDet(const char* name_, char type_, tAnnotationRT* annotation_)
    : name(name_ ? name_ : ""), type(type_), annotation(annotation_) {
  hash = tVariableList::hashfunc(name.Str());
}

void* tInterFunctionAbs::operator new(size_t size) { return vmClassAlloc(size, "interfunct", 64); }

void tInterFunctionAbs::operator delete(void* block) { vmClassFree(block, "interfunct", 64); }

tInterFunctionAbs::~tInterFunctionAbs() {
  if (localFrame) {
    tPublicEnv* app = localFrame->app;
    if (!app || app->getMustDone())
      localFrame->resetVars(0);
    else
      localFrame->freeVars();
  }
  delete body;
  if (localFrame) {
    tPublicEnv* app = localFrame->app;
    if (localFrame->Refs() > 1) {
      // A code block still holds the frame: the application keeps it.
      localFrame->DecRefs();
      localFrame->owner(nullptr);
      if (localFrame->kind == 4 && app)
        app->LocalEnvManager()->Add(localFrame);
    } else {
      delete localFrame;
    }
  }
  delete privateFrame;
  delete staticFrame;
  delete decl4GL;
  delete constList;
}

tInstrVar* tInterFunctionAbs::ReadBody(tPublicEnv* env) {
  if (bodyLength == 0 || !env) return nullptr;
  auto* owner = dynamic_cast<tProgram*>(program);
  if (!owner) return nullptr;
  tInstrVarStream& stream = env->getInstrVarStream();
  if (!stream.loadBtv(owner->srcName.Str(), nullptr, 0, nullptr)) return nullptr;
  stream.Position(std::min(bodyOffset, stream.DataLength()));
  // The writer reached the body with the line of the function's header.
  stream.currentLine = static_cast<unsigned short>(line);
  stream.curProgram = nullptr;
  tInstrVar* read = stream.ReadInstrVar();
  if (read) read->link(program, this);
  return read;
}

tInstrVar* tInterFunctionAbs::Block(tPublicEnv* env) {
  if (body) return body;
  body = ReadBody(env);
  // A 4GL function's leading declaration binds its parameters: it leaves the
  // body and is kept apart.
  auto* owner = dynamic_cast<tProgram*>(program);
  if (body && owner && owner->eOriginalType() == 2026 && body->eType() == 2 && !decl4GL) {
    auto* list = static_cast<tStatList*>(body);
    if (list->Count() > 0 && (*list)[0]->eType() == 6) decl4GL = list->stats.Remove(0);
  }
  return body;
}

tInstrVar* tInterFunctionAbs::NewBlock(tPublicEnv* env) { return ReadBody(env); }

void* tInheritedCallDef::operator new(size_t size) { return vmClassAlloc(size, "interfunct", 170); }

void tInheritedCallDef::operator delete(void* block) { vmClassFree(block, "interfunct", 170); }

tInheritedCallDef::~tInheritedCallDef() {
  delete identifier;
  delete arguments;
}



// ---- Programs ------------------------------------------------------------------------------

tStaticEnv* tProgramAbs::staticEnv() {
  if (!statEnv) statEnv = new tStaticEnv(this);
  return statEnv;
}

tProgramAbs::~tProgramAbs() {
  if (env && statEnv) {
    for (int i = 0; statEnv->functions && i < statEnv->functions->Count(); ++i)
      env->baseFrame.unregister((*statEnv->functions)[i]);
    for (int i = 0; statEnv->classes && i < statEnv->classes->Count(); ++i)
      vmlist::RemoveFirst(env->ClassList(), (*statEnv->classes)[i]);
  }
  if (env && env->getDEZMOReplayProfiler()) {
    ReplayOutScope(env, statEnv, 3);
    ReplayOutScope(env, runFrame, 2);
  }
  delete initCall;
  delete exitCall;
  delete staticDefs;
  delete statEnv;
  delete runFrame;
}

tProgram::~tProgram() {
  // The calls are destroyed with the tree after this list: they must not
  // look for it then.
  for (int i = 0; i < calls.Count(); ++i)
    if (tFunctionCall* call = calls.Items()[i]) call->callTable = nullptr;
  calls.Destroy();
  // Blocks that outlive the program must not look for its list.
  for (int i = 0; i < codeBlocks.Count(); ++i) codeBlocks.Items()[i]->program = nullptr;
  codeBlocks.Destroy();
  if (env) vmlist::RemoveFirst(env->getProgramList(), static_cast<tProgram*>(this));
}

const char* tProgram::SrcName(const char* name) {
  if (name) srcName = tString(name);
  return srcName.Str();
}

// ---- Arrays -----------------------------------------------------------------------------------

tUniArrayElement::~tUniArrayElement() {
  delete arrayNode;
  delete subscript;
}

tUniConstArrayElement::~tUniConstArrayElement() { delete arrayNode; }


// ---- Variables ---------------------------------------------------------------------------------

tVarRefIdConst::tVarRefIdConst(const char* varName_, unsigned line_) : varName(varName_) {
  line = static_cast<int>(line_);
  if (varName) hash = static_cast<unsigned>(tVariableList::hashfunc(varName));
}

// ---- Macros --------------------------------------------------------------------------------

tMacroFunctionCall::~tMacroFunctionCall() {
  delete nameExpr;
  delete args;
}

// ---- Calls ----------------------------------------------------------------------------------------

tInterFunctionCall* tInterFunctionCall::TakeOver(tFunctionCall* call) {
  auto* copy = new tInterFunctionCall(static_cast<unsigned>(call->line), nullptr);
  copy->function = call->function;
  copy->args = call->args;
  copy->nameNode = call->nameNode;
  copy->funcName = call->funcName;
  call->args = nullptr;
  call->nameNode = nullptr;
  return copy;
}
