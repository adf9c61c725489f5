// Records: writes, moves and searches in an index's order, the current record,
// filters and batches.
#include <climits>
#include <cstring>

#include "standins/ctree/bytes.h"
#include "standins/ctree/engine.h"
#include "standins/ctree/ops.h"

namespace ctsi::ops {
namespace {

// What a key number reaches: its data file, and the index (none for a data
// file number: record-position order).
struct Target {
  Handle* data;
  Handle* index;
};

Target Resolve(Instance& inst, int16_t keyno) {
  Handle& h = HandleOf(inst, keyno);
  if (h.kind == Handle::Kind::Index) return {&inst.files.at(h.dataNo), &h};
  if (h.kind == Handle::Kind::Data) return {&h, nullptr};
  Fail(CTERR_FILEMODE);
}

const Store* FreshStore(const Target& t) {
  if (!t.index) return nullptr;
  Store* s = t.index->store;
  if (s->stale) t.index->file->RebuildStore(*t.index->member, *s);
  return s;
}

// A data file number the caller writes through.
Handle& WritableData(Instance& inst, int16_t datno, bool variable) {
  Handle& h = HandleOf(inst, datno);
  if (h.kind != Handle::Kind::Data || h.readOnly || h.member->Variable() != variable) Fail(CTERR_FILEMODE);
  return h;
}

Handle& CurrentOf(Instance& inst, int16_t datno) {
  Handle& h = DataHandleOf(inst, datno);
  if (!h.hasCurrent || h.currentGone) Fail(CTERR_NOCURRENT);
  return h;
}

void SetCurrent(Handle& d, int64_t pos, std::string rec) {
  d.hasCurrent = true;
  d.currentGone = false;
  d.curPos = pos;
  d.curRec = std::move(rec);
}

// A fixed-length read copies the record length (zeros past a shorter record);
// a variable-length one what fits in *plen, which receives the full length.
void Deliver(const Member& m, const std::string& rec, void* buffer, int32_t* plen) {
  auto* out = static_cast<char*>(buffer);
  if (!plen) {
    const size_t n = static_cast<size_t>(m.desc.reclen);
    const size_t have = std::min(n, rec.size());
    std::memcpy(out, rec.data(), have);
    std::memset(out + have, 0, n - have);
    return;
  }
  std::memcpy(out, rec.data(), std::min(static_cast<size_t>(*plen), rec.size()));
  *plen = static_cast<int32_t>(rec.size());
}

std::string RecordFrom(const Member& m, const void* record, int32_t length, bool variable) {
  if (!record) Fail(CTERR_BADPARAM);
  if (!variable) return std::string(static_cast<const char*>(record), static_cast<size_t>(m.desc.reclen));
  if (length < m.desc.reclen || length > kMaxRecordLength) Fail(CTERR_VARLEN);
  return std::string(static_cast<const char*>(record), static_cast<size_t>(length));
}

// After a write: kept for a transaction's abort, and made durable at once in
// a write-through file.
void Remember(Instance& inst, Undo::Kind kind, Handle& d, int64_t pos, std::string before) {
  if (d.member->desc.dfilmod & CTMODE_WRITETHRU) d.file->Commit();
  if (!inst.tranNo) return;
  inst.undo.push_back({kind, d.file, d.member, pos, std::move(before)});
  inst.tranWritten.insert(d.member);
}

std::string Before(Instance& inst, Handle& d) {
  std::string before;
  if (inst.tranNo && !d.file->ReadRecord(*d.member, d.curPos, before)) Fail(CTERR_NOCURRENT);
  return before;
}

// Fills a batch buffer from the batch's next positions.
int16_t FillBatch(Handle& d, ctBATREQ* req, void* buffer, int32_t size) {
  if (!buffer || size <= 0) Fail(CTERR_BADPARAM);
  Member& m = *d.member;
  auto* out = static_cast<uint8_t*>(buffer);
  size_t room = static_cast<size_t>(size);
  const size_t reclen = static_cast<size_t>(m.desc.reclen);
  int32_t count = 0;
  std::string rec;
  for (; d.batchNext < d.batch.size(); ++d.batchNext) {
    const int64_t pos = d.batch[d.batchNext];
    if (!d.file->ReadRecord(m, pos, rec)) continue;  // deleted since the batch began
    const size_t need = m.Variable() ? 8 + rec.size() : 4 + reclen;
    if (need > room) {
      if (count == 0) Fail(CTERR_BATCHBUF);
      break;
    }
    StoreUnsigned(out, 4, static_cast<uint64_t>(pos));
    if (m.Variable()) {
      StoreUnsigned(out + 4, 4, rec.size());
      std::memcpy(out + 8, rec.data(), rec.size());
    } else {
      const size_t have = std::min(reclen, rec.size());
      std::memcpy(out + 4, rec.data(), have);
      std::memset(out + 4 + have, 0, reclen - have);
    }
    out += need;
    room -= need;
    ++count;
  }
  req->nreturned = count;
  req->ntotal = static_cast<int64_t>(d.batch.size());
  return 0;
}

}  // namespace

int16_t Read(int16_t keyno, Move move, const void* target, void* buffer, int32_t* plen) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  if (!buffer || (plen && *plen < 0)) Fail(CTERR_BADPARAM);
  const Target t = Resolve(inst, keyno);
  Handle& d = *t.data;
  Member& m = *d.member;
  const Store* s = FreshStore(t);
  const Filter* filter = d.filter.get();
  Entry out;
  bool found = false;
  switch (move) {
    case Move::First:
    case Move::Last:
      found = d.file->Step(m, s, move == Move::First, nullptr, false, filter, out);
      break;
    case Move::Next:
    case Move::Prev: {
      // From the current record's place in this order, also when the record
      // was reached through another order or has been deleted since.
      if (!d.hasCurrent) Fail(CTERR_NOCURRENT);
      Entry from{s ? RecordKey(s->def, m.types, d.curRec) : std::string(), d.curPos, {}};
      found = d.file->Step(m, s, move == Move::Next, &from, false, filter, out);
      break;
    }
    case Move::Equal:
    case Move::GreaterEqual:
    case Move::LessEqual: {
      if (!s) Fail(CTERR_FILEMODE);
      if (!target) Fail(CTERR_BADPARAM);
      // Every record of an equal key qualifies: the first for "equal" and "at
      // least", the last for "at most".
      Entry from{TargetKey(s->def, m.types, static_cast<const uint8_t*>(target)), 0, {}};
      if (move == Move::LessEqual) {
        from.pos = INT64_MAX;
        found = d.file->Step(m, s, false, &from, true, filter, out);
      } else {
        found = d.file->Step(m, s, true, &from, true, filter, out);
        if (found && move == Move::Equal) found = out.key == from.key;
      }
      break;
    }
  }
  if (!found) Fail(CTERR_NOTFOUND);
  Deliver(m, out.rec, buffer, plen);
  SetCurrent(d, out.pos, std::move(out.rec));
  return 0;
}

int16_t AddRecord(int16_t datno, const void* record, int32_t length, bool variable) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& d = WritableData(inst, datno, variable);
  std::string rec = RecordFrom(*d.member, record, length, variable);
  const int64_t pos = d.file->AddRecord(*d.member, rec);
  Remember(inst, Undo::Kind::Added, d, pos, {});
  SetCurrent(d, pos, std::move(rec));
  return 0;
}

int16_t RewriteRecord(int16_t datno, const void* record, int32_t length, bool variable) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& d = WritableData(inst, datno, variable);
  if (!d.hasCurrent || d.currentGone) Fail(CTERR_NOCURRENT);
  std::string rec = RecordFrom(*d.member, record, length, variable);
  std::string before = Before(inst, d);
  d.file->RewriteRecord(*d.member, d.curPos, rec);
  Remember(inst, Undo::Kind::Rewritten, d, d.curPos, std::move(before));
  d.curRec = std::move(rec);
  return 0;
}

int16_t DeleteRecord(int16_t datno, bool variable) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& d = WritableData(inst, datno, variable);
  if (!d.hasCurrent || d.currentGone) Fail(CTERR_NOCURRENT);
  std::string before = Before(inst, d);
  d.file->DeleteRecord(*d.member, d.curPos);
  Remember(inst, Undo::Kind::Deleted, d, d.curPos, std::move(before));
  d.currentGone = true;  // its place stays the start of the next move
  return 0;
}

namespace {
// The current record as stored now; 739 when the filter refuses it.
const std::string& ReRead(Instance& inst, int16_t datno) {
  Handle& d = CurrentOf(inst, datno);
  std::string rec;
  if (!d.file->ReadRecord(*d.member, d.curPos, rec)) Fail(CTERR_NOCURRENT);
  if (d.filter && !d.filter->Passes(rec)) Fail(CTERR_FILTERED);
  d.curRec = std::move(rec);
  return d.curRec;
}
}  // namespace

int16_t ReReadFixed(int16_t datno, void* buffer) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  if (!buffer) Fail(CTERR_BADPARAM);
  const std::string& rec = ReRead(inst, datno);
  Deliver(*DataHandleOf(inst, datno).member, rec, buffer, nullptr);
  return 0;
}

int16_t ReReadVariable(int16_t datno, void* buffer, int32_t size) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  if (!buffer || size < 0) Fail(CTERR_BADPARAM);
  const std::string& rec = ReRead(inst, datno);
  int32_t len = size;
  Deliver(*DataHandleOf(inst, datno).member, rec, buffer, &len);
  if (len > size) Fail(CTERR_BUFSIZE);  // what fits is copied
  return 0;
}

int32_t CurrentLength(int16_t datno) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& d = CurrentOf(inst, datno);
  std::string rec;
  if (!d.file->ReadRecord(*d.member, d.curPos, rec)) Fail(CTERR_NOCURRENT);
  return static_cast<int32_t>(rec.size());
}

int64_t CurrentPosition(int16_t datno) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& d = DataHandleOf(inst, datno);
  if (!d.hasCurrent) Fail(CTERR_NOCURRENT);
  return d.curPos;
}

int64_t KeyPosition(int16_t keyno, const void* target) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  const Target t = Resolve(inst, keyno);
  const Store* s = FreshStore(t);
  if (!s) Fail(CTERR_FILEMODE);
  if (!target) Fail(CTERR_BADPARAM);
  Member& m = *t.data->member;
  Entry from{TargetKey(s->def, m.types, static_cast<const uint8_t*>(target)), 0, {}};
  Entry out;
  // A key that is not there is no error: the answer is position 0.
  if (!t.data->file->Step(m, s, true, &from, true, nullptr, out)) return 0;
  return out.key == from.key ? out.pos : 0;
}

int16_t SetFilter(int16_t datno, const char* expression) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  Handle& d = DataHandleOf(inst, datno);
  if (!expression || !*expression) {
    d.filter.reset();
    return 0;
  }
  // A text not understood leaves the filter in force as it was.
  std::unique_ptr<Filter> f = Filter::Compile(expression, d.member->doda);
  if (!f) Fail(CTERR_FILTER);
  d.filter = std::move(f);
  return 0;
}

int16_t Batch(int16_t keyno, ctBATREQ* req, void* buffer, int32_t size, int16_t mode) {
  Instance& inst = Engine::Get().Current();
  RequireSession(inst);
  const Target t = Resolve(inst, keyno);
  Handle& d = *t.data;
  switch (mode) {
    case CTBAT_END:
      if (!d.batchActive) Fail(CTERR_NOBATCH);
      d.batchActive = false;
      d.batch.clear();
      d.batchNext = 0;
      return 0;
    case CTBAT_NEXT:
      if (!d.batchActive) Fail(CTERR_NOBATCH);
      if (!req) Fail(CTERR_BADPARAM);
      if (d.batchNext >= d.batch.size()) {
        req->nreturned = 0;
        Fail(CTERR_NOTFOUND);
      }
      return FillBatch(d, req, buffer, size);
    case CTBAT_START:
    case CTBAT_DELETE:
      break;
    default:
      Fail(CTERR_BADPARAM);
  }
  if (!req || req->siglen < 0 || req->siglen > static_cast<int32_t>(sizeof req->target)) Fail(CTERR_BADPARAM);
  Member& m = *d.member;
  const Store* s = FreshStore(t);
  // The records whose key begins with the request's significant bytes, in
  // the index's order, as the filter lets them through.
  std::string prefix;
  if (s && req->siglen > 0)
    prefix = TargetKey(s->def, m.types, req->target).substr(0, static_cast<size_t>(req->siglen));
  d.batch.clear();
  d.batchNext = 0;
  d.batchActive = true;
  Entry at{prefix, 0, {}}, out;
  bool first = true;
  while (d.file->Step(m, s, true, first && prefix.empty() ? nullptr : &at, first, d.filter.get(), out)) {
    if (!prefix.empty() && out.key.compare(0, prefix.size(), prefix) != 0) break;
    d.batch.push_back(out.pos);
    at.key = std::move(out.key);
    at.pos = out.pos;
    first = false;
  }
  req->ntotal = static_cast<int64_t>(d.batch.size());
  req->nreturned = 0;
  if (d.batch.empty()) Fail(CTERR_NOTFOUND);
  if (mode == CTBAT_START) return FillBatch(d, req, buffer, size);

  // Deletion: every record reached goes, as DELREC would take it.
  if (d.readOnly) Fail(CTERR_FILEMODE);
  for (int64_t pos : d.batch) {
    std::string before;
    if (!d.file->ReadRecord(m, pos, before)) continue;
    d.file->DeleteRecord(m, pos);
    if (d.hasCurrent && d.curPos == pos) d.currentGone = true;
    Remember(inst, Undo::Kind::Deleted, d, pos, std::move(before));
  }
  d.batch.clear();
  return 0;
}

}  // namespace ctsi::ops
