// Work areas and their alias index.
#include "vm/env/workarea.h"

#include <cstdlib>
#include <cstring>

#include "lib_base/sortedfind.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/values/namedvar.h"
#include "vm/env/publicenv.h"
#include "vm/values/variablelist.h"

tDBEnvFactory glbDBEnvFactory = nullptr;

// ---- Interface pieces the machine defines -----------------------------------

tCatalogList& tCatalogList::operator+(dFile* definition) {
  if (definition && !Holds(definition)) files.Add(definition);
  return *this;
}

bool tCatalogList::Holds(dFile* definition) const {
  for (int i = 0; i < files.Count(); ++i)
    if (files.Items()[i] == definition) return true;
  return false;
}

tCatalogList& tCatalogList::operator-(dFile* definition) {
  for (int i = files.Count() - 1; i >= 0; --i)
    if (files.Items()[i] == definition) files.Remove(i);
  return *this;
}

tFile::tFile(aImplFile* table_, tFld** fieldList)
    : fields(fieldList), table(table_), definition(table_ ? table_->Definition() : nullptr) {
  if (definition) ++definition->uses;
}

tFile::~tFile() {
  if (definition) --definition->uses;
  delete table;
}

tDBEnv::tDBEnv(tPublicEnv* app_, tFileDrivers* drivers_)
    : tLocalEnv(nullptr, app_, nullptr, 5), drivers(drivers_), index(new tWorkAreaIndex) {
  dbEnv = this;
}

tDBEnv::~tDBEnv() { delete index; }

tNamedVar* tDBEnv::vars(int hash, const char* name, unsigned char, name_as_number*) {
  return current ? current->vars(hash, name, 1, nullptr) : nullptr;
}

tWorkArea* tDBEnv::GetWorkArea(const char* alias) { return index->Find(alias); }

int tDBEnv::CurrentArea() const { return current ? current->Area() : -1; }

namespace {

tWorkArea* AreaNumbered(tWorkAreaIndex& index, int number) {
  for (int i = 0; i < index.Count(); ++i)
    if (index.Items()[i]->Area() == number - 1) return index.Items()[i];
  return nullptr;
}

}  // namespace

void tDBEnv::DBSelectArea(const char* alias, tInstrVar*) {
  current = nullptr;
  if (!alias) return;
  tString wanted(alias);
  wanted.Trim();
  wanted.Upper();
  tWorkArea* found = GetWorkArea(wanted.Str());
  if (!found) found = AreaNumbered(*index, atoi(wanted.Str()));
  if (found) {
    current = found;
    return;
  }
  tString text("\n");
  text += vekTr("Alias does not exist");
  text += ": ";
  text += wanted;
  text += "\n";
  RecoverableException(2, 15, text.Str(), 0, "", wanted.Str());
}

void tDBEnv::DBSelectArea(int number, tInstrVar*) {
  if (number < 0) {
    RecoverableException(2, 45, vekTr("Work area does not exist").Str(), 0);
    return;
  }
  current = AreaNumbered(*index, number);
}

tString tDBEnv::Alias(int number) {
  tWorkArea* area = number == 0 || number == -1 ? current : AreaNumbered(*index, number);
  return area ? area->Alias() : tString();
}

// ---- tWorkArea ---------------------------------------------------------------

namespace {

// Marks a table the application traces locks for (by table name), with the
// stacks of its locks and unlocks when those are traced too.
void MarkLockTracing(tDBEnv* env, tFile* file, const char* tableName) {
  tPublicEnv* app = env->app;
  if (!file || !app || !app->isTraceLocks(nullptr, tableName)) return;
  file->traceLocks = 1;
  if (!app->settings.traceStackLocks && !app->settings.traceStackUnlocks) return;
  file->traceLockStacks = app->settings.traceStackLocks;
  file->traceUnlockStacks = app->settings.traceStackUnlocks;
  file->traceDepth = app->GetTraceStackDepth();
}

}  // namespace


tWorkArea::tWorkArea(tDBEnv* env, dFile* definition_, unsigned char queryResult, int area, tWorkAreaIndex* index_,
                     unsigned char openMode)
    : tLocalEnv(nullptr, nullptr, nullptr, 4),
      createFlag(queryResult ? 0 : 1),
      ownsDefinition(queryResult),
      definition(definition_),
      index(index_),
      areaNumber(area) {
  if (!env || !env->drivers) return;
  env->Catalog() + definition;
  const tString defName = definition ? definition->Name() : tString();
  tFileDrivers* drivers = env->drivers;
  aImplFile* table;
  if (drivers->RDDType(0) == tFileDrivers::kSQLite) {
    table = drivers->CreateImplFile(definition, defName.Str(), &ownsDefinition, openMode);
    longNames = 1;
  } else {
    table = drivers->CreateImplFile(definition, nullptr, &ownsDefinition, openMode);
    longNames = 0;
  }
  if (!table) {
    tString text = vekTr("Open error - file definition not found. File: ");
    text += defName;
    env->RecoverableException(3, 21, text.Str(), 0);
    return;
  }
  table->SetCatalog(&env->Catalog());
  file = drivers->CreateTFile(table, createFlag);
  MarkLockTracing(env, file, defName.Str());
  AttachFields(env);
  TakeLinks(env);
}

tWorkArea::tWorkArea(tDBEnv* env, const char* tableName, int area, tWorkAreaIndex* index_, unsigned char openMode)
    : tLocalEnv(nullptr, nullptr, nullptr, 4), createFlag(0), ownsDefinition(1), index(index_), areaNumber(area) {
  if (!env || !env->drivers) return;
  tFileDrivers* drivers = env->drivers;
  aImplFile* table = drivers->CreateImplFile(nullptr, tableName, &ownsDefinition, openMode);
  longNames = drivers->RDDType(0) == tFileDrivers::kSQLite ? 1 : 0;
  if (!table) {
    env->RecoverableException(3, 21, vekTr("Driver initialization error\n").Str(), 0);
    return;
  }
  table->SetCatalog(&env->Catalog());
  file = drivers->CreateTFile(table, createFlag);
  MarkLockTracing(env, file, tableName);
  TakeLinks(env);
}

tWorkArea::~tWorkArea() {
  if (index) index->Remove(this);
  // The fields go with the table: every reference bound to one lets go of
  // it first.
  if (tVariableList* list = getVarListPointer()) list->ParkAll();
  delete file;
  file = nullptr;
  if (ownsDefinition && definition && definition->uses == 0) {
    if (dbEnv) dbEnv->Catalog() - definition;
    delete definition;
  }
  definition = nullptr;
}

void tWorkArea::Init(tDBEnv* env) {
  if (!env || !file || !file->table) return;
  if (dFile* learnt = file->table->Definition()) {
    if (!file->definition) {
      file->definition = learnt;
      ++learnt->uses;
    }
    definition = learnt;
    env->Catalog() + learnt;
  }
  AttachFields(env);
}

void tWorkArea::TakeLinks(tDBEnv* env) {
  app = env->app;
  dbEnv = env;
}

int tWorkArea::NameLength() const { return app ? app->getVarNameLen() : 10; }

void tWorkArea::AttachFields(tDBEnv* env) {
  if (!file || !file->fields) return;
  const int length = longNames ? 255 : (env->app ? env->app->getVarNameLen() : 10);
  tVariableList* list = VarList();
  for (tFld** field = file->fields; *field; ++field) {
    tNamedVar* var = list->getVar((*field)->Name().Str(), length, this, 1);
    AttachField(*var, *field);
  }
}

void tWorkArea::AttachField(tInstrVar& variable, tFld* field) {
  if (!field) vmAssert("workarea.cpp", __LINE__, "Invalid field on assignFld");
  // A variable that a namesake field took already is detached from that
  // field first: emptying the old binding would write into the record.
  if (rContent* held = variable.Content(); held && !variable.Borrowed() && held->kind == ckField) {
    held->kind = ckPlain;
    held->data.p = nullptr;
    held->type = 'U';
  }
  variable.assignFld(field);
}

tNamedVar* tWorkArea::vars(int, const char* name, unsigned char, name_as_number*) {
  tVariableList* list = getVarListPointer();
  if (!list || !name) return nullptr;
  const int length = longNames ? 255 : NameLength();
  const int bucket = tVariableList::hashfunc(name);
  for (tNamedVar* var = list->buckets[bucket]; var; var = var->next) {
    if (!var->varName) continue;
    if (length > 0 && length < 255 ? strncmp(var->varName, name, static_cast<size_t>(length)) == 0
                                   : strcmp(var->varName, name) == 0)
      return var;
  }
  return nullptr;
}

void tWorkArea::SetAlias(const tString& newAlias) {
  if (index) index->Remove(this);
  if (tVariableList* list = getVarListPointer())
    for (int i = 0; i < list->Count(); ++i) list->Items()[i]->unlinkRefs();
  alias = newAlias;
  if (index) index->Add(this);
}

// ---- tWorkAreaIndex ------------------------------------------------------------

bool tWorkAreaIndex::Position(const char* alias, int& at) const {
  // strcmp compares bytes as unsigned characters.
  return SortedFind(count, [&](int i) { return strcmp(items[i]->Alias().Str(), alias); }, at);
}

bool tWorkAreaIndex::Add(tWorkArea* area) {
  if (!area) return false;
  int at = 0;
  if (Position(area->Alias().Str(), at)) {
    vekLog(vlWarn, "\n[WARN ][SERVER] [ThreadID %u] %s%s (%d)\n", vekThreadId(),
           vekTr("Work area alias already in use, area not indexed: ").Str(), area->Alias().Str(), area->Area());
    return false;
  }
  if (at >= count)
    tArray<tWorkArea>::Add(area);
  else
    Insert(area, at);
  return true;
}

void tWorkAreaIndex::Remove(tWorkArea* area) {
  if (!area) return;
  int at = 0;
  // Only the area itself: one refused under a taken alias must not take the
  // indexed area out when it goes.
  if (Position(area->Alias().Str(), at) && items[at] == area) tArray<tWorkArea>::Remove(at);
}

tWorkArea* tWorkAreaIndex::Find(const char* alias) const {
  int at = 0;
  return alias && Position(alias, at) ? items[at] : nullptr;
}
