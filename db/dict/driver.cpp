// Table drivers, structure arrays and the driver registry.
#include "db/dict/driver.h"

#include <cstring>

#include "db/dict/afile.h"
#include "db/dict/dfile.h"
#include "db/dict/dvar.h"
#include "lib_base/hosthooks.h"
#include "lib_base/vektr.h"
#include "vm/env/publicenv.h"
#include "vm/server/serverlog.h"

namespace Halvor::DB {

namespace {

// Per kind: its enumerator and driver names, whether its indexes take
// ".cdx", and whether GetEnumType recognises the driver name (12 and 13
// share the names of 1 and 6).
struct tKindRow {
  const char* enumerator;
  const char* driverName;
  bool cdx;
  bool named;
};
constexpr tKindRow kKinds[17] = {
    {"eRddNone", "", false, false},                   // 0
    {"eRddDbfCdx", "DBFCDX", true, true},             // 1
    {"eRddDbfCdxTts", "DBFCDXTTS", true, true},       // 2
    {"eRddDbfCdxAx", "DBFCDXAX", true, true},         // 3
    {"eRddBtv", "BTV", false, true},                  // 4
    {"eRddBtrieve", "BTVCDX", false, true},           // 5
    {"eRddCtreeCdx", "CTREECDX", true, true},         // 6
    {"eRddPirsk", "PIRSKCONN", false, true},          // 7
    {"eRddCodeB", "CODEBCDX", true, true},            // 8
    {"eRddCodeBTts", "CODEBCDXTTS", true, true},      // 9
    {"eRddDbfCdxAds", "DBFCDXADS", true, true},       // 10
    {"eRddMemory", "MEMORY", false, true},            // 11
    {"eRddCtreeDiskSxs", "DBFCDX", true, false},      // 12
    {"eRddCtreeDiskData", "CTREECDX", true, false},   // 13
    {"eRddSqlite", "SQLITE", false, true},            // 14
    {"eRddCtreeTemp", "CTREETMP", true, true},        // 15
    {"eRddSqliteClient", "SQLITECLI", true, true},    // 16
};

bool KnownKind(int kind) { return kind >= 0 && kind <= 16; }

}  // namespace

const char* DriverName(int kind) { return KnownKind(kind) ? kKinds[kind].driverName : "UNKNOW"; }

const char* EnumeratorName(int kind) { return KnownKind(kind) ? kKinds[kind].enumerator : "UNKNOW"; }

// ---- ImplFileDriver ---------------------------------------------------------------

ImplFileDriver::ImplFileDriver(eRDDName kind_, const char* extension, tPublicEnvAbs* env_)
    : fileExtension(extension), env(env_) {
  if (kind_ != 0) MyeRddName(kind_);
}

ImplFileDriver::~ImplFileDriver() {
  if (openTables.Count() > 0)
    vekprintf("%s%d%s%s\n", vekTr("Warning - aFileList - ").Str(), openTables.Count(), " ", DriverName(kind));
}

eRDDName ImplFileDriver::MyeRddName(eRDDName newKind) {
  if (newKind != 0 && newKind != kind) {
    kind = newKind;
    if (KnownKind(kind) && kind != 0) indexExtension = kKinds[kind].cdx ? ".cdx" : "";
  }
  return kind;
}

_RDDType ImplFileDriver::RDDType(_RDDType type) {
  if (type == 0) return category;
  return category = type;
}

tString ImplFileDriver::Msg(tString text) {
  message = text;
  return Msg();
}

bool ImplFileDriver::SetPublicEnv(tPublicEnvAbs* newEnv) {
  if (!env) env = newEnv;
  return true;
}

bool ImplFileDriver::AdjustPath(const char* path, tString& out, unsigned char lower) {
  auto* app = dynamic_cast<tPublicEnv*>(env);
  return app && app->ExpandPath(path, out, 0, lower != 0) != 0;
}

bool ImplFileDriver::GetFldList(const char* list, tString& out) {
  auto* app = dynamic_cast<tPublicEnv*>(env);
  if (app && app->translate(static_cast<eLanguage>(8), list, nullptr, out)) return true;
  tString text = vekTr("Warning - Field list translate error - '");
  text += list ? list : "";
  text += "'";
  LogTrace(text.Str(), env, true);
  return false;
}

dVar* tDbfFldDef::GetDVar(tString& error) {
  if (size <= 0) {
    error = vekTr("\nField length must be greater than zero.");
    error += vekTr(" -  Field: ");
    error += name;
    return nullptr;
  }
  const char* fieldName = name.Str();
  switch (type) {
    case 'C':
      return new dAlpha(fieldName, fieldName, size, 0, -1, -1);
    case 'D':
      return new dDate(fieldName, fieldName, 0, -1, -1);
    case 'I':
      return new dImage(fieldName, fieldName, 0, -1, -1);
    case 'L':
      return new dLogical(fieldName, fieldName, 0, -1, -1);
    case 'M':
      return new dMemo(fieldName, fieldName, 10, 0, -1, -1);
    case 'N': {
      if (size > 18) {
        error.sprintf("%s: %s",
                      vekTr("Warning - numeric field length cannot be more than 18. 18 will be considered. Field").Str(),
                      fieldName);
        size = 18;
      }
      // The record number is the one unsigned number.
      const int flags = strcmp(fieldName, "R_E_C_N_O") == 0 ? 0 : 8;
      return new dNumber(fieldName, fieldName, size, decimals, flags, CPP_TYPE{}, -1, -1);
    }
    default:
      return nullptr;
  }
}

dVar* ImplFileDriver::GetDVar(tDbfFldDef& field, tString& error) { return field.GetDVar(error); }

dVar* ImplFileDriver::GetDVar(const char* name, char type, int size, int decimals, tString& error) {
  tDbfFldDef field(name, type, size, decimals);
  return field.GetDVar(error);
}

dFile* ImplFileDriver::GetDFile(const char* name, tDbfFldDefArray& fields, tString& error) {
  if (fields.Count() == 0) {
    error = vekTr("\nArray that contains the structure of the database is empty");
    return nullptr;
  }
  auto* definition = new dFile(name, name, nullptr, nullptr);
  for (int i = 0; i < fields.Count(); ++i) {
    tDbfFldDef* element = fields.Items()[i];
    if (definition->FindVar(element->name.Str())) {
      delete definition;
      error = vekTr("\nField name duplicated: ");
      error += element->name;
      return nullptr;
    }
    dVar* field = GetDVar(*element, error);
    if (!field) {
      delete definition;
      error += vekTr("\nFile: ");
      error += name ? name : "";
      error += " -> ";
      error += element->name;
      error += vekTr(" Type: ");
      error += element->type;
      return nullptr;
    }
    *definition + field;
  }
  return definition;
}

// ---- tFileDrivers -----------------------------------------------------------------

tFileDrivers::~tFileDrivers() {
  for (int i = 0; i < drivers.Count(); ++i) drivers.Items()[i]->Done();
  for (int i = 0; i < drivers.Count(); ++i) delete drivers.Items()[i];
  drivers.Destroy();
}

ImplFileDriver* tFileDrivers::GetDriver(tString&, eRDDName kind, tPublicEnvAbs*) {
  for (int i = 0; i < drivers.Count(); ++i)
    if (drivers.Items()[i]->kind == kind) return drivers.Items()[i];
  return nullptr;
}

tFileDrivers& tFileDrivers::operator+(ImplFileDriver* driver) {
  drivers.Add(driver);
  if (driver->FileType().Len() == 0) current = driver;
  return *this;
}

eRDDName tFileDrivers::DefaultRDDName(eRDDName newDefault) {
  const eRDDName answer = defaultKind;
  if (newDefault != 0) {
    previousDefault = defaultKind;
    defaultKind = newDefault;
  }
  return answer;
}

ImplFileDriver* tFileDrivers::CurrentRDD(tString&, ImplFileDriver* driver) { return current = driver; }

ImplFileDriver* tFileDrivers::CurrentRDD(tString& error, eRDDName wanted, tPublicEnvAbs* env) {
  if (wanted == 0 || (current && current->kind == wanted)) return current;
  ImplFileDriver* found = GetDriver(error, wanted, env);
  if (found) current = found;
  return found;
}

ImplFileDriver* tFileDrivers::DefaultRDD(tString& error, tPublicEnvAbs* env) {
  for (int i = 0; i < drivers.Count(); ++i)
    if (drivers.Items()[i]->kind == defaultKind) return drivers.Items()[i];
  return CurrentRDD(error, defaultKind, env);
}

eRDDName tFileDrivers::GetEnumType(const char* name) {
  if (!name || !*name) return eRddNone;
  nameBuffer = name;
  nameBuffer.Trim();
  nameBuffer.Upper();
  for (int kind = 1; kind <= 16; ++kind)
    if (kKinds[kind].named && strcmp(nameBuffer.Str(), kKinds[kind].driverName) == 0)
      return static_cast<eRDDName>(kind);
  return eRddNone;
}

aImplFile* tFileDrivers::CreateImplFile(::dFile* surface, const char* name, unsigned char* out, unsigned char flag) {
  auto* definition = dynamic_cast<dFile*>(surface);
  if (!current || (surface && !definition)) return nullptr;
  aImplFile* table = current->CreateImplFile(definition, name, out, flag);
  if (!table) return nullptr;
  table->fileName = name ? name : "";
  table->fileName.Trim();
  return table;
}

::tFile* tFileDrivers::CreateTFile(::aImplFile* table, unsigned char flag) {
  return current ? current->CreateTFile(dynamic_cast<aImplFile*>(table), flag) : nullptr;
}

int tFileDrivers::RDDType(int which) { return current ? current->RDDType(static_cast<_RDDType>(which)) : 0; }

}  // namespace Halvor::DB
