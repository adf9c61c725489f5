// The program list of an application and the loading of stored programs by
// source name.
#include "vm/env/proglist.h"

#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/platform.h"
#include "lib_base/sortedfind.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/env/autoproglist.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/ivstream.h"
#include "vm/nodes/macro.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/rpomanager.h"

namespace {

constexpr char kFile[] = "proglist";

// Programs without a source name sort in front of all others.
int CompareSource(tProgram* program, const char* name) {
  const char* listed = program ? program->srcName.Str() : "";
  if (!*listed) return *name ? -1 : 0;
  return _stricmp(listed, name);
}

// Whether a running call of the application belongs to the program.
bool RunningIn(tPublicEnv* app, tProgram* program) {
  tCallStack& stack = *app->callStack;
  for (int i = stack.Count() - 1; i >= 0; --i) {
    tFunction* function = stack[i].function;
    if (!function) continue;
    const int type = function->eType();
    if (type < 66 || type > 68) continue;
    auto* user = dynamic_cast<tInterFunctionAbs*>(function);
    if (user && user->program == program) return true;
  }
  return false;
}

bool DeclaresClass(tProgram* program) {
  tStaticEnv* frame = program->statEnv;
  return frame && frame->classes && frame->classes->Count() > 0;
}

}  // namespace

tProgram* CheckOnlyProgramMark() {
  static unsigned char mark;
  return reinterpret_cast<tProgram*>(&mark);
}

bool tProgramList::Find(const char* name, int& position) {
  if (!name) return false;
  return SortedFind(count, [&](int i) { return CompareSource(items[i], name); }, position);
}

int tProgramList::Add(tProgram* program) {
  int position = 0;
  if (program && program->srcName.Len() > 0 && count > 0) Find(program->srcName.Str(), position);
  if (position >= count) {
    tArray<tProgram>::Add(program);
    return count - 1;
  }
  Insert(program, position);
  return position;
}

void tProgramList::ReleaseProgs(tPublicEnv* app) {
  if (!app) DoAssert(kFile, __LINE__, "ReleaseProgs needs its application", 0);
  // Idle compiled macros may be bound to the programs about to go.
  app->getMacroArray().cleanUp();
  for (bool deleted = true; deleted && count > 0;) {
    deleted = false;
    for (int i = count - 1; i >= 0; --i) {
      if (i >= count) continue;
      tProgram* program = items[i];
      if (!program || RunningIn(app, program)) continue;
      if (program->unmovable == 0 && !DeclaresClass(program)) {
        Remove(i);
        delete program;
        deleted = true;
      } else {
        program->clearBlocks();
      }
    }
  }
}

void tProgramList::SetProgsUnmovable(tPublicEnv*) {
  for (int i = 0; i < count; ++i)
    if (items[i]) ++items[i]->unmovable;
}

// ---- Application ------------------------------------------------------------------------

tManagerRpo* tPublicEnv::RepositorySet() {
  if (!rpoManager && !IsDeleting() && glbManagerRpoFactory) rpoManager = glbManagerRpoFactory(EnvServer());
  return rpoManager;
}

tProgram* tPublicEnv::loadProgram(const char* name, bool force, unsigned char checkOnly, eRpoType* kind) {
  if (!name) return nullptr;
  if (IsDeleting()) {
    vekLog(vlWarn, "\n[WARN ][SERVER] [%s %u] %s %s %s\n", vekTr("Thread").Str(), vekThreadId(),
           vekTr("Cannot load program ").Str(), name, vekTr("on PublicEnv destructor.").Str());
    return nullptr;
  }
  int position = 0;
  if (!force && programs.Find(name, position)) return programs[position];
  tInstrVarStream& s = getInstrVarStream();
  long double date = 0;
  int directory = 0;
  eBuildType build = BUILD_NONE;
  if (!s.loadBtv(name, date, directory, checkOnly, &build, kind)) return nullptr;
  if (checkOnly) return CheckOnlyProgramMark();
  s.Position(0);
  s.curProgram = nullptr;
  tStreamable* root = s.ReadNode();
  auto* program = root && root->eType() == 1 ? dynamic_cast<tProgram*>(root) : nullptr;
  if (!program) {
    delete root;
    DoAssert(kFile, __LINE__, vekTr("Invalid RPO/BIN. Please update RPO and BIN files.").Str(), 0);
  }
  program->loadedByApp = 1;
  program->objectDate = date;
  program->directoryInformation = directory;
  program->buildType = build;
  if (kind) program->rpoKind = *kind;
  return program;
}

bool tPublicEnv::findFunction(const char* name, int length) {
  if (baseFrame.func(name, -1, 0, 1)) return true;
  tManagerRpo* set = RepositorySet();
  return set && set->FindFunctionSource(name, length, nullptr);
}

void tPublicEnv::DeleteLoadedPrograms() {
  for (int i = programs.Count() - 1; i >= 0; --i) {
    if (i >= programs.Count()) continue;
    tProgram* program = programs[i];
    if (program && program->loadedByApp) delete program;
  }
}

// ---- Temporary programs -------------------------------------------------------------------

tProgram* tAutoProgramEnvList::loadProgram(const char* name) {
  int position = 0;
  if (env->getProgramList().Find(name, position)) return env->getProgramList()[position];
  tProgram* program = nullptr;
  try {
    program = env->loadProgram(name, false, 0, nullptr);
  } catch (tAssertException* e) {
    // A stored object that is not a program does not load.
    delete e;
  }
  mine.Add(program);
  return program;
}

void tAutoProgramEnvList::Destroy() {
  tProgramList& listed = env->getProgramList();
  for (int i = mine.Count() - 1; i >= 0; --i) {
    tProgram* program = mine.Items()[i];
    if (!program) continue;
    for (int at = listed.Count() - 1; at >= 0; --at)
      if (listed[at] == program) {
        listed.Remove(at);
        break;
      }
    delete program;
  }
  mine.Destroy();
}
