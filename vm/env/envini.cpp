// INI files for the programs an environment runs: the server INI, files of
// any name next to it and the files of the thin client's machine.
#include <cstring>

#include "lib_base/assertexp.h"
#include "lib_base/diskman.h"
#include "lib_base/hosthooks.h"
#include "lib_base/pathname.h"
#include "lib_base/servername.h"
#include "lib_base/tinifile.h"
#include "lib_base/vektr.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"
#include "vm/server/serverlog.h"
#include "vm/values/varlist.h"

namespace {

const char kRemoteFailure[] = "Error to comunicate with Remote / invalid SendMsg return tMsgManager::SendMsg";

[[noreturn]] void Refuse(const char* message, unsigned line, unsigned char quiet = 0) {
  DoAssert("envini", line, vekTr(message).Str(), quiet);
}

tString Upper(const char* text) {
  tString out = text ? text : "";
  out.Upper();
  return out;
}

// Whether the name holds the server INI's bare name (both upper-cased when
// `ignoreCase`).
bool NamesServerIni(const char* file, bool ignoreCase) {
  const char* bare = getQBIniName();
  if (!bare || !*bare) return false;
  if (!ignoreCase) return std::strstr(file, bare) != nullptr;
  return std::strstr(Upper(file).Str(), Upper(bare).Str()) != nullptr;
}

// The name a client receives: as given where names are case-sensitive.
tString ClientName(const char* file, bool keepCase) {
  tString out = file ? file : "";
  if (!keepCase) out.Lower();
  return out;
}

void AppendUpper(tVarList* array, const char* name) {
  if (!array) return;
  *array->newEle() = Upper(name);
}

}  // namespace

void tPublicEnv::ExpandPathIni(const char* file, bool lowerCase, tString& path) {
  tString name = file ? file : "";
  if (lowerCase) name.Lower();
  tString drive, dir, base, ext, iniDrive, iniDir, iniBase, iniExt;
  // Backslashes separate folders too: the folder part is dropped either way.
  SplitPath(name.Str(), drive, dir, base, ext, true, false);
  SplitPath(IniName(), iniDrive, iniDir, iniBase, iniExt, false, false);
  path = iniDrive;
  path += iniDir;
  path += base;
  path += ext;
}

tIniFile* tPublicEnv::getIniCachedFile(const char* path, const char* section) {
  const std::string key = path ? path : "";
  auto found = iniCache.find(key);
  if (found != iniCache.end()) {
    found->second->Init(nullptr, section);
    return found->second.get();
  }
  tIniFile* file = new tIniFile(key.c_str(), section);
  iniCache.emplace(key, std::unique_ptr<tIniFile>(file));
  return file;
}

void tPublicEnv::DropIniCache() {
  for (auto& entry : iniCache) entry.second.reset();
}

tString tPublicEnv::GetProfStr(const char* section, const char* key, const char* def, const char* file,
                               int clientNumber, int location) {
  const char* name = file ? file : "";
  int effective = location;
  if (!NamesServerIni(name, true)) {
    tString ignored;
    const int side = ExpandPath(name, ignored, 0, true);
    if (location == -1) effective = side == 1 ? -1 : side;
  }
  if (effective == 2) return GetRemoteProfStr(section, key, def, name, clientNumber);
  if (!*name) Refuse("GetProfStr: cannot handle win.ini under unix systems", __LINE__);
  tString path;
  if (location != 0 && effective != 1)
    ExpandPathIni(name, true, path);
  else
    ExpandPath(name, path, effective, true);
  tString out;
  getIniCachedFile(path.Str(), section)->ReadString(section, key, def, out);
  return out;
}

int tPublicEnv::GetProfInt(const char* section, const char* key, int def, const char* file, int clientNumber,
                           int location) {
  const char* name = file ? file : "";
  int effective = location;
  if (!NamesServerIni(name, true)) {
    tString ignored;
    const int side = ExpandPath(name, ignored, 0, true);
    if (location == -1) effective = side == 1 ? -1 : side;
  }
  if (effective == 2) {
    int out = def;
    const tString sent = ClientName(name, caseSensitive());
    if (getProtocolHandler()->SVEK_GETPROFILEINT(section, key, def, sent.Str(), clientNumber, out, 0) == -1)
      return def;
    return out;
  }
  if (!*name) Refuse("GetProfInt: cannot handle win.ini under unix systems", __LINE__);
  tString path;
  if (location != 0 && effective != 1)
    ExpandPathIni(name, true, path);
  else
    ExpandPath(name, path, 0, true);
  return getIniCachedFile(path.Str(), section)->ReadInteger(section, key, def);
}

tString tPublicEnv::GetRemoteProfStr(const char* section, const char* key, const char* def, const char* file,
                                     int clientNumber) {
  tString out;
  const tString sent = ClientName(file, caseSensitive());
  if (getProtocolHandler()->SVEK_GETPROFILESTR(section, key, def, sent.Str(), clientNumber, out, 0) == -1)
    return tString(def ? def : "");
  return out;
}

tString tPublicEnv::GetSrvStr(const char* key, const char* def) {
  return GetProfStr(EnvServer(), key, def, IniName(), 0, -1);
}

bool tPublicEnv::WriteProfStr(const char* section, const char* key, const char* value, const char* file,
                              bool caseFlag) {
  const char* name = file ? file : "";
  if (!NamesServerIni(name, caseFlag)) {
    tString ignored;
    if (ExpandPath(name, ignored, 0, caseFlag) == 2) return WriteRemoteProfStr(section, key, value, name, caseFlag);
  }
  if (!*name) {
    vekprintf("%s", vekTr("\nWrite to Win.ini in Unix is not supported.").Str());
    return false;
  }
  tString path;
  ExpandPathIni(name, true, path);
  adjFileName(path, caseFlag);
  return getIniCachedFile(path.Str(), section)->WriteString(section, key, value);
}

bool tPublicEnv::WriteRemoteProfStr(const char* section, const char* key, const char* value, const char* file,
                                    bool caseFlag) {
  const tString sent = ClientName(file, caseFlag && caseSensitive());
  bool ok = false;
  if (getProtocolHandler()->SVEK_WRITEPROFILESTR(section, key, value, sent.Str(), ok, 0) == -1) return false;
  return ok;
}

bool tPublicEnv::WriteSrvStr(const char* key, const char* value, bool caseFlag) {
  return WriteProfStr(EnvServer(), key, value, IniName(), caseFlag);
}

namespace {

// The server INI file a deletion works on. A file on the client's machine and the empty name (win.ini) are
// refused quietly, the texts naming the deletion; a key's path is always lower-cased, a section's by the flag.
tIniFile* FileForDeletion(tPublicEnv& env, const char* deletion, const char* file, bool caseFlag, bool keyDeletion,
                          const char* section) {
  const char* name = file ? file : "";
  tString ignored;
  tString text;
  if (!NamesServerIni(name, true) && env.ExpandPath(name, ignored, 0, caseFlag) == 2) {
    text.sprintf("%s on Remote not implemented", deletion);
    Refuse(text.Str(), __LINE__, 1);
  }
  if (!*name) {
    text.sprintf("%s on Win.Ini not implemented", deletion);
    Refuse(text.Str(), __LINE__, 1);
  }
  tString path;
  tPublicEnv::ExpandPathIni(name, keyDeletion || caseFlag, path);
  adjFileName(path, caseFlag);
  return env.getIniCachedFile(path.Str(), keyDeletion ? section : nullptr);
}

}  // namespace

bool tPublicEnv::DeleteSectionIni(const char* section, const char* file, bool caseFlag) {
  return FileForDeletion(*this, "DeleteSectionIni", file, caseFlag, false, section)->EraseSection(section);
}

bool tPublicEnv::DeleteKeyIni(const char* section, const char* key, const char* file, bool caseFlag) {
  return FileForDeletion(*this, "DeleteKeyIni", file, caseFlag, true, section)->DeleteKey(section, key);
}

void tPublicEnv::GetIniSessions(const char* file, tVarList* array, int location) {
  const char* name = file ? file : "";
  tString path;
  if (NamesServerIni(name, true)) {
    path = IniName();
  } else if (ExpandPath(name, path, location, true) == 2) {
    tStringList sections;
    const tString sent = ClientName(name, caseSensitive());
    if (getProtocolHandler()->SVEK_GETSECTIONSINIFILE(sent.Str(), sections, 0) == -1)
      Refuse(kRemoteFailure, __LINE__);
    for (int i = 0; i < sections.GetCount(); ++i) AppendUpper(array, sections.GetString(i));
    return;
  }
  tAutoArray<tString> sections;
  getIniCachedFile(path.Str(), nullptr)->ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) AppendUpper(array, sections[i]->Str());
}

void tPublicEnv::GetIniKeys(const char* file, const char* section, tVarList* array, int location) {
  const char* name = file ? file : "";
  tString path;
  if (NamesServerIni(name, true))
    path = IniName();
  else
    ExpandPath(name, path, location, true);
  tAutoArray<tString> keys;
  getIniCachedFile(path.Str(), nullptr)->ReadKeys(section, keys);
  for (int i = 0; i < keys.Count(); ++i) AppendUpper(array, keys[i]->Str());
}

tString tPublicEnv::GetRemoteIniName() {
  tString out;
  if (getProtocolHandler()->SVEK_GETREMOTEINIFILE(out, 0) == -1) Refuse(kRemoteFailure, __LINE__);
  return out;
}

tString tPublicEnv::GetRemoteTcpActiveConn() {
  tString out;
  if (getProtocolHandler()->SVEK_GETTCPACTIVECONN(out, 0) == -1) Refuse(kRemoteFailure, __LINE__);
  return out;
}
