// Replacement of compiled programs in the map, with the duplicate rules,
// resources, the bad-program list and Pack.
#include <cstring>

#include "compiler/repository/appmap.h"
#include "lib_base/vektr.h"
#include "vm/server/initglbs.h"

namespace Halvor::RPO {

namespace {
constexpr char kAppMap[] = "appmap";

bool Contains(const char* text, const char* part) { return text && strstr(text, part) != nullptr; }
}  // namespace

bool IsDuplicateFunction(const char* name, const char* newSource, const char* oldSource, bool longNames) {
  if (!oldSource || strcasecmp(oldSource, newSource ? newSource : "") == 0) return false;
  tString upper(oldSource);
  upper.Upper();
  const char* u = upper.Str();
  const char* after = *u ? u + 1 : u;
  const bool exempt = Contains(after, ".4GL") &&
                      (Contains(newSource, ".GDW") || Contains(newSource, ".YELK") || Contains(newSource, ".QBW") ||
                       Contains(newSource, ".QBX") || Contains(newSource, ".QBL"));
  const bool shortName = strlen(name ? name : "") <= 10;
  if (Contains(after, ".YELK") && longNames) return !exempt;
  if (Contains(u, ".YELK")) return shortName && !exempt;
  if (!longNames) return !exempt;
  return shortName && !exempt;
}

// What a source had in the map before its replacement.
struct tAppMap::tSourceSnapshot {
  std::vector<tPrgFunctXRefEle> functions, classes, parents, resources;
  std::vector<std::pair<const char*, std::vector<tString>>> calls;
  std::vector<const char*> annotations;
};

std::unique_ptr<tAppMap::tSourceSnapshot> tAppMap::Snapshot(const char* source) {
  auto kept = std::make_unique<tSourceSnapshot>();
  auto copy = [&](tSrcIndex& map, std::vector<tPrgFunctXRefEle>& into) {
    int pos = 0;
    if (!map.FindSource(source, pos)) return;
    while (pos > 0 && CompareBytes(map[pos - 1]->source, source) == 0) --pos;
    for (; pos < map.Count() && CompareBytes(map[pos]->source, source) == 0; ++pos) into.push_back(*map[pos]);
  };
  copy(functionMap, kept->functions);
  copy(classMap, kept->classes);
  copy(parentClassMap, kept->parents);
  copy(resourceMap, kept->resources);
  for (int i = 0; i < callMap.Count(); ++i) {
    if (CompareBytes(callMap[i]->source, source) != 0) continue;
    std::vector<tString> names;
    for (int j = 0; j < callMap[i]->calls.Count(); ++j) names.emplace_back(callMap[i]->calls[j]);
    kept->calls.emplace_back(callMap[i]->source, std::move(names));
  }
  int pos = 0;
  if (annotationMap.FindSource(source, pos)) kept->annotations.push_back(annotationMap[pos]->source);
  return kept;
}

void tAppMap::Restore(tSourceSnapshot& kept) {
  auto put = [](tSrcIndex& map, const std::vector<tPrgFunctXRefEle>& from, tPrgFunctXRef* both) {
    for (const tPrgFunctXRefEle& e : from) {
      auto* copy = new tPrgFunctXRefEle;
      *copy = e;
      if (both)
        both->AddBoth(copy);
      else
        map.Add(copy);
    }
  };
  put(functionMap, kept.functions, &functionMap);
  put(classMap, kept.classes, &classMap);
  put(parentClassMap, kept.parents, &parentClassMap);
  put(resourceMap, kept.resources, nullptr);
  for (auto& [source, names] : kept.calls) {
    auto* e = new tPrgFunctCallEle;
    e->source = source;
    for (tString& name : names) e->calls.getConstTabRef(name);
    callMap.Add(e);
  }
  for (const char* source : kept.annotations) {
    auto* e = new tPrgFunctCallEle;
    e->source = source;
    annotationMap.Add(e);
  }
}

tPrgFunctXRefEle* tAppMap::NewEntry(const char* source, const char* name, unsigned line, int buildType) {
  tSymTab* table = symTab ? symTab : &mapSymTab;
  auto* e = new tPrgFunctXRefEle;
  e->source = table->getSymTabRef(source ? source : "", 0);
  e->name = name ? table->getSymTabRef(name, 0) : nullptr;
  e->line = line;
  e->buildType = buildType;
  e->rpoType = rpoType;
  return e;
}

bool tAppMap::replacePrgs(const tCompilation& what, tString& errors) {
  CheckSingleUse("replacePrgs");

  // Kept so that a refused compilation leaves the previous build in force.
  std::vector<std::unique_ptr<tSourceSnapshot>> kept;
  std::vector<const char*> seen;
  auto keep = [&](const char* source) {
    for (const char* s : seen)
      if (CompareBytes(s, source) == 0) return;
    seen.push_back(source);
    kept.push_back(Snapshot(source));
  };
  for (const auto& f : what.functions) keep(f.source);
  for (const auto& c : what.classes) keep(c.source);
  for (const auto& p : what.programs) keep(p.source);
  auto refuse = [&] {
    for (const char* source : seen) removePrgEntries(source);
    for (auto& k : kept) Restore(*k);
    return false;
  };

  for (const auto& f : what.functions)
    if (!removePrg(f.source, errors)) return false;
  for (const auto& c : what.classes)
    if (!removePrg(c.source, errors)) return false;
  for (const auto& f : what.functions) functionMap.RemoveSrc(f.source);
  for (const auto& c : what.classes) classMap.RemoveSrc(c.source);
  for (const auto& p : what.programs) {
    callMap.RemoveSrc(p.source);
    if (what.functions.empty()) {
      functionMap.RemoveSrc(p.source);
      if (!removePrg(p.source, errors)) return false;
    }
    if (what.classes.empty()) {
      classMap.RemoveSrc(p.source);
      if (!removePrg(p.source, errors)) return false;
    }
  }

  errors = "";
  for (const auto& f : what.functions) {
    const char* old = FunctSrc(f.name, f.longNames ? 255 : 10);
    if (!IsDuplicateFunction(f.name, f.source, old, f.longNames)) continue;
    tString line;
    line.sprintf("%u", f.line);
    errors += vekTr("Duplicated function ");
    errors += f.name;
    errors += "()";
    errors += " on ";
    errors += f.source;
    errors += " line:";
    errors += line;
    errors += ". ";
    errors += vekTr("found in ");
    errors += old;
    errors += "\n";
  }
  if (errors.Len()) return refuse();
  for (const auto& c : what.classes) {
    const char* old = ClassSrc(c.name);
    if (!old || strcasecmp(old, c.source) == 0) continue;
    errors += vekTr("C2022 Duplicated class ");
    errors += c.name;
    errors += " on ";
    errors += c.source;
    errors += ". ";
    errors += vekTr("found in");
    errors += " ";
    errors += old;
    errors += "\n";
  }
  if (errors.Len()) return refuse();

  auto buildOf = [&](bool user) { return user ? BUILD_USER : what.buildType; };
  for (const auto& f : what.functions) {
    tPrgFunctXRefEle* e = NewEntry(f.source, f.name, f.line, buildOf(f.userProgram));
    if (f.annotated) addAnnotationMap(e->source);
    functionMap.AddBoth(e);
  }
  if (what.functions.empty() && !what.programs.empty()) {
    const char* source = what.programs.front().source;
    tString placeholder("#NONE#");
    placeholder += source;
    placeholder += "#NONE#";
    functionMap.AddBoth(NewEntry(source, placeholder.Str(), 0, what.buildType));
  }
  for (const auto& c : what.classes) {
    tPrgFunctXRefEle* e = NewEntry(c.source, c.name, 0, buildOf(c.userProgram));
    classMap.AddBoth(e);
    if (c.annotatedMethod) addAnnotationMap(e->source);
    tString parent(c.parent ? c.parent : "");
    parent += ":";
    parent += c.name;
    parentClassMap.AddBoth(NewEntry(c.source, parent.Str(), 0, buildOf(c.userProgram)));
  }
  for (const auto& p : what.programs) {
    auto* e = new tPrgFunctCallEle;
    e->source = (symTab ? symTab : &mapSymTab)->getSymTabRef(p.source, 0);
    callMap.Add(e);
    for (size_t i = 0; i < p.calls.size(); ++i) {
      if (!p.calls[i] || (i < p.callsOwnHidden.size() && p.callsOwnHidden[i])) continue;
      e->calls.getConstTabRef(tString(p.calls[i]));
    }
  }
  return true;
}

void tAppMap::removePrgEntries(const char* source) {
  functionMap.RemoveSrc(source);
  classMap.RemoveSrc(source);
  parentClassMap.RemoveSrc(source);
  callMap.RemoveSrc(source);
  resourceMap.RemoveRes(source);
  annotationMap.RemoveSrc(source);
}

bool tAppMap::removePrg(const char* source, tString& errors) {
  CheckSingleUse("removePrg");
  if (errors.Len()) return false;
  removePrgEntries(source);
  return true;
}

bool tAppMap::StoreProgram(const char* name, long double date, int size, void* bytes, const tCompilation& what,
                           tString& errors) {
  long double oldDate = 0;
  eBuildType oldBuild = BUILD_NONE;
  eBinaryType oldBinary = eBinNone;
  int oldAux = 0, oldCheck = 0, oldSize = 0;
  std::vector<char> old;
  const bool hadOld = GetApoInfo(name, &oldDate, &oldBuild, &oldBinary, &oldAux, &oldCheck, &oldSize) &&
                      oldSize >= 0 && (old.resize(static_cast<size_t>(oldSize) + 1), ReadApo(name, oldSize, old.data()));
  if (!WriteApo(name, date, what.buildType, eBinProgram, 0, size, 0, bytes)) {
    errors += vekTr("Program not stored").Str();
    errors += ": ";
    errors += name;
    errors += "\n";
    return false;
  }
  if (replacePrgs(what, errors)) {
    removeBadPrg(name);
    return true;
  }
  addBadPrg(name, what.buildType);
  if (hadOld)
    WriteApo(name, oldDate, oldBuild, oldBinary, oldAux, oldSize, oldCheck, old.data());
  else
    DeleteApo(name);
  return false;
}

bool tAppMap::addAnnotationMap(const char* source) {
  CheckSingleUse("addAnnotationMap");
  int pos = 0;
  if (annotationMap.FindSource(source, pos)) return true;
  auto* e = new tPrgFunctCallEle;
  e->source = (symTab ? symTab : &mapSymTab)->getSymTabRef(source ? source : "", 0);
  annotationMap.Add(e);
  return true;
}

bool tAppMap::replaceRes(const char* name, eBuildType buildType) {
  CheckSingleUse("replaceRes");
  resourceMap.RemoveRes(name);
  resourceMap.Add(NewEntry(name, name, 0, buildType));
  return true;
}

bool tAppMap::removeRes(const char* name) {
  CheckSingleUse("removeRes");
  resourceMap.RemoveRes(name);
  return true;
}

bool tAppMap::isBadPrg(const char* name) {
  int pos = 0;
  return badPrgList.FindSource(name, pos);
}

bool tAppMap::addBadPrg(const char* name, eBuildType buildType) {
  CheckSingleUse("addBadPrg");
  if (isBadPrg(name)) return true;
  badPrgList.Add(NewEntry(name, name, 0, buildType));
  return true;
}

bool tAppMap::removeBadPrg(const char* name) {
  CheckSingleUse("removeBadPrg");
  if (isBadPrg(name)) badPrgList.RemoveRes(name);
  return true;
}

void tAppMap::Pack(::tManagerRpo* manager, unsigned char removePatchInfo, unsigned char validate, tString& report,
                   tProgramCheck check, void* context) {
  tApoFile* file = PelmApo();
  if (!file) return;
  if (!file->fullBuild) file->StartBuild(1);

  int applied = 999;
  std::vector<char> patchInfo;
  if (ReadObject(manager, "patch.info", patchInfo) && patchInfo.size() >= 4) memcpy(&applied, patchInfo.data(), 4);
  if (removePatchInfo) DeleteApo("patch.info");
  for (int i = 0; applied >= 0 && i <= applied; ++i) {
    tString name;
    name.sprintf("PATCH.DATA.%d", i);
    DeleteApo(name.Str());
    if (removePatchInfo) {
      name.sprintf("patch.info.%d", i);
      DeleteApo(name.Str());
    }
  }
  std::vector<tString> debugInfo;
  for (int i = 0; i < GetApoCount(); ++i) {
    tString name;
    if (!GetApoInfo(i, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) continue;
    tString key(name);
    key.Trim();
    key.Upper();
    const char* at = strstr(key.Str(), ".PDB");
    if (key.Len() >= 5 && at && at == key.Str() + key.Len() - 4) debugInfo.push_back(name);
  }
  for (const tString& name : debugInfo) DeleteApo(name.Str());
  {
    tCSLocker hold(fileLock);
    file->Pack();
  }
  if (!validate) return;
  report = "\r\n";
  for (int i = 0; i < GetApoCount(); ++i) {
    tString name;
    long double date = 0;
    eBuildType build = BUILD_NONE;
    eBinaryType binary = eBinNone;
    int size = 0;
    if (!GetApoInfo(i, name, &date, &build, &binary, nullptr, nullptr, &size)) continue;
    if (binary != eBinProgram || strstr(name.Str(), "MAP") || strstr(name.Str(), "PATCH.")) continue;
    bool good = false;
    try {
      std::vector<unsigned char> bytes(static_cast<size_t>(size > 0 ? size : 0) + 1);
      good = ReadApo(name.Str(), size, bytes.data()) && (!check || check(bytes.data(), size, context));
    } catch (tAssertException* e) {
      delete e;
    } catch (...) {
    }
    if (good) continue;
    report += name;
    report += " ";
    report += vekTr("has problems");
    report += " \r\n";
  }
}

}  // namespace Halvor::RPO
