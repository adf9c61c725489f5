// The repository set of one environment: naming its files, taking and
// giving back the shared maps, opening them and looking across them.
#include "compiler/repository/managerrpo.h"

#include "compiler/repository/rponorel.h"

#include <strings.h>

#include <cstring>

#include "lib_base/diskman.h"
#include "lib_base/pathname.h"
#include "lib_base/servername.h"
#include "lib_base/sortedfind.h"
#include "lib_base/threadid.h"
#include "lib_base/tinifile.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "vm/env/env.h"
#include "vm/server/serverlog.h"
#include "vm/values/varlist.h"

namespace Halvor::RPO {

const char kYelkRpoEnv[13] = {'\xFF', '\x08', 'Y', 'E', 'L', 'K', '_', 'E', 'N', 'V', '\xFF', '\x08', '\0'};

namespace {
constexpr char kPublicEnv[] = "publicenv";

tString ReadKey(tIniFile& ini, const char* section, const char* key) {
  tString out;
  ini.ReadString(section, key, "", out);
  return out;
}

// Trims the path and lowers its file name; the folders keep their case,
// since a lowered folder is another folder here.
void TrimLowerName(tString& path) {
  path.Trim();
  const char* text = path.Str();
  const char* slash = strrchr(text, '/');
  const int from = slash ? static_cast<int>(slash - text) + 1 : 0;
  tString name = path.Copy(from);
  name.Lower();
  path = path.Copy(0, from) + name;
}

// `out`'s name and extension moved into `dir`'s folder.
void IntoFolder(tString& out, const char* dir) {
  tString drive, folder, name, ext, dirDrive, dirFolder, ignoredName, ignoredExt;
  SplitPath(out.Str(), drive, folder, name, ext, false, false);
  SplitPath(dir, dirDrive, dirFolder, ignoredName, ignoredExt, false, false);
  std::vector<char> joined(32768 + 1024);
  MakePath(joined.data(), dirDrive.Str(), dirFolder.Str(), name.Str(), ext.Str(), false);
  out = joined.data();
}

tString BinDir() {
  tString dir;
  getBinPath(&dir);
  return dir;
}
}  // namespace

tManagerRpo::tManagerRpo(const char* name) {
  try {
    Init(name);
  } catch (...) {
    // Counts raised on maps taken before the failure go back, or those maps
    // would refuse builds for ever.
    GiveBack(true);
    throw;
  }
}

tManagerRpo::~tManagerRpo() { GiveBack(false); }

void tManagerRpo::GiveBack(bool releaseUse) {
  tCSLocker hold(allmaps.lock);
  for (tAppMap** held : {&defaultMap, &yelkMap, &customMap}) {
    tAppMap* map = *held;
    if (!map) continue;
    if (releaseUse) {
      tCSLocker holdMap(map->mapLock);
      --map->useCount;
    }
    *held = nullptr;
    if (--map->holderCount <= 0) allmaps.RemoveMap(map);
  }
}

void tManagerRpo::releaseMap() {
  tCSLocker hold(allmaps.lock);
  for (tAppMap** held : {&defaultMap, &yelkMap, &customMap}) {
    tAppMap* map = *held;
    if (!map) continue;
    int uses = 0;
    {
      tCSLocker holdMap(map->mapLock);
      uses = --map->useCount;
    }
    if (uses > 0) continue;
    *held = nullptr;
    if (--map->holderCount <= 0) allmaps.RemoveMap(map);
  }
}

void tManagerRpo::Init(const char* name) {
  defaultMap = customMap = yelkMap = auxMap = nullptr;
  envName = name ? name : "";
  yelkOnly = strcmp(envName.Str(), kYelkRpoEnv) == 0;
  if (!envName.Len())
    throw new tAssertException(kPublicEnv, __LINE__, "ManagerRpo is not inicialized correctly. Please contact TECH", 0);
  initialized = true;
  const tString binDir = BinDir();
  tIniFile ini(IniName(), envName.Str());

  defaultRpoPath = ReadKey(ini, envName.Str(), "SOURCEPATH");
  sourcePath = defaultRpoPath;
  if (defaultRpoPath.Len()) {
    hasSourcePath = true;
    GetRpoNameByType(eRpoDefault, defaultRpoPath, envName);
  } else {
    hasSourcePath = false;
    defaultRpoPath = binDir + "/halvor.rpo";
    if (!yelkOnly)
      vekLog(vlWarn, "\n[WARN ][SERVER] SourcePath %s %s",
             vekTr("Key not defined in the ini file. Using default set to").Str(), defaultRpoPath.Str());
  }
  yelkRpoPath = ReadKey(ini, envName.Str(), "RPOYELK");
  hasYelkKey = yelkRpoPath.Len() > 0;
  if (!hasYelkKey) yelkRpoPath = binDir + "/yelk.rpo";
  customRpoPath = ReadKey(ini, envName.Str(), "RPOCUSTOM");
  hasCustomKey = customRpoPath.Len() > 0;
  if (!hasCustomKey) {
    customRpoPath = binDir + "/custom.rpo";
    if (!yelkOnly)
      vekLog(vlWarn, "\n[WARN ][SERVER] RpoCustom %s %s",
             vekTr("Key not defined in the ini file. Using default set to").Str(), customRpoPath.Str());
  }
  YelkAppMap();
  if (!yelkOnly) {
    DefaultAppMap();
    CustomtAppMap();
  }
  auxMap = nullptr;
  compilingType = eRpoNone;
}

void tManagerRpo::MountDefaultRpoName(tString& env, tString& out, const char* dir) {
  tIniFile ini(IniName(), env.Str());
  tStringArray keys;
  ini.ReadKeys(env.Str(), keys);
  if (keys.Count() == 0) {
    tString text;
    text.sprintf("%s [%s] %s %s. %s", vekTr("Session").Str(), env.Str(), vekTr("not found in").Str(), getQBIniName(),
                 vekTr("Verify the \"Environment in the Server\"").Str());
    vekprintf("%s\n", text.Str());
    DoAssert(kPublicEnv, __LINE__, text.Str());
  }
  const tString prefix = ReadKey(ini, env.Str(), "RPOPREFIX");
  if (prefix.Len()) {
    out += prefix;
  } else {
    out += "tt";
    const tString rivud = ReadKey(ini, env.Str(), "RIVUD");
    if (!rivud.Len()) {
      tString text;
      text.sprintf("%s %s %s [%s] %s %s.", vekTr("Error in").Str(), getQBIniName(), vekTr("session").Str(), env.Str(),
                   vekTr("key").Str(), "RIVUD");
      DoAssert(kPublicEnv, __LINE__, text.Str());
    }
    const char first = rivud.Str()[0];
    out += first == 's' || first == 'S' ? 't' : first;
  }
  out += "m";
  out += ReadKey(ini, env.Str(), "RPOVERSION");
  out += ".RPO";
  if (dir) IntoFolder(out, dir);
}

void tManagerRpo::GetRpoNameByType(eRpoType kind, tString& out, tString& env) {
  switch (kind) {
    case eRpoDefault: {
      tString name;
      MountDefaultRpoName(env, name, nullptr);
      out += "/";
      out += name;
      break;
    }
    case eRpoCustom:
      out = initialized ? customRpoPath : tString("custom.rpo");
      break;
    case eRpoYelk:
      out = yelkRpoPath;
      break;
    default:
      break;
  }
  TrimLowerName(out);
}

void tManagerRpo::GetRpoName(tString& out, tString& env, const char* dir) {
  if (strcmp(env.Str(), envName.Str()) != 0) {
    MountDefaultRpoName(env, out, dir);
  } else if (hasSourcePath || !hasYelkKey) {
    out = defaultRpoPath;
    if (dir) IntoFolder(out, dir);
  } else {
    out = yelkRpoPath;
    vekLog(vlInfo, "\n[INFO ][SERVER] %s%u%s", vekTr("[Thread ").Str(), vekThreadId(),
           vekTr("] Using RPO YELK.").Str());
    TrimLowerName(out);
  }
}

tAppMap* tManagerRpo::Take(tAppMap*& held, const tString& path, eRpoType kind) {
  tCSLocker hold(allmaps.lock);
  if (!held) {
    auto* map = static_cast<tAppMap*>(allmaps.GetAppMap(envName.Str(), path.Str(), kind));
    ++map->holderCount;
    held = map;
  }
  return held;
}

tAppMap* tManagerRpo::DefaultAppMap() { return Take(defaultMap, defaultRpoPath, eRpoDefault); }
tAppMap* tManagerRpo::CustomtAppMap() { return Take(customMap, customRpoPath, eRpoCustom); }
tAppMap* tManagerRpo::YelkAppMap() { return Take(yelkMap, yelkRpoPath, eRpoYelk); }

namespace {
// The texts of an array value appended to the list.
void AppendNames(tInstrVar& names, tStringList& out) {
  tVarList* list = names.get_tVarList();
  for (int i = 0; list && i < list->Count(); ++i)
    if (tInstrVar* name = (*list)[i]) out.AddString(name->get_tString().Str());
}
}  // namespace

void tManagerRpo::GetSrcNames(const char* mask, tStringList& out) {
  for (eRpoType kind : {eRpoCustom, eRpoYelk, eRpoDefault}) {
    if ((kind == eRpoCustom && !hasCustomKey) || (kind == eRpoYelk && !hasYelkKey)) continue;
    tInstrVar names;
    if (tAppMap* map = MapByType(kind)) map->GetSrcArray(mask, names);
    AppendNames(names, out);
  }
}

void tManagerRpo::GetFuncNames(const char* mask, tStringList& out) {
  for (eRpoType kind : {eRpoCustom, eRpoYelk, eRpoDefault}) {
    if ((kind == eRpoCustom && !hasCustomKey) || (kind == eRpoYelk && !hasYelkKey)) continue;
    tInstrVar names;
    if (tAppMap* map = MapByType(kind)) map->GetFuncArray(mask, names);
    AppendNames(names, out);
  }
}

tAppMap* tManagerRpo::getMap() { return !hasSourcePath && hasYelkKey ? YelkAppMap() : DefaultAppMap(); }

tAppMap* tManagerRpo::MapByType(eRpoType kind) {
  switch (kind) {
    case eRpoNone:
    case eRpoDefault:
      return DefaultAppMap();
    case eRpoYelk:
      return YelkAppMap();
    case eRpoCustom:
      return CustomtAppMap();
    case eRpoAux:
      return auxMap;
  }
  DoAssert(kPublicEnv, __LINE__, vekTr("Error getting a valid map").Str());
}

int tManagerRpo::getMapCount(eRpoType kind, const char* name) {
  if (kind < eRpoDefault || kind > eRpoCustom) return 0;
  return MapByType(kind)->GetMapCount(name);
}

int tManagerRpo::loadrpos(tPublicEnv* env, tString& err, unsigned char load, unsigned char build,
                          unsigned char buildArg, eRpoType skip) {
  const char* server = env ? env->EnvServer() : envName.Str();
  tIniFile ini(IniName(), envName.Str());
  const bool warnings = ini.ReadBool("GENERAL", "PrintRpoWarnings", false);
  const int mode = build ? 1 : 0;
  auto start = [&](tAppMap* map, const char* what) {
    if (!build || map->StartBuild(buildArg)) return true;
    err.sprintf("[DBGSTARTBUILD] %s", vekTr(what).Str());
    return false;
  };
  if (skip != eRpoDefault && !yelkOnly) {
    tAppMap* map = DefaultAppMap();
    if (!map->OpenApo(mode, load, err, 0, 0) || !map->ReadIndex(err, 0)) return -1;
    if (!start(map, "Error when doing StartBuild default map")) return -1;
    map->load(this, load, build, server, warnings);
  }
  if (skip != eRpoYelk && (!build || (hasYelkKey && !hasSourcePath))) {
    tAppMap* map = YelkAppMap();
    if (!map->OpenApo(mode, load, err, 0, 0) || !map->ReadIndex(err, 0)) return -2;
    if (!start(map, "Error when doing StartBuild yelk map")) return -2;
    map->load(this, load, build, server, warnings);
  }
  if (yelkOnly) return 0;
  if (skip == eRpoCustom || ini.ReadBool(envName.Str(), "TURNOFFCUSTOMIZATION", false)) return 0;
  tAppMap* map = CustomtAppMap();
  if (!map->OpenApo(mode, load, err, 0, 0)) return -3;
  // An existing custom repository whose index is refused is reported: its
  // programs would otherwise silently be missing.
  if (!map->ReadIndex(err, 0)) return -3;
  if (!start(map, "Error when doing StartBuild custom map")) return -3;
  map->load(this, load, build, server, warnings);
  return 0;
}

const char* tManagerRpo::FindFunctionSource(const char* name, int arg, eRpoType* kind) {
  const bool customFirst = name && *name && strstr(name, "U_");
  const eRpoType order[3] = {customFirst ? eRpoCustom : eRpoDefault, eRpoYelk, customFirst ? eRpoDefault : eRpoCustom};
  for (eRpoType k : order) {
    if (const char* source = MapByType(k)->FunctSrc(name, arg)) {
      if (kind) *kind = k;
      return source;
    }
  }
  return nullptr;
}

const char* tManagerRpo::FindClassSource(const char* name, eRpoType* kind) {
  const eRpoType wanted = kind ? *kind : eRpoNone;
  if (wanted != eRpoNone) {
    const eRpoType only = wanted == eRpoYelk || wanted == eRpoCustom ? wanted : eRpoDefault;
    return MapByType(only)->ClassSrc(name);
  }
  for (eRpoType k : {eRpoDefault, eRpoYelk, eRpoCustom}) {
    if (const char* source = MapByType(k)->ClassSrc(name)) {
      if (kind) *kind = k;
      return source;
    }
  }
  return nullptr;
}

bool tManagerRpo::GetApoInfo(const char* name, long double* date, eBuildType* build, eBinaryType* binary, int* a,
                             int* b, int* c, eRpoType* kind) {
  const eRpoType want = kind ? *kind : eRpoNone;
  auto ask = [&](tAppMap* map, eRpoType k) {
    if (!map || !map->GetApoInfo(name, date, build, binary, a, b, c)) return false;
    if (kind) *kind = k;
    return true;
  };
  if (yelkOnly) {
    if ((want == eRpoNone || want == eRpoYelk) && ask(YelkAppMap(), eRpoYelk)) return true;
  } else {
    if ((want == eRpoNone || want == eRpoDefault) && ask(DefaultAppMap(), eRpoDefault)) return true;
    if (auxMap && ask(auxMap, eRpoAux)) return true;
    if ((want == eRpoNone || want == eRpoYelk) && ask(YelkAppMap(), eRpoYelk)) return true;
    if ((want == eRpoNone || want == eRpoCustom) && ask(CustomtAppMap(), eRpoCustom)) return true;
  }
  if (kind) *kind = eRpoNone;
  return false;
}

bool tManagerRpo::ReadApo(const char* name, int size, void* buffer, eRpoType kind) {
  switch (kind) {
    case eRpoNone:
      return DefaultAppMap()->ReadApo(name, size, buffer) || YelkAppMap()->ReadApo(name, size, buffer) ||
             CustomtAppMap()->ReadApo(name, size, buffer);
    case eRpoYelk:
      return YelkAppMap()->ReadApo(name, size, buffer);
    case eRpoCustom:
      return CustomtAppMap()->ReadApo(name, size, buffer);
    case eRpoAux:
      return auxMap && auxMap->ReadApo(name, size, buffer);
    default:
      return DefaultAppMap()->ReadApo(name, size, buffer);
  }
}

int tManagerRpo::GetSrcStatus(const char* name) {
  const char* key = name ? name : "";
  const int n = static_cast<int>(strlen(key));
  for (tAppMap* map : {customMap, yelkMap, defaultMap}) {
    if (!map || !map->srcInfoList.Count()) continue;
    const auto& list = map->srcInfoList;
    int at = 0;
    if (SortedFind(list.Count(), [&](int i) { return CompareFolded(list[i]->source, key, n); }, at))
      return static_cast<int>(list[at]->status);
  }
  return 0;
}

eRpoType tManagerRpo::GetRpoTypeByStatus(eRpoStatusType status) {
  switch (static_cast<int>(status)) {
    case 0:
    case -1:
      return eRpoCustom;
    case 1:
    case 2:
      return hasYelkKey && !hasSourcePath ? eRpoYelk : eRpoDefault;
    default:
      return eRpoDefault;
  }
}

eRpoStatusType tManagerRpo::getRPOGlobalStatus(eRpoType kind) {
  if (kind == eRpoNone) kind = getMap()->rpoType;
  tAppMap* map = kind == eRpoDefault ? defaultMap : kind == eRpoYelk ? yelkMap : kind == eRpoCustom ? customMap : nullptr;
  if (!map) return eRpoStatusNone;
  tApoFile* file = map->PelmApo();
  return file ? file->getRPOGlobalStatus() : eRpoStatusNone;
}

void RegisterManagerRpoFactory() {
  glbManagerRpoFactory = [](const char* serverName) -> ::tManagerRpo* { return new tManagerRpo(serverName); };
  // Programs reach the auxiliary repository through the class "RPO".
  RegisterRpoClass();
}

}  // namespace Halvor::RPO
