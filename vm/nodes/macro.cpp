// Run-time compilation: the cached and the registering roads, the cache of
// each application and the 4GL call replacement.
#include "vm/nodes/macro.h"

#include <cstring>

#include "lib_base/vektr.h"
#include "vm/nodes/factory.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/ifuncall.h"
#include "vm/env/localenv.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/nodes/statlist.h"

namespace {

// Byte order of the keys; the cache compares exact texts, so that 'abc' and
// 'ABC' (a string literal differing in case) never share a tree.
int CompareKeys(const tString& a, const tString& b) {
  const int shorter = a.Len() < b.Len() ? a.Len() : b.Len();
  const int order = memcmp(a.Str(), b.Str(), static_cast<size_t>(shorter));
  if (order != 0) return order;
  return a.Len() - b.Len();
}

// Gives back what a run took, whichever way the run ends.
class tMacroRunScope {
 public:
  tMacroRunScope(tMacroArrayBuffer& cache_, tMacroEle* entry_) : cache(cache_), entry(entry_) { ++cache.depth; }
  ~tMacroRunScope() {
    --cache.depth;
    if (entry) --entry->useCount;
  }
  tMacroRunScope(const tMacroRunScope&) = delete;
  tMacroRunScope& operator=(const tMacroRunScope&) = delete;

 private:
  tMacroArrayBuffer& cache;
  tMacroEle* entry;
};

// Puts the frame's declaration mode back, also when the run throws.
class tFrameModeScope {
 public:
  tFrameModeScope(tLocalEnv* frame_, unsigned char mode) : frame(frame_), saved(frame_->declScope) {
    frame->declScope = mode;
  }
  ~tFrameModeScope() { frame->declScope = saved; }
  tFrameModeScope(const tFrameModeScope&) = delete;
  tFrameModeScope& operator=(const tFrameModeScope&) = delete;

 private:
  tLocalEnv* frame;
  unsigned char saved;
};

// Moves the compiled statements out of `program` into `list`, which must
// not hold any.
void TakeStatements(tProgramAbs* program, tStatList* list) {
  list->stats.Destroy();
  list->moveInstr(program);
}

void ReplaceInterop(tInstrVar*& tree, tLocalEnv* env) {
  if (tree->eType() != 2) {
    tree = tMacroAbs::replaceInteropInstruction(tree, env);
    return;
  }
  auto* list = static_cast<tStatList*>(tree);
  for (int i = 0; i < list->Count(); ++i)
    list->stats.Items()[i] = tMacroAbs::replaceInteropInstruction((*list)[i], env);
}

}  // namespace

// ---- The node ------------------------------------------------------------------------------

bool tMacroAbs::doIt(const char* text, tLocalEnv* env, tDebugger* debugger, unsigned char currentFrame,
                     tStatList* list) {
  if (!env || !env->app) return false;
  return doItCached(text, env, debugger, currentFrame, list);
}

void tMacroAbs::BuildSource(const char* text) {
  source = "(";
  if (hasAffixes) {
    // An affix ends at its first NUL.
    if (static_cast<int>(strlen(prefix.Str())) < prefix.Len()) prefix = tString(prefix.Str());
    if (static_cast<int>(strlen(suffix.Str())) < suffix.Len()) suffix = tString(suffix.Str());
    source += prefix;
  }
  if (text) source += text;
  if (hasAffixes) source += suffix;
  source += ")";
}

void tMacroAbs::RaiseCompileError(tLocalEnv* env, const tString& message) {
  if (env->app->getCountRtError() != 0) return;
  tString text;
  text.sprintf("%s (%s):%s", vekTr("invalid macro source").Str(), message.Str(), source.Str());
  if (tInstrVar* answer = env->RecoverableException(2, 55, text.Str(), line)) assign(*answer);
}

void tMacroAbs::RunTree(tInstrVar* tree, tLocalEnv* env, tDebugger* debugger, unsigned char currentFrame) {
  {
    tFrameModeScope mode(env, currentFrame ? 8 : 9);
    tree->linkedRun = linkedRun;
    tree->run(env, debugger);
  }
  // As an assignment target the node stands for the variable the text names.
  if (linkedRun)
    assignRef(*tree);
  else
    assign(*tree);
}

bool tMacroAbs::doItCached(const char* text, tLocalEnv* env, tDebugger* debugger, unsigned char currentFrame,
                           tStatList* list) {
  BuildSource(text);
  tPublicEnv* app = env->app;
  tMacroArrayBuffer& cache = app->getMacroArray();
  if (cache.depth >= tMacroArrayBuffer::kMaxDepth) {
    tString message = vekTr("stack depth overflow in macro");
    message += " ";
    message += source;
    if (tInstrVar* answer = env->RecoverableException(3, 56, message.Str(), line)) assign(*answer);
    return false;
  }
  tMacroEle* entry = list ? nullptr : cache.getMacroArrayBufferRef(source);
  if (entry && entry->useCount > 0) {
    // The same text runs further up the stack: its tree is busy.
    tMacroRunScope running(cache, nullptr);
    return doItReg(text, env, debugger, currentFrame, nullptr);
  }
  if (entry) ++entry->useCount;
  tMacroRunScope running(cache, entry);
  tInstrVar* tree = entry ? entry->tree : nullptr;
  if (tree) {
    tree->ForceSourceLine(static_cast<unsigned>(line));
    tree->reset();
  } else {
    tProgramAbs* program = app->getMacroProgram();
    program->deleteInstr();
    int errorLine = 0;
    int errorColumn = 0;
    tString message;
    if (!program->compile(source.Str(), app, errorLine, errorColumn, message, line - 1, 0, 0)) {
      program->deleteInstr();
      RaiseCompileError(env, message);
      return false;
    }
    if (list) {
      TakeStatements(program, list);
      tree = list;
    } else if (program->Count() == 1) {
      tree = program->stats.Remove(0);
    } else {
      auto* all = new tStatList(0u);
      TakeStatements(program, all);
      tree = all;
    }
    ReplaceInterop(tree, env);
    if (entry) entry->tree = tree;
  }
  RunTree(tree, env, debugger, currentFrame);
  return true;
}

bool tMacroAbs::doItReg(const char* text, tLocalEnv* env, tDebugger* debugger, unsigned char currentFrame,
                        tStatList* list) {
  if (!env || !env->app) return false;
  tStatList local(0u);
  tStatList* runList = list ? list : &local;
  tProgramAbs program(env->app);
  BuildSource(text);
  int errorLine = 0;
  int errorColumn = 0;
  tString message;
  if (!program.compile(source.Str(), env->app, errorLine, errorColumn, message, line, 0, 0)) {
    RaiseCompileError(env, message);
    return false;
  }
  TakeStatements(&program, runList);
  tInstrVar* tree = runList;
  ReplaceInterop(tree, env);
  RunTree(tree, env, debugger, currentFrame);
  return true;
}

tInstrVar* tMacroAbs::replaceInteropInstruction(tInstrVar* node, tLocalEnv* env) {
  if (!node || node->eType() != 50 || !env || !env->app) return node;
  auto* call = static_cast<tInterFunctionCall*>(node);
  const char* name = call->FuncName(&env->app->baseFrame, nullptr);
  if (!name || !strstr(name, "_4GL_")) return node;
  // Placeholder: in a Norel application the call goes through the 4GL
  // kernel's interop node, which replaces this early return.
  if (!env->app->getRudexApp()) return node;
  auto* replacement = new t4GLInterFunctionCall(static_cast<unsigned>(call->line), nullptr);
  replacement->SetFuncName(tString(strlen(name) > 5 ? name + 5 : "").Str());
  replacement->args = call->args;
  call->args = nullptr;
  delete call;
  return replacement;
}

// ---- The cache -------------------------------------------------------------------------------

tMacroEle::~tMacroEle() { delete tree; }

tMacroEle* tMacroArrayBuffer::getMacroArrayBufferRef(const tString& source) {
  if (Count() > kMaxEntries) cleanUp();
  int low = 0;
  int high = Count() - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int order = CompareKeys(Items()[middle]->key, source);
    if (order < 0)
      low = middle + 1;
    else if (order > 0)
      high = middle - 1;
    else
      return Items()[middle];
  }
  auto* entry = new tMacroEle;
  entry->key = source;
  if (low >= Count())
    Add(entry);
  else
    Insert(entry, low);
  return entry;
}

void tMacroArrayBuffer::cleanUp() {
  for (int i = Count() - 1; i >= 0; --i) {
    if (Items()[i]->useCount != 0) continue;
    delete Remove(i);
  }
}

// ---- The application's side --------------------------------------------------------------------

tMacroArrayBuffer& tPublicEnv::getMacroArray() {
  if (!macroArray) macroArray = new tMacroArrayBuffer;
  return *macroArray;
}

tProgramAbs* tPublicEnv::getMacroProgram() {
  if (!macroProgram) macroProgram = new tProgramAbs(this);
  return macroProgram;
}

void tPublicEnv::DropMacros() {
  delete macroArray;
  macroArray = nullptr;
  delete macroProgram;
  macroProgram = nullptr;
}
