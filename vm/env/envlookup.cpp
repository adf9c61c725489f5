// Name resolution from a frame: variables through the scopes of the frame
// chain, functions and classes through the frames and then the
// repositories, whose programs are loaded on demand.
#include <strings.h>

#include <cstring>
#include <string>

#include "lib_base/assertexp.h"
#include "lib_base/sortedfind.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/server/builtinreg.h"
#include "vm/objects/classinst.h"
#include "vm/env/dbenvabs.h"
#include "vm/builtins/funcs.h"
#include "vm/server/initglbs.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/localenv.h"
#include "vm/values/namedvar.h"
#include "vm/env/privateenv.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/env/rpomanager.h"
#include "vm/server/serverlog.h"
#include "vm/env/staticenv.h"
#include "vm/values/variablelist.h"
#include "vm/values/varlist.h"

namespace {

constexpr char kFile[] = "localenv";

[[noreturn]] void LookupAssert(const tString& text) {
  DoAssert(kFile, __LINE__, text.Str(), 0);
  throw;  // not reached: DoAssert throws
}

tString Joined(const char* a, const char* b, const char* c = nullptr, const char* d = nullptr) {
  tString text = vekTr(a);
  text += b ? b : "";
  if (c) text += vekTr(c);
  if (d) text += d;
  return text;
}

// ---- Variables ----

int VarLength(tPublicEnv* app) { return app ? app->getVarNameLen() : 10; }

// Equal byte for byte up to the end of both names or up to `length` bytes.
bool SameName(const char* stored, const char* wanted, int length) {
  for (int i = 0; i < length; ++i) {
    if (stored[i] != wanted[i]) return false;
    if (!stored[i]) return true;
  }
  return true;
}

bool Matches(tNamedVar* var, const char* name, int length, const name_as_number* key) {
  if (!var->varName) return false;
  if (!key) return SameName(var->varName, name, length);
  if (var->key.first != key->first) return false;
  // Ten significant characters: the first word and bytes 9 and 10 decide.
  if (length <= 10) return memcmp(&var->key.second, &key->second, 2) == 0;
  if (key->length <= 16 && key->length == var->key.length && var->key.second == key->second) return true;
  return SameName(var->varName, name, length);
}

// The first match in the frame's bucket, without creating its table.
tNamedVar* InBucket(tLocalEnv* frame, int bucket, const char* name, int length, const name_as_number* key) {
  tVariableList* list = frame ? frame->getVarListPointer() : nullptr;
  if (!list || !name) return nullptr;
  if (bucket < 0 || bucket >= list->bucketCount) bucket = tVariableList::hashfunc(name);
  for (tNamedVar* var = list->buckets[bucket]; var; var = var->next)
    if (Matches(var, name, length, key)) return var;
  return nullptr;
}

tLocalEnv* FirstStatic(tLocalEnv* frame) {
  for (; frame; frame = frame->owner())
    if (frame->kind == 3) return frame;
  return nullptr;
}

// ---- Functions ----

// The case-folded comparison of the function lists: < 0 when the entry
// sorts before the wanted name.
int CompareFolded(const char* entry, const char* wanted, int length) {
  for (int i = 0; i < length; ++i) {
    const unsigned char a = static_cast<unsigned char>(entry[i]) & 0xDF;
    const unsigned char b = static_cast<unsigned char>(wanted[i]) & 0xDF;
    if (a == 0 || b == 0) return a < b ? -1 : (a == b ? 0 : 1);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

int OwnLength(tArray<tFunction>* list, int fallback) {
  if (auto* sorted = dynamic_cast<tIntFunctionList*>(list)) return sorted->nameLength;
  if (auto* functions = dynamic_cast<tFunctionList*>(list)) return functions->nameLength;
  return fallback;
}

// A program's own function list is kept in declaration order, so it is
// walked rather than bisected.
tFunction* InOrderList(tFunctionList* list, const char* name, int length) {
  if (!list) return nullptr;
  const int l = length < 0 ? list->nameLength : length;
  for (int i = 0; i < list->Count(); ++i) {
    tFunction* function = (*list)[i];
    if (function && function->name() && CompareFolded(function->name(), name, l) == 0) return function;
  }
  return nullptr;
}

tFunction* InSorted(tArray<tFunction>* list, const char* name, int length, int ownLength) {
  int position = 0;
  if (!list || !FunctionListFind(list, name, position, length < 0 ? OwnLength(list, ownLength) : length))
    return nullptr;
  return (*list)[position];
}

// The program the application is running now: the innermost user call's,
// else the one its object stream is reading.
tProgramAbs* CurrentProgram(tPublicEnv* app) {
  tCallStack& stack = *app->callStack;
  for (int i = stack.Count() - 1; i >= 0; --i)
    if (auto* user = dynamic_cast<tInterFunctionAbs*>(stack[i].function); user && user->program) return user->program;
  if (app->callStack->Count() > 0) return nullptr;
  return dynamic_cast<tProgramAbs*>(app->getInstrVarStream().curProgram);
}

tManagerRpo* SetOf(tPublicEnv* app) { return app ? app->RepositorySet() : nullptr; }

}  // namespace

bool FunctionListFind(tArray<tFunction>* list, const char* name, int& position, int length) {
  position = 0;
  if (!list || !name) return false;
  return SortedFind(
      list->Count(),
      [&](int i) {
        const char* entry = (*list)[i]->name();
        return CompareFolded(entry ? entry : "", name, length);
      },
      position);
}

tFunction* CheckOnlyFunctionMark() {
  static unsigned char mark;
  return reinterpret_cast<tFunction*>(&mark);
}

// ---- Variables -------------------------------------------------------------------------------

tNamedVar* tLocalEnv::Find(int bucket, const char* name, int length, name_as_number* key) {
  VarList();
  return InBucket(this, bucket, name, length, key);
}

tNamedVar* tLocalEnv::searchVar(int bucket, const char* name, signed char wanted, name_as_number* key) {
  const int length = VarLength(app);
  for (tLocalEnv* frame = ownerFrame; frame; frame = frame->owner())
    if (frame->kind == wanted)
      if (tNamedVar* var = frame->Find(bucket, name, length, key)) return var;
  return nullptr;
}

// Placeholder: the database environment's fields join the variable lookups (after the own table here, first in
// private frames, scope 5 in getscope) once the database environment exists in the engine.
tNamedVar* tLocalEnv::vars(int bucket, const char* name, unsigned char searchDb, name_as_number* key) {
  const int length = VarLength(app);
  if (tNamedVar* var = InBucket(this, bucket, name, length, key)) return var;
  // Then the current work area's fields, unless the application suspended
  // that search (M->).
  if (searchDb && dbEnv && !(app && app->getDisableDBSearchCount()))
    if (tNamedVar* field = dbEnv->vars(bucket, name, 1, key)) return field;
  tNamedVar* found = nullptr;
  if (tLocalEnv* statics = FirstStatic(this)) found = statics->Find(bucket, name, length, key);
  if (!found) found = searchVar(bucket, name, 2, key);
  if (found || !app) return found;
  return InBucket(&app->baseFrame, bucket, name, length, key);
}

tNamedVar* tPrivateEnv::vars(int bucket, const char* name, unsigned char, name_as_number*) {
  const int length = VarLength(app);
  tNamedVar* found = nullptr;
  if (tLocalEnv* statics = FirstStatic(this)) found = statics->Find(bucket, name, length, nullptr);
  if (!found) found = InBucket(this, bucket, name, length, nullptr);
  if (!found) found = searchVar(bucket, name, 2, nullptr);
  if (!found && app) found = InBucket(&app->baseFrame, bucket, name, length, nullptr);
  return found;
}

int tLocalEnv::getscope(int bucket, const char* name, name_as_number* key) {
  const int length = VarLength(app);
  if (InBucket(this, bucket, name, length, key)) return 4;
  if (tLocalEnv* statics = FirstStatic(this); statics && statics->Find(bucket, name, length, key)) return 3;
  if (searchVar(bucket, name, 2, key)) return 2;
  if (!app) return 0;
  return InBucket(&app->baseFrame, bucket, name, length, key) ? 1 : 0;
}

// ---- Functions -------------------------------------------------------------------------------

tFunction* tLocalEnv::selfFunc(const char* name, int length) {
  if (!name) return nullptr;
  if (tFunction* found = InOrderList(functions, name, length)) return found;
  if (tFunction* found = InSorted(&declared, name, length, declaredLength)) return found;
  return InSorted(intFunctions, name, length, declaredLength);
}

tFunction* tLocalEnv::func(const char* name, int length, unsigned char checkOnly, unsigned char searchBuiltIns) {
  if (!name) return nullptr;
  for (int pass = 0; pass < 2; ++pass) {
    if (tFunction* found = selfFunc(name, length)) return found;
    if (searchBuiltIns)
      if (tFunction* found = InSorted(glbIntFuncLst, name, length, 255)) return found;
    if (ownerFrame)
      if (tFunction* found = ownerFrame->func(name, length, checkOnly, 0)) return found;
    // The application frame never reaches the repositories.
    if (!app || this == &app->baseFrame) return nullptr;
    if (tFunction* found = app->baseFrame.func(name, length, checkOnly, 0)) return found;
    // Placeholder: the auxiliary repository's own map is searched here once the auxiliary environment has one.
    if (app->auxiliaryEnv)
      if (tFunction* found = app->auxiliaryEnv->baseFrame.func(name, -1, 0, 1)) return found;
    tManagerRpo* set = SetOf(app);
    if (!set) return nullptr;
    eRpoType kind = eRpoNone;
    const char* named = set->FindFunctionSource(name, length, &kind);
    if (!named) return nullptr;
    const tString source(named);
    tProgram* program = app->loadProgram(source.Str(), false, checkOnly, &kind);
    if (!program) LookupAssert(Joined("Failed to load program ", source.Str()));
    if (pass == 0) {
      if (checkOnly) return CheckOnlyFunctionMark();
      continue;
    }
    // Still not visible: a program of that name from another repository
    // was listed first; the one the repository named is read as well.
    if (program->rpoKind != kind) {
      vekLog(vlWarn, "\n[WARN ][SERVER] %s%u%s%s\n", vekTr("[Thread ").Str(), vekThreadId(),
             vekTr("] Two or more RPOs with same source name. Rename your source to avoid performance issues. "
                   "Source: ")
                 .Str(),
             source.Str());
      eRpoType from = kind;
      if (!app->loadProgram(source.Str(), true, 0, &from))
        LookupAssert(Joined("Success load program ", source.Str(), " but failed load function"));
      tLocalEnv* next = ownerFrame ? ownerFrame : &app->baseFrame;
      if (tFunction* found = next->func(name, length, checkOnly, 0)) return found;
    }
    LookupAssert(Joined("Failed to load function ", name, " at program ", source.Str()));
  }
  return nullptr;
}

tFunction* tStaticEnv::func(const char* name, int length, unsigned char checkOnly, unsigned char) {
  bool visible = !app || app->auxiliary || app->collectDeps;
  if (!visible) {
    tCallStack& stack = *app->callStack;
    if (tStackNode* running = stack.Innermost())
      if (auto* user = dynamic_cast<tInterFunctionAbs*>(running->function)) visible = user->program == program;
  }
  return visible ? tLocalEnv::func(name, length, checkOnly, 1) : nullptr;
}

tFunction* tLocalEnv::func4GL(const char* name) {
  if (!name) return nullptr;
  // A program that the repository names but that does not declare the
  // function is loaded once; the lookup then ends.
  for (int pass = 0; pass < 2; ++pass) {
    if (tFunction* found = InOrderList(functions, name, -1)) return found;
    if (tFunction* found = InSorted(&declared, name, -1, declaredLength)) return found;
    if (tFunction* found = InSorted(intFunctions, name, -1, declaredLength)) return found;
    if (tFunction* found = InSorted(glbInt4GLFuncLst, name, -1, 255)) return found;
    if (ownerFrame)
      if (tFunction* found = ownerFrame->func(name, -1, 0, 1); found && found->eType() != 65) return found;
    if (!app || this == &app->baseFrame) return nullptr;
    if (tFunction* found = app->baseFrame.func4GL(name)) return found;
    if (pass == 1) return nullptr;
    tManagerRpo* set = SetOf(app);
    eRpoType kind = eRpoNone;
    const char* named = set ? set->FindFunctionSource(name, -1, &kind) : nullptr;
    // Placeholder: the auxiliary repository set is asked here once the auxiliary environment has one.
    if (!named) return nullptr;
    const tString source(named);
    if (!app->loadProgram(source.Str(), false, 0, &kind)) LookupAssert(Joined("cannot load program ", source.Str()));
  }
  return nullptr;
}

tFunction* tLocalEnv::func(tFunction* function, int length) {
  if (!function) return nullptr;
  // A comparison over 0 characters would make every name a duplicate.
  if (length == 0) length = -1;
  tFunction* visible =
      kind == 3 ? selfFunc(function->name(), length) : func(function->name(), length, 0, 1);
  if (visible && visible->eType() == function->eType()) {
    if (!app || !app->collectDeps) {
      tString text;
      text.sprintf("\nFunction %s duplicated.\n", function->name());
      LogTrace(text.Str(), app, true);
    }
    return nullptr;
  }
  // Declared functions stay their owners' (a program, the built-in
  // registry): the list only refers to them.
  int position = 0;
  FunctionListFind(&declared, function->name(), position, declaredLength);
  if (position >= declared.Count())
    declared.Add(function);
  else
    declared.Insert(function, position);
  return function;
}

void tLocalEnv::unregister(tFunction* function) {
  while (vmlist::RemoveFirst(declared, function)) {
  }
}

tFunction* tStaticEnv::func(tFunction* function, int length) { return tLocalEnv::func(function, length); }

// ---- Classes ---------------------------------------------------------------------------------

namespace {

// The class of that short name in a list kept sorted by short names.
tClassInterface* SortedClass(tClassInterfaceList* list, const char* name, int* insertAt = nullptr) {
  int low = 0, high = list ? list->Count() - 1 : -1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    tClassInterface* c = (*list)[middle];
    const int order = strcmp(c->ShortClassName(), name);
    if (order == 0) {
      if (insertAt) *insertAt = middle;
      return c;
    }
    if (order < 0)
      low = middle + 1;
    else
      high = middle - 1;
  }
  if (insertAt) *insertAt = low;
  return nullptr;
}

// The application's classes of loaded programs (kept in load order).
tClassInterface* LoadedClass(tPublicEnv* app, const char* name) {
  tArray<tClassInterface>& loaded = app->ClassList();
  for (int i = 0; i < loaded.Count(); ++i)
    if (loaded[i] && strcmp(loaded[i]->ShortClassName(), name) == 0) return loaded[i];
  return nullptr;
}

}  // namespace

tClassInterface* tLocalEnv::ownClass(const char* name, unsigned char searchNative) {
  if (tClassInterface* found = SortedClass(classes, name)) return found;
  if (app && this == &app->baseFrame)
    if (tClassInterface* found = LoadedClass(app, name)) return found;
  if (searchNative)
    if (tClassInterface* found = SortedClass(glbIntClassLst, name)) return found;
  return SortedClass(intClasses, name);
}

tClassInterface* tLocalEnv::cls(const char* name, unsigned char searchNative) {
  if (!name || (searchNative && !*name)) return nullptr;
  // A program that the repository names but that does not declare the
  // class is loaded once; the lookup then ends.
  for (int pass = 0; pass < 2; ++pass) {
    if (tClassInterface* found = ownClass(name, searchNative)) return found;
    if (ownerFrame)
      if (tClassInterface* found = ownerFrame->cls(name, 0)) return found;
    // Placeholder: the auxiliary repository's own map is searched here once the auxiliary environment has one.
    if (app && app->auxiliaryEnv)
      if (tClassInterface* found = app->auxiliaryEnv->baseFrame.cls(name, 0)) return found;
    if (!app || this == &app->baseFrame) return nullptr;
    if (tClassInterface* found = app->baseFrame.cls(name, 0)) return found;
    if (pass == 1) return nullptr;
    tString wanted(name);
    if (!clsFindAndLoad(app, wanted, 0)) return nullptr;
    if (strcmp(wanted.Str(), name) != 0) return cls(wanted.Str(), searchNative);
  }
  return nullptr;
}

tClassInterface* tLocalEnv::cls(tClassInterface* c) {
  if (!c) return nullptr;
  tString name(c->ShortClassName());
  name.Upper();
  if (cls(name.Str(), 1)) {
    tString text("\n");
    text += vekTr("Class");
    text += " ";
    text += name;
    text += " ";
    text += vekTr("duplicated");
    text += ".\n";
    RecoverableException(3, 56, text.Str(), 0);
  }
  tClassInterfaceList*& target = c->native ? intClasses : classes;
  if (!target) target = new tClassInterfaceList();
  int position = 0;
  SortedClass(target, c->ShortClassName(), &position);
  if (position >= target->Count())
    static_cast<tArray<tClassInterface>*>(target)->Add(c);
  else
    target->Insert(c, position);
  return c;
}

tProgram* tLocalEnv::clsFindAndLoad(tPublicEnv* app, tString& name, int kind) {
  tManagerRpo* set = SetOf(app);
  if (!set) return nullptr;
  eRpoType from = static_cast<eRpoType>(kind);
  const char* named = set->FindClassSource(name.Str(), &from);
  if (!named && !strchr(name.Str(), '.')) {
    if (tProgramAbs* running = CurrentProgram(app)) {
      for (int i = 0; i < running->usingNamespaces.Count() && !named; ++i) {
        tString qualified(running->usingNamespaces[i]->Str());
        qualified += ".";
        qualified += name;
        from = static_cast<eRpoType>(kind);
        if ((named = set->FindClassSource(qualified.Str(), &from))) name = qualified;
      }
    }
  }
  if (!named) return nullptr;
  const tString source(named);
  tProgram* program = app->loadProgram(source.Str(), false, 0, from == eRpoNone ? nullptr : &from);
  if (!program) LookupAssert(Joined("cannot load program ", source.Str()));
  return program;
}

tClassInterface* tLocalEnv::clsFindCustom(tClassInterface* c) {
  if (!c || !app) return c;
  tProgram* origin = c->program;
  if (origin && origin->rpoKind == eRpoCustom) return nullptr;
  tLocalEnv& publics = app->baseFrame;
  tString name(c->ShortClassName());
  name.Upper();
  const bool listed = vmlist::RemoveFirst(app->ClassList(), c);
  if (tProgram* loaded = clsFindAndLoad(app, name, eRpoCustom)) {
    tClassInterface* found = publics.owner() ? publics.owner()->cls(name.Str(), 0) : nullptr;
    if (!found) found = publics.cls(name.Str(), 0);
    (void)loaded;
    if (found) return found;
  }
  if (listed) app->ClassList().Add(c);
  return c;
}

// ---- Variable dump ----------------------------------------------------------------------------

void tLocalEnv::getVars(tString& out, unsigned char detail, stackMemInfo* totals) {
  static const char* const kLabels[10] = {"Unscoped ", "Public ", "Private ", "Static ",          "Local ",
                                          "DB ",       "Class ",  "Local CodeBlock ", "Local Macro ", "Local Macro "};
  const char* label = kind >= 0 && kind < 10 ? kLabels[static_cast<int>(kind)] : "";
  unsigned count = 0, bytes = 0;
  for (int i = 0; varList && i < varList->Count(); ++i) {
    tNamedVar* var = (*varList)[i];
    if (!var) continue;
    ++count;
    const char letter = var->currentLetter();
    tString line;
    line.sprintf("  %s%d: %s(%c", label, i + 1, var->varName ? var->varName : "", letter);
    unsigned size = 0;
    if (detail || totals) var->getSizeInfo(size);
    bytes += size;
    if (!detail) {
      line += ") :";
      line += convStr(this, var);
    } else if (letter == 'A') {
      tVarList* array = var->get_tVarList();
      tString shown;
      shown.sprintf(") : [%d Element(s)]", array ? array->Count() : 0);
      line += shown;
    } else if (letter == 'O') {
      tClassInstance* object = var->get_tClassInstance();
      if (object && object->ClassIntf()) {
        line += ") : [";
        line += object->ClassIntf()->className;
        line += " Object]";
      } else {
        line += ") : [NULL OBJECT]";
      }
    } else {
      line += ") :";
      tString text = convStr(this, var);
      if (text.Len() > 80) {
        text = tString(std::string(text.Str(), 80).c_str());
        text += "[...]";
      }
      line += text;
    }
    if (detail && size > 0) {
      tString shown;
      shown.sprintf(" [memsize: %u bytes]", size);
      line += shown;
    }
    line += "\n";
    out += line;
  }
  if (totals && kind >= 0 && kind < 10) {
    totals->kinds[static_cast<int>(kind)].count += count;
    totals->kinds[static_cast<int>(kind)].size += bytes;
  }
}
