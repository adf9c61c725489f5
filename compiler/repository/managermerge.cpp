// The merged listing of an environment's repositories: a k-way merge of the
// maps' sorted lists, one record per name, the highest list index winning.
//
// Stream: int32 count, then per record: text name, text source, int32 line,
// byte type ('T' function or class, 'R' resource, 'S' source), date of the
// stored object, int32 source status, int32 repository kind.
#include <algorithm>
#include <cstring>

#include "compiler/repository/managerrpo.h"
#include "lib_base/memstream.h"
#include "lib_base/threadid.h"
#include "lib_base/vektr.h"

namespace Halvor::RPO {

namespace {
constexpr char kAppMapSource[] = "./appmap";

const unsigned char* Folded(const char* name, const char* refusal) {
  if (!name) DoAssert(kAppMapSource, __LINE__, vekTr(refusal).Str());
  return reinterpret_cast<const unsigned char*>(name);
}
}  // namespace

bool CompareGreaterThanRPOFunctionName::operator()(const tPrgFunctXRefEle& a, const tPrgFunctXRefEle& b) const {
  const char* refusal = "CompareGreaterThanRPOFunctionName - Unable to execute 'greater than' comparison";
  const unsigned char* x = Folded(a.name, refusal);
  const unsigned char* y = Folded(b.name, refusal);
  for (int i = 0; i < length; ++i) {
    const int fx = x[i] & 0xDF, fy = y[i] & 0xDF;
    if (fx == 0 || fy == 0) return fx > fy;
    if (fx != fy) return fx > fy;
  }
  return false;
}

bool CompareEqualToRPOFunctionName::operator()(const tPrgFunctXRefEle& a, const tPrgFunctXRefEle& b) const {
  const char* refusal = "CompareEqualToRPOFunctionName - Unable to execute 'equal to' comparison";
  const unsigned char* x = Folded(a.name, refusal);
  const unsigned char* y = Folded(b.name, refusal);
  for (int i = 0; i < length; ++i) {
    const int fx = x[i] & 0xDF, fy = y[i] & 0xDF;
    if (fx == 0 || fy == 0) return fx == fy;
    if (fx != fy) return false;
  }
  return true;
}

bool CompareGreaterThanRPOSourceName::operator()(const tPrgFunctXRefEle& a, const tPrgFunctXRefEle& b) const {
  const char* refusal = "CompareGreaterThanRPOSourceName - Unable to execute 'greater than' comparison";
  Folded(a.source, refusal);
  Folded(b.source, refusal);
  return strcmp(a.source, b.source) > 0;
}

bool CompareEqualToRPOSourceName::operator()(const tPrgFunctXRefEle& a, const tPrgFunctXRefEle& b) const {
  const char* refusal = "CompareEqualToRPOSourceName - Unable to execute 'equal to' comparison";
  Folded(a.source, refusal);
  Folded(b.source, refusal);
  return strcmp(a.source, b.source) == 0;
}

template <class Heap, class Equal>
unsigned long tManagerRpo::MergeKArrays(std::vector<ElementListInputRPO>& lists, std::vector<tMergeEntry>& out) {
  if (lists.size() == 1) {
    tArray<tPrgFunctXRefEle>& only = *lists[0].list;
    out.reserve(out.size() + static_cast<size_t>(only.Count()));
    for (int i = 0; i < only.Count(); ++i) out.push_back({only[i], {0, static_cast<unsigned long long>(i)}});
    return out.size();
  }
  int length = N_FUNC_NAME_LEN_MAX_DEFAULT;
  for (const ElementListInputRPO& in : lists)
    if (in.list && in.list->Count() && in.keyLen > 0) length = std::min(length, in.keyLen);
  const Heap heapOrder(length);
  const Equal equal(length);
  // std heap functions keep the greatest at the root; the greater-than
  // order turns that into the smallest.
  auto before = [&](const tMergeEntry& p, const tMergeEntry& q) { return heapOrder(p, q); };
  std::vector<tMergeEntry> heap;
  unsigned long long total = 0;
  for (size_t i = 0; i < lists.size(); ++i) {
    if (!lists[i].list || !lists[i].list->Count()) continue;
    heap.push_back({(*lists[i].list)[0], {i, 0}});
    std::push_heap(heap.begin(), heap.end(), before);
    total += static_cast<unsigned long long>(lists[i].list->Count());
  }
  out.reserve(out.size() + total);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), before);
    const tMergeEntry top = heap.back();
    heap.pop_back();
    tPrgFunctXRefEle* e = top.first;
    const unsigned long long i = top.second.first, p = top.second.second;
    if (out.empty() || !equal(*out.back().first, *e)) {
      out.push_back(top);
    } else {
      const unsigned long long j = out.back().second.first;
      if (j < i) {
        out.back() = top;
      } else if (j == i) {
        const tPrgFunctXRefEle* last = out.back().first;
        tString text;
        text.sprintf("[%s %u] MergeKArrays - %s [%s] - %s [%d] - %s [%s] - %s [%s] - %s [%d] - %s [%s] - %s [%s] - %s [%d].\n",
                     vekTr("Thread").Str(), vekThreadId(), vekTr("error merging RPOs").Str(),
                     vekTr("duplicate name").Str(), vekTr("RPO list index").Str(), static_cast<int>(i),
                     vekTr("function name 1").Str(), last->name ? last->name : "", vekTr("source name 1").Str(),
                     last->source ? last->source : "", vekTr("line number 1").Str(), static_cast<int>(last->line),
                     vekTr("function name 2").Str(), e->name ? e->name : "", vekTr("source name 2").Str(),
                     e->source ? e->source : "", vekTr("line number 2").Str(), static_cast<int>(e->line));
        DoAssert("publicenv", __LINE__, text.Str());
      }
    }
    tArray<tPrgFunctXRefEle>& from = *lists[i].list;
    if (static_cast<int>(p + 1) < from.Count()) {
      heap.push_back({from[static_cast<int>(p + 1)], {i, p + 1}});
      std::push_heap(heap.begin(), heap.end(), before);
    }
  }
  return out.size();
}

using tMergeByName = CompareHeapNodeRPO<CompareGreaterThanRPOFunctionName>;
using tMergeBySource = CompareHeapNodeRPO<CompareGreaterThanRPOSourceName>;
template unsigned long tManagerRpo::MergeKArrays<tMergeByName, CompareEqualToRPOFunctionName>(
    std::vector<ElementListInputRPO>&, std::vector<tMergeEntry>&);
template unsigned long tManagerRpo::MergeKArrays<tMergeBySource, CompareEqualToRPOSourceName>(
    std::vector<ElementListInputRPO>&, std::vector<tMergeEntry>&);

void tManagerRpo::FillMap(TMemoryStream& stream, tString& filter, int fields, tString&, unsigned char all) {
  std::vector<ElementListInputRPO> functions, classes, resources, sources;
  if (all || ((fields & 0xF) == 0 && filter.Len() == 0)) {
    if (!yelkOnly) DefaultAppMap()->FillMapObjects(functions, classes, resources);
    YelkAppMap()->FillMapObjects(functions, classes, resources);
    if (!yelkOnly) CustomtAppMap()->FillMapObjects(functions, classes, resources);
  } else {
    getMap()->FillMapObjects(functions, classes, resources, sources, 2, fields);
  }
  std::vector<tMergeEntry> f, c, r, s;
  MergeKArrays<tMergeByName, CompareEqualToRPOFunctionName>(functions, f);
  MergeKArrays<tMergeByName, CompareEqualToRPOFunctionName>(classes, c);
  MergeKArrays<tMergeBySource, CompareEqualToRPOSourceName>(resources, r);
  MergeKArrays<tMergeBySource, CompareEqualToRPOSourceName>(sources, s);

  const bool bySource = (fields & eFillSources) != 0;
  stream.WriteVEKInt(static_cast<int>(bySource ? s.size() + r.size() : f.size() + c.size() + r.size()), -1);
  auto write = [&](const std::vector<tMergeEntry>& entries, char type) {
    for (const tMergeEntry& entry : entries) {
      const tPrgFunctXRefEle* e = entry.first;
      const bool named = type == 'T';
      stream.WriteVEKString(named ? e->name : e->source, -1);
      stream.WriteVEKString(e->source, -1);
      stream.WriteVEKInt(named ? static_cast<int>(e->line) : 0, -1);
      stream.WriteVEKChar(type, -1);
      long double date = 0;
      if (tAppMap* map = MapByType(static_cast<eRpoType>(e->rpoType)))
        if (!map->GetApoInfo(e->source, &date, nullptr, nullptr, nullptr, nullptr, nullptr)) date = 0;
      stream.WriteVEKDatetime(date, -1);
      stream.WriteVEKInt(GetSrcStatus(e->source), -1);
      stream.WriteVEKInt(e->rpoType, -1);
    }
  };
  if (bySource) {
    write(s, 'S');
    write(r, 'R');
  } else {
    write(f, 'T');
    write(c, 'T');
    write(r, 'R');
  }
}

}  // namespace Halvor::RPO
