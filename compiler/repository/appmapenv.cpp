// The program map's operations as an environment calls them: what the
// environment compiled is read into a tCompilation, and the streams, the
// repository set and the program check come from the environment.
#include <strings.h>

#include <cstring>
#include <memory>

#include "compiler/repository/appmap.h"
#include "lib_base/hosthooks.h"
#include "lib_base/vektr.h"
#include "vm/env/autoproglist.h"
#include "lib_base/tinifile.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/server/serverlog.h"
#include "vm/print/srcfile.h"
#include "vm/env/staticenv.h"

namespace Halvor::RPO {

namespace {

// The environment's repository set, made on first use unless the
// environment is being deleted.
::tManagerRpo* SetOf(tPublicEnv* env) {
  if (!env->rpoManager && !env->IsDeleting() && glbManagerRpoFactory)
    env->rpoManager = glbManagerRpoFactory(env->EnvServer());
  return env->IsDeleting() ? nullptr : env->rpoManager;
}

bool HasAnnotations(tFunction* function) {
  auto* user = dynamic_cast<tInterFunction*>(function);
  return user && user->annotations.Count() > 0;
}

// A call of one of the program's own methods, static functions or
// method-like functions is not a dependency on another source.
bool CallsOwnHidden(tProgram* program, const char* callee) {
  tFunctionList& own = program->staticEnv()->FunctionList();
  for (int i = 0; i < own.Count(); ++i) {
    tFunction* f = own.Items()[i];
    if (!f || CompareFolded(f->name(), callee, own.nameLength) != 0) continue;
    if (f->eType() == 68) return true;
    auto* user = dynamic_cast<tInterFunction*>(f);
    return user && (user->kind == eFuncT || user->isMethod());
  }
  return false;
}

}  // namespace

tCompilation tAppMap::CompilationOf(tPublicEnv* env) {
  tCompilation what;
  // The outermost frame receives exactly the functions and classes of the
  // listed programs that are not static to them, in program order.
  tArray<tProgram>& programs = env->getProgramList();
  for (int i = 0; i < programs.Count(); ++i) {
    tProgram* program = programs.Items()[i];
    if (!program) continue;
    const char* source = program->SrcName(nullptr);
    tFunctionList& own = program->staticEnv()->FunctionList();
    for (int f = 0; f < own.Count(); ++f) {
      auto* function = dynamic_cast<tInterFunction*>(own.Items()[f]);
      if (!function || function->eType() == 68 || function->kind == eFuncT) continue;
      what.functions.push_back({function->name(), static_cast<unsigned>(function->line), source,
                                program->longNames != 0, program->userMark != 0, HasAnnotations(function)});
    }
    tClassInterfaceList& classes = program->staticEnv()->ClassList();
    for (int c = 0; c < classes.Count(); ++c) {
      tClassInterface* cls = classes.Items()[c];
      if (!cls || cls->native) continue;
      bool annotated = false;
      for (int m = 0; m < cls->methodList.Count() && !annotated; ++m)
        annotated = HasAnnotations(cls->methodList.Items()[m]);
      what.classes.push_back({cls->className.Str(), cls->parentName.Str(), source, program->userMark != 0, annotated});
    }
    tCompiledProgram p;
    p.source = source;
    for (int c = 0; c < program->calls.Count(); ++c) {
      tFunctionCall* call = program->calls.Items()[c];
      // Only a name known when the program was compiled is a dependency.
      const char* callee = call ? call->funcName : nullptr;
      p.calls.push_back(callee);
      p.callsOwnHidden.push_back(callee && CallsOwnHidden(program, callee));
    }
    what.programs.push_back(std::move(p));
  }
  for (int i = 0; i < env->getInitProgs().Count(); ++i) what.initProgs.push_back(env->getInitProgs()[i]);
  for (int i = 0; i < env->getExitProgs().Count(); ++i) what.exitProgs.push_back(env->getExitProgs()[i]);
  what.buildType = static_cast<eBuildType>(env->getBuildType());
  what.serverName = env->EnvServer();
  return what;
}

bool tAppMap::replacePrgs(tPublicEnv* env, tString& errors) { return replacePrgs(CompilationOf(env), errors); }

bool tAppMap::save(tPublicEnv* env, tString& err) {
  tCompilation lists;
  for (int i = 0; i < env->getInitProgs().Count(); ++i) lists.initProgs.push_back(env->getInitProgs()[i]);
  for (int i = 0; i < env->getExitProgs().Count(); ++i) lists.exitProgs.push_back(env->getExitProgs()[i]);
  return save(&lists, err);
}

bool tAppMap::load(tPublicEnv* env, unsigned char fromOwnFile, unsigned char withCalls) {
  tIniFile ini(IniName(), envName.Str());
  const bool warnings = ini.ReadBool("GENERAL", "PrintRpoWarnings", false);
  ::tManagerRpo* manager = fromOwnFile ? nullptr : SetOf(env);
  return load(manager, fromOwnFile, withCalls, env->EnvServer(), warnings);
}

void tAppMap::Pack(tPublicEnv* env, unsigned char removePatchInfo, unsigned char validate, tString& report) {
  auto readsBack = [](const unsigned char* bytes, int size, void* context) {
    auto* owner = static_cast<tPublicEnv*>(context);
    // The check reads stored bytes, not a program kept in memory; the list
    // does not own its programs, so this lets go of them without deleting.
    owner->getProgramList().Destroy();
    tInstrVarStream stream(owner, 256);
    stream.loadBuff(reinterpret_cast<const char*>(bytes), size);
    stream.Position(0);
    std::unique_ptr<tStreamable> node(stream.ReadNode());
    return node && node->eType() == 1;
  };
  Pack(SetOf(env), removePatchInfo, validate, report, readsBack, env);
}

}  // namespace Halvor::RPO

namespace Halvor::RPO {

namespace {

bool HasAnnotation(const tAutoArray<tAnnotationRT>& annotations, const char* annotation) {
  for (int i = 0; i < annotations.Count(); ++i)
    if (tAnnotationRT* a = annotations.Items()[i]; a && strcasecmp(a->name.Str(), annotation ? annotation : "") == 0)
      return true;
  return false;
}

bool FunctionHasAnnotation(tFunction* function, const char* annotation) {
  auto* user = dynamic_cast<tInterFunction*>(function);
  return user && HasAnnotation(user->annotations, annotation);
}

// The name filter of the annotation searches.
class tNameFilter {
 public:
  explicit tNameFilter(const char* filter) : active(filter && *filter) {
    if (!active) return;
    for (const char* c = filter; *c; ++c)
      if (*c != '*') part += *c;
    part.Upper();
  }
  bool Passes(const char* name) const {
    if (!active) return true;
    if (!name || !*name) return false;
    return strstr(name, part.Str()) != nullptr;
  }

 private:
  bool active;
  tString part;
};

void Append(tAutoArray<tString>* list, const char* text) {
  if (list) list->Add(new tString(text ? text : ""));
}

// Loaded programs are let go of in batches of this many.
constexpr int kProgramBatch = 256;
constexpr int kReleaseEvery = 1000;

}  // namespace

void tAppMap::FunctionAnnotation(const char* annotation, tAutoArray<tString>* sources, tAutoArray<tString>* names,
                                 tPublicEnv* env, const char* filter) {
  const tNameFilter pass(filter);
  tAutoProgramEnvList programs(env);
  for (int i = 0; i < functionMap.nameIndex.Count(); ++i) {
    tPrgFunctXRefEle* entry = functionMap.nameIndex.Items()[i];
    if (!entry || !pass.Passes(entry->name)) continue;
    tProgram* program = programs.loadProgram(entry->source);
    if (!program) continue;
    tFunctionList& own = program->staticEnv()->FunctionList();
    for (int f = 0; f < own.Count(); ++f) {
      tFunction* function = own.Items()[f];
      if (!function || strcasecmp(function->name() ? function->name() : "", entry->name) != 0) continue;
      if (!FunctionHasAnnotation(function, annotation)) continue;
      Append(sources, entry->source);
      Append(names, function->name());
      break;
    }
    if (programs.Count() >= kProgramBatch) programs.Destroy();
  }
}

void tAppMap::ClassAnnotation(const char* annotation, tAutoArray<tString>* out, tPublicEnv* env, const char* filter) {
  const tNameFilter pass(filter);
  tAutoProgramEnvList programs(env);
  const char* lastSource = nullptr;
  for (int i = 0; i < classMap.nameIndex.Count(); ++i) {
    tPrgFunctXRefEle* entry = classMap.nameIndex.Items()[i];
    if (!entry || !pass.Passes(entry->name)) continue;
    if (lastSource && CompareBytes(lastSource, entry->source) == 0) continue;
    lastSource = entry->source;
    tProgram* program = programs.loadProgram(entry->source);
    if (!program) continue;
    tClassInterfaceList& classes = program->staticEnv()->ClassList();
    for (int c = 0; c < classes.Count(); ++c) {
      tClassInterface* cls = classes.Items()[c];
      if (!cls || !HasAnnotation(cls->annotations, annotation)) continue;
      tString name(cls->className);
      name.Upper();
      if (name.Len() > 255) name = tString(name.Str(), 255);
      Append(out, name.Str());
      Append(out, program->SrcName(nullptr));
    }
    if (programs.Count() >= kProgramBatch) programs.Destroy();
  }
}

void tAppMap::QuickFunctionAnnotation(const char* annotation, tAutoArray<tString>* sources,
                                      tAutoArray<tString>* names, tPublicEnv* env, const char* filter) {
  const tNameFilter pass(filter);
  // The environment's list does not own the programs it lists: the walk
  // keeps what it loads and lets go of it where unused programs are released.
  tAutoProgramEnvList programs(env);
  for (int i = 0; i < annotationMap.Count(); ++i) {
    tPrgFunctCallEle* entry = annotationMap.Items()[i];
    tProgram* program = entry ? programs.loadProgram(entry->source) : nullptr;
    if (!program) continue;
    tFunctionList& own = program->staticEnv()->FunctionList();
    for (int f = 0; f < own.Count(); ++f) {
      tFunction* function = own.Items()[f];
      if (!function || !pass.Passes(function->name()) || !FunctionHasAnnotation(function, annotation)) continue;
      Append(sources, entry->source);
      Append(names, function->name());
    }
    if (i % kReleaseEvery == 0) programs.Destroy();
  }
}

bool tAppMap::GetSrcCode(tPublicEnv* env, tString& name, tString& text) {
  if (!GetApoInfo(name.Str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) return false;
  tAutoProgramEnvList programs(env);
  tProgram* program = programs.loadProgram(name.Str());
  if (!program) {
    vekprintf("%s%s\n", vekTr("ERROR: program not found: ").Str(), name.Str());
    return false;
  }
  tSrcFile printed;
  const bool ok = program->transNorel(&env->baseFrame, printed);
  if (ok) text = printed.sprintf();
  return ok;
}

}  // namespace Halvor::RPO
