// The read side of the program map and the process-wide list of maps.
#include <strings.h>

#include <cstring>

#include "compiler/repository/appmap.h"
#include "lib_base/sortedfind.h"
#include "lib_base/vektr.h"
#include "lib_base/datetime.h"
#include "lib_base/memstream.h"
#include "lib_base/wildcard.h"
#include "vm/values/varlist.h"

namespace Halvor::RPO {

namespace {
constexpr char kAppMap[] = "./appmap";

bool Matches(const char* name, const tString& upperMask) {
  tString upper(name ? name : "");
  upper.Upper();
  return Match(upper.Str(), upperMask.Str());
}

tString UpperMask(const char* mask) {
  tString m(mask ? mask : "");
  m.Upper();
  return m;
}

// The date of the stored object `name`, 0 when there is none.
long double ObjectDate(tAppMap& map, const char* name) {
  long double date = 0;
  if (!map.GetApoInfo(name, &date, nullptr, nullptr, nullptr, nullptr, nullptr)) return 0;
  return date;
}
}  // namespace

void MakeArray(tInstrVar& value) {
  rContent* content = value.Content();
  if (!content || content->type != 'A' || !content->data.arr) value = new tVarList();
}

void AppendText(tInstrVar& value, const char* text) {
  MakeArray(value);
  *value.Content()->data.arr->newEle() = tString(text ? text : "");
}

const char* tAppMap::FunctSrc(const char* name, int n) {
  if (!name) return nullptr;
  int pos = 0;
  return functionMap.nameIndex.Find(name, pos, n) ? functionMap.nameIndex[pos]->source : nullptr;
}

const char* tAppMap::ClassSrc(const char* name) {
  if (!name) return nullptr;
  int pos = 0;
  return classMap.nameIndex.Find(name, pos, -1) ? classMap.nameIndex[pos]->source : nullptr;
}

bool tAppMap::FindSrc(const char* source) {
  int pos = 0;
  return functionMap.FindSource(source, pos) || classMap.FindSource(source, pos);
}

const char* tAppMap::GetFuncName(int i) {
  if (i < 0 || i >= functionMap.nameIndex.Count()) return nullptr;
  return functionMap.nameIndex[i]->name;
}

void tAppMap::GetChildClassList(const char* parent, tStringArray& out) {
  tString prefix(parent ? parent : "");
  prefix += ":";
  const size_t n = static_cast<size_t>(prefix.Len());
  for (int i = 0; i < parentClassMap.Count(); ++i) {
    const char* name = parentClassMap[i]->name;
    if (name && *name && strncmp(name, prefix.Str(), n) == 0) out.Add(new tString(name + n));
  }
}

void tAppMap::GetFuncArray(const char* mask, TMemoryStream& stream, int& count) {
  count = 0;
  const tString m = UpperMask(mask);
  for (int i = 0; i < functionMap.nameIndex.Count(); ++i) {
    tString upper(functionMap.nameIndex[i]->name ? functionMap.nameIndex[i]->name : "");
    upper.Upper();
    if (!Match(upper.Str(), m.Str())) continue;
    stream.WriteVEKString(upper, -1);
    ++count;
  }
}

void tAppMap::GetFuncArray(const char* mask, tInstrVar& result) {
  MakeArray(result);
  const tString m = UpperMask(mask);
  for (int i = 0; i < functionMap.nameIndex.Count(); ++i)
    if (Matches(functionMap.nameIndex[i]->name, m)) AppendText(result, functionMap.nameIndex[i]->name);
}

void tAppMap::GetFuncArray(const char* mask, tInstrVar& result, tInstrVar& buildTypes, tInstrVar& sources,
                           tInstrVar& dates, tInstrVar& lines, tInstrVar& times) {
  for (tInstrVar* array : {&result, &buildTypes, &sources, &dates, &lines, &times}) MakeArray(*array);
  const tString m = UpperMask(mask);
  for (int i = 0; i < functionMap.nameIndex.Count(); ++i) {
    const tPrgFunctXRefEle* e = functionMap.nameIndex[i];
    tString name(e->name ? e->name : "");
    name.Upper();
    if (!Match(name.Str(), m.Str())) continue;
    AppendText(result, name.Str());
    long double date = 0;
    eBuildType build = BUILD_NONE;
    if (!GetApoInfo(e->source, &date, &build, nullptr, nullptr, nullptr, nullptr)) {
      date = 0;
      build = BUILD_NONE;
    }
    AppendText(buildTypes, BuildTypeStr(build));
    tString source(e->source ? e->source : "");
    source.Upper();
    AppendText(sources, source.Str());
    *dates.Content()->data.arr->newEle() = static_cast<long double>(static_cast<long long>(date));
    tString text;
    text.sprintf("%d", static_cast<int>(e->line));
    AppendText(lines, text.Str());
    int hour = 0, minute = 0, second = 0, millis = 0;
    DecodeTime(date, hour, minute, second, millis);
    text.sprintf("%02d:%02d:%02d", hour, minute, second);
    AppendText(times, text.Str());
  }
}

void tAppMap::GetResArray(const char* mask, tInstrVar& result) {
  MakeArray(result);
  const tString m = UpperMask(mask);
  for (int i = 0; i < resourceMap.Count(); ++i)
    if (Matches(resourceMap[i]->source, m)) AppendText(result, resourceMap[i]->source);
}

void tAppMap::GetSrcArray(const char* mask, tInstrVar& result) {
  MakeArray(result);
  const tString m = UpperMask(mask);
  const char* last = nullptr;
  auto walk = [&](tPrgFunctXRef& map, bool skipFunctionSources) {
    for (int i = 0; i < map.Count(); ++i) {
      const char* source = map[i]->source;
      if (!Matches(source, m)) continue;
      if (last && strcasecmp(last, source ? source : "") == 0) continue;
      int pos = 0;
      if (skipFunctionSources && functionMap.FindSource(source, pos)) continue;
      AppendText(result, source);
      last = source;
    }
  };
  walk(functionMap, false);
  walk(classMap, true);
}

void tAppMap::GetClsArray(const char* mask, tInstrVar& result) {
  MakeArray(result);
  const tString m = UpperMask(mask);
  const char* last = nullptr;
  for (int i = 0; i < classMap.Count(); ++i) {
    const char* source = classMap[i]->source;
    if (!Matches(source, m) || (last && strcasecmp(last, source ? source : "") == 0)) continue;
    AppendText(result, source);
    last = source;
  }
}

void tAppMap::buildXRef(TMemoryStream& stream) {
  tCSLocker hold(mapLock);
  for (int i = 0; i < callMap.Count(); ++i) {
    const tConstStrList& calls = callMap[i]->calls;
    for (int j = 0; j < calls.Count(); ++j) {
      if (FunctSrc(calls[j], -1)) continue;
      stream.WriteVEKBoolean(1, -1);
      stream.WriteVEKString(callMap[i]->source, -1);
      stream.WriteVEKString(calls[j], -1);
    }
  }
  stream.WriteVEKBoolean(0, -1);
}

void tAppMap::FillMap(TMemoryStream& stream) {
  stream.WriteVEKInt(classMap.Count() + functionMap.Count() + resourceMap.Count(), -1);
  auto entries = [&](tSrcIndex& map, bool withLine) {
    for (int i = 0; i < map.Count(); ++i) {
      const tPrgFunctXRefEle* e = map[i];
      stream.WriteVEKString(e->name, -1);
      stream.WriteVEKString(e->source, -1);
      stream.WriteVEKInt(withLine ? static_cast<int>(e->line) : 0, -1);
      stream.WriteVEKChar('T', -1);
      stream.WriteVEKDatetime(ObjectDate(*this, e->source), -1);
    }
  };
  entries(functionMap, true);
  entries(classMap, false);
  for (int i = 0; i < resourceMap.Count(); ++i) {
    const char* name = resourceMap[i]->source;
    stream.WriteVEKString(name, -1);
    stream.WriteVEKString(name, -1);
    stream.WriteVEKInt(0, -1);
    stream.WriteVEKChar('R', -1);
    stream.WriteVEKDatetime(ObjectDate(*this, name), -1);
  }
}

int tAppMap::GetMapCount(const char* name) {
  return name && strcasecmp(name, "PELMSRCINFO.MAP") == 0 ? srcInfoList.Count() : 0;
}

bool tAppMap::GetApoSignature(tString& signature, tString& error) {
  tCSLocker hold(fileLock);
  tApoFile* file = PelmApo();
  return file && file->GetApoSignature(signature, error);
}

bool tAppMap::IsApoSignatureDefault(tString& error) {
  tCSLocker hold(fileLock);
  tApoFile* file = PelmApo();
  return file && file->IsApoSignatureDefault(error);
}

bool tAppMap::IsApoSignatureCustom(tString& error) {
  tCSLocker hold(fileLock);
  tApoFile* file = PelmApo();
  return file && file->IsApoSignatureCustom(error);
}

void tAppMap::FillMapObjects(std::vector<ElementListInputRPO>& functions, std::vector<ElementListInputRPO>& classes,
                             std::vector<ElementListInputRPO>& resources) {
  if (functionMap.Count()) functions.push_back({&functionMap.nameIndex, functionMap.nameIndex.keyLen, nullptr});
  if (classMap.Count()) classes.push_back({&classMap.nameIndex, N_FUNC_NAME_LEN_MAX_DEFAULT, nullptr});
  if (resourceMap.Count()) resources.push_back({&resourceMap, N_FUNC_NAME_LEN_MAX_DEFAULT, nullptr});
}

namespace {
// A container of the map's own entries that frees none of them.
struct tBorrowed : tArray<tPrgFunctXRefEle> {};
struct tBorrowedFunctions : tFuncIndex {
  using tFuncIndex::tFuncIndex;
};
}  // namespace

void tAppMap::FillMapObjects(std::vector<ElementListInputRPO>& functions, std::vector<ElementListInputRPO>& classes,
                             std::vector<ElementListInputRPO>& resources, std::vector<ElementListInputRPO>& sources,
                             unsigned status, int fields) {
  auto selected = [&](const char* source) {
    const int n = static_cast<int>(strlen(source ? source : ""));
    int at = 0;
    return SortedFind(srcInfoList.Count(), [&](int i) { return CompareFolded(srcInfoList[i]->source, source, n); },
                      at) &&
           srcInfoList[at]->status == status;
  };
  tSrcIndex seenSources;  // byte order of source; frees nothing (emptied below)
  auto pick = [&](tPrgFunctXRef& map, int keyLen, std::vector<ElementListInputRPO>& into) {
    auto chosen = std::make_shared<tBorrowedFunctions>(keyLen);
    for (int i = 0; i < map.Count(); ++i) {
      tPrgFunctXRefEle* e = map[i];
      if (!selected(e->source)) continue;
      chosen->Add(e);
      int pos = 0;
      if (!seenSources.FindSource(e->source, pos)) {
        if (pos >= seenSources.Count())
          seenSources.tArray::Add(e);
        else
          seenSources.Insert(e, pos);
      }
    }
    into.push_back({chosen.get(), keyLen, chosen});
  };
  if (fields & (1 | 8)) pick(functionMap, functionMap.nameIndex.keyLen, functions);
  if (fields & (2 | 8)) pick(classMap, N_FUNC_NAME_LEN_MAX_DEFAULT, classes);
  if (fields & 4) {
    auto chosen = std::make_shared<tBorrowed>();
    for (int i = 0; i < resourceMap.Count(); ++i)
      if (selected(resourceMap[i]->source)) chosen->Add(resourceMap[i]);
    resources.push_back({chosen.get(), N_FUNC_NAME_LEN_MAX_DEFAULT, chosen});
  }
  // The distinct sources, each by the first entry met for it, in source order.
  auto inOrder = std::make_shared<tBorrowed>();
  for (int i = 0; i < seenSources.Count(); ++i) inOrder->Add(seenSources[i]);
  seenSources.tArray::Destroy();
  if (fields & 8) sources.push_back({inOrder.get(), functionMap.nameIndex.keyLen, inOrder});
}

}  // namespace Halvor::RPO

// The list is declared with the machine; the repository makes its maps.
tAppMap* tAppMapArray::GetAppMap(const char* envName, const char* rpoPath, eRpoType kind) {
  tCSLocker hold(lock);
  int pos = 0;
  tAppMap* map = nullptr;
  if (Find(rpoPath, pos)) {
    map = items[pos];
    auto* real = static_cast<Halvor::RPO::tAppMap*>(map);
    if (real->openMode == 1) {
      tString text("RPO in use: ");
      text += getNameRpoType(real->rpoType);
      throw new tAssertException(Halvor::RPO::kAppMap, __LINE__, text.Str(), 0);
    }
  } else {
    map = Add(new Halvor::RPO::tAppMap(envName, rpoPath, kind), 0);
  }
  auto* real = static_cast<Halvor::RPO::tAppMap*>(map);
  tCSLocker holdMap(real->mapLock);
  ++real->useCount;
  return map;
}
