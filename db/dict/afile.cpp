// What every table shares: the lazily built index array, order selection,
// field look-up, and the driver table's error status, key checks and field
// descriptions.
#include "db/dict/afile.h"

#include <cstring>

#include "db/dict/afld.h"
#include "db/dict/aidx.h"
#include "db/dict/dcatalog.h"
#include "db/dict/dfile.h"
#include "db/dict/dindex.h"
#include "db/dict/driver.h"
#include "lib_base/assertexp.h"
#include "lib_base/dblround.h"
#include "lib_base/platform.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/env/publicenv.h"

namespace Halvor::DB {

namespace {

bool Empty(const char* text) { return !text || !*text; }

}  // namespace

// ---- aFile ------------------------------------------------------------------------

aFile::aFile(dFile* definition_) { SetFileDef(definition_); }

aFile::~aFile() {
  FreeIdxs();
  if (fields) {
    // One field per definition field, null-terminated.
    for (aFld** field = fields; *field; ++field) delete *field;
    delete[] fields;
    fields = nullptr;
  }
  SetFileDef(nullptr);
}

dFile* aFile::SetFileDef(dFile* newDefinition) {
  dFile* old = definition;
  if (old) --old->uses;
  definition = newDefinition;
  if (definition) ++definition->uses;
  return old;
}

void aFile::FreeIdxs() {
  if (!indexes) return;
  NoOrder();
  for (aIdx** index = indexes; *index; ++index) delete *index;
  delete[] indexes;
  indexes = nullptr;
  indexCount = 0;
  indexesStale = 1;
}

void aFile::SplitIdxs() {
  FreeIdxs();
  indexesStale = 0;
  if (!definition) return;
  const int count = (definition->primary ? 1 : 0) + definition->foreignKeys.Count() + definition->indexes.Count();
  if (count == 0) return;
  indexes = new aIdx*[count + 1]();
  try {
    if (definition->primary) indexes[indexCount++] = new aIdx(this, definition->primary);
    for (int i = 0; i < definition->foreignKeys.Count(); ++i)
      indexes[indexCount++] = new aIdx(this, definition->foreignKeys.Items()[i]);
    for (int i = 0; i < definition->indexes.Count(); ++i)
      indexes[indexCount++] = new aIdx(this, definition->indexes.Items()[i]);
  } catch (...) {
    FreeIdxs();
    throw;
  }
}

const char* aFile::IndexKey(int n) {
  SplitIfStale();
  if (n == -2) return currentIndex ? currentIndex->definition->keyExpression.Str() : "";
  if (n >= 1 && n <= indexCount) return indexes[n - 1]->definition->keyExpression.Str();
  return nullptr;
}

tString aFile::FileName() { return definition ? definition->FileName() : fileName; }

tString aFile::Name() { return definition ? definition->Name() : tString(); }

int aFile::NumFields() { return definition ? definition->fields.Count() : 0; }

int aFile::NumIndex() {
  SplitIfStale();
  return indexCount;
}

int aFile::MatchIdx(const char* bag, const char* name) {
  for (int i = 0; i < indexCount; ++i) {
    dIndex* index = indexes[i]->definition;
    const bool inBag = Empty(bag) || _stricmp(index->indexFileName.Str(), bag) == 0;
    if (name ? inBag && (!*name || _stricmp(index->name.Str(), name) == 0) : inBag) return i;
  }
  return -1;
}

void aFile::MakeCurrent(int position) {
  order = position;
  currentIndex = indexes[position];
  descending = currentIndex->descending;
}

bool aFile::SetOrderTo(const char* bag, const char* name, unsigned char, unsigned char) {
  SplitIfStale();
  if (Empty(bag) && Empty(name)) return false;
  NoOrder();
  if (!indexes) return false;
  const int position = MatchIdx(bag, name);
  if (position < 0) return false;
  MakeCurrent(position);
  return true;
}

bool aFile::SetOrderTo(dIndex* wanted) {
  if (!wanted) return false;
  SplitIfStale();
  NoOrder();
  for (int i = 0; i < indexCount; ++i)
    if (indexes[i]->definition == wanted) {
      MakeCurrent(i);
      return true;
    }
  return false;
}

bool aFile::SetOrderTo(int position, unsigned char) {
  SplitIfStale();
  NoOrder();
  if (position >= 0 && position < indexCount) {
    MakeCurrent(position);
    return true;
  }
  return position == -1;
}

aIdx* aFile::FindIdx(dIndex* wanted) {
  if (!wanted) return nullptr;
  SplitIfStale();
  for (int i = 0; i < indexCount; ++i)
    if (indexes[i]->definition == wanted) return indexes[i];
  return nullptr;
}

aIdx* aFile::FindIdx(const char* bag, const char* name) {
  SplitIfStale();
  if (Empty(bag) && Empty(name)) return nullptr;
  const int position = MatchIdx(bag, name);
  return position < 0 ? nullptr : indexes[position];
}

aIdx* aFile::PrimaryKey() {
  SplitIfStale();
  for (int i = 0; i < indexCount; ++i)
    if (!indexes[i]->definition || indexes[i]->definition->isPrimary()) return indexes[i];
  return nullptr;
}

aFld* aFile::FindFld(const char* name) {
  if (!fields || !name) return nullptr;
  for (aFld** field = fields; *field; ++field)
    if (strcmp((*field)->Name().Str(), name) == 0) return *field;
  return nullptr;
}

aFld* aFile::Fld(const char* name) {
  if (aFld* field = FindFld(name)) return field;
  tString text = vekTr("Field was not found ");
  text += name ? name : "";
  DoAssert("afile", 238, text.Str());
}

bool aFile::toNull() {
  bool changed = false;
  if (fields)
    for (aFld** field = fields; *field; ++field) changed = (*field)->toNull();
  return changed;
}

tString aFile::FileAlias(const char* newAlias) {
  if (newAlias) alias = newAlias;
  return alias;
}

bool aFile::SoftLock(LockType, long, int) {
  vekLog(vlWarn, "\n[WARN ][SERVER] SoftLock not available on current driver.");
  return false;
}

bool aFile::MultLock(const char*, tString&) {
  vekLog(vlWarn, "\n[WARN ][SERVER] MultLock not available on current driver.");
  return false;
}

bool aFile::SoftFlush(long, short, tString&, tString&) {
  vekLog(vlWarn, "\n[WARN ][SERVER] SoftFlush not available on current driver.");
  return false;
}

bool aFile::SoftFree(long, tString&) {
  vekLog(vlWarn, "\n[WARN ][SERVER] SoftFree not available on current driver.");
  return false;
}

bool aFile::SoftList(tString&) {
  vekLog(vlWarn, "\n[WARN ][SERVER] SoftList not available on current driver.");
  return false;
}

// ---- aImplFile --------------------------------------------------------------------

::dFile* aImplFile::Definition() { return definition; }

void aImplFile::SetCatalog(::dCatalog* newCatalog) { catalog = dynamic_cast<dCatalog*>(newCatalog); }

bool aImplFile::Open(OpenType mode, unsigned char readOnly_) {
  openMode = mode;
  readOnly = readOnly_;
  return true;
}

void aImplFile::SetErrorStatus(const char* message) {
  errorStatus = tString();
  if (Empty(message)) return;
  errorStatus = FileName();
  errorStatus += ": ";
  errorStatus += message;
}

bool aImplFile::GetDbfArr(tDbfFldDefArray& array) {
  array.Destroy();
  if (!definition) return true;
  for (int i = 0; i < definition->fields.Count(); ++i) {
    dVar* field = definition->fields.Items()[i];
    const char type = field->isAlpha()     ? 'C'
                      : field->isNumber()  ? 'N'
                      : field->isDate()    ? 'D'
                      : field->isMemo()    ? 'M'
                      : field->isLogical() ? 'L'
                                           : 'U';
    array.Add(new tDbfFldDef(field->Name().Str(), type, type == 'D' ? 8 : field->Size(), field->Decimals()));
  }
  return true;
}

namespace {

// The environment that evaluates key expressions for a driver's tables.
tPublicEnv* EvaluatingEnv(ImplFileDriver* driver) {
  return driver ? dynamic_cast<tPublicEnv*>(driver->PublicEnv()) : nullptr;
}

}  // namespace

bool aImplFile::Missed(bool matched, unsigned char soft) {
  if (!matched && !soft) Go(0);
  return matched;
}

bool aImplFile::ReCheck(const char* key, unsigned char soft) {
  const tString expression(IndexKey(-2));
  tString current;
  if (tPublicEnv* env = EvaluatingEnv(driver)) env->solveExpr(expression.Str(), current);
  const size_t sought = key ? strlen(key) : 0;
  const size_t common = sought < static_cast<size_t>(current.Len()) ? sought : static_cast<size_t>(current.Len());
  return Missed(memcmp(key ? key : "", current.Str(), common) == 0, soft);
}

bool aImplFile::ReCheck(double key, unsigned char soft) {
  const tString expression(IndexKey(-2));
  double current = 0;
  if (tPublicEnv* env = EvaluatingEnv(driver)) env->solveExpr(expression.Str(), current);
  return Missed(xbround(key - current) == 0, soft);
}

bool aImplFile::ReCheck(long double key, unsigned char soft) {
  const tString expression(IndexKey(-2));
  long double current = 0;
  if (tPublicEnv* env = EvaluatingEnv(driver)) env->solveExpr(expression.Str(), current);
  return Missed(xbround(static_cast<double>(key - current)) == 0, soft);
}

}  // namespace Halvor::DB
