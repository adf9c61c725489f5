// The in-memory table.
#include "db/memory/tmemfile.h"

#include <cstring>

#include "db/dict/cppfld.h"
#include "db/dict/dcatalog.h"
#include "db/dict/dfile.h"
#include "db/dict/dvar.h"
#include "lib_base/assertexp.h"
#include "lib_base/vektr.h"

namespace Halvor::DB {

namespace {

constexpr char kFile[] = "tmemfile";

[[noreturn]] void NotImplemented(unsigned line) { DoAssert(kFile, line, vekTr("implement").Str()); }

// The smallest buffer a memo gets: room for ten characters and their NUL.
constexpr int kMemoBuffer = 11;

}  // namespace

tMemFile::tMemFile(dFile* definition_, ImplFileDriver* driver_, const char*) : aImplFile(definition_, driver_) {
  if (definition) BuildFields();
}

tMemFile::~tMemFile() = default;

void tMemFile::BuildFields() {
  const int count = definition->fields.Count();
  fields = new aFld*[count + 1]();
  for (int i = 0; i < count; ++i) {
    auto* field = new tMemFld(this, definition->fields.Items()[i], nullptr);
    fields[i] = field;
    int bytes = field->ImplSize();
    if (field->AType() == 11) bytes = bytes + 1 < kMemoBuffer ? kMemoBuffer : bytes + 1;
    field->SetAddr(NewFieldBuffer(bytes));
  }
}

bool tMemFile::Open(OpenType mode, unsigned char readOnly_) {
  aImplFile::Open(mode, readOnly_);
  if (definition) return true;
  dFile* found = catalog ? catalog->FindFile(FileName().Str()) : nullptr;
  if (!found) return false;
  SetFileDef(found);
  BuildFields();
  return true;
}

void tMemFile::Store() {
  if (current < 0 || !fields) return;
  std::vector<tString>& record = records[static_cast<size_t>(current)];
  record.clear();
  for (aFld** field = fields; *field; ++field) record.push_back((*field)->toStr());
}

bool tMemFile::Load() {
  if (current < 0) {
    toNull();
    return false;
  }
  const std::vector<tString>& record = records[static_cast<size_t>(current)];
  aFld** field = fields;
  for (size_t i = 0; field && *field && i < record.size(); ++i, ++field) **field = record[i].Str();
  return true;
}

bool tMemFile::MoveTo(long position) {
  current = position >= 0 && position < NumberOfRecords() ? position : -1;
  return Load();
}

bool tMemFile::Insert() {
  records.emplace_back();
  current = NumberOfRecords() - 1;
  Store();
  return true;
}

bool tMemFile::Update() {
  Store();
  return true;
}

bool tMemFile::Delete(long, unsigned char) {
  if (current >= 0) records.erase(records.begin() + current);
  return MoveTo(current);
}

bool tMemFile::First() { return MoveTo(0); }

bool tMemFile::Last() { return MoveTo(NumberOfRecords() - 1); }

bool tMemFile::Go(long recno) { return MoveTo(recno); }

bool tMemFile::Next(int) {
  MoveTo(current >= 0 ? current + 1 : -1);
  return true;
}

bool tMemFile::Prev(int) {
  MoveTo(current >= 0 ? current - 1 : -1);
  return true;
}

bool tMemFile::Find(FindType) {
  if (!fields || !fields[0]) return false;
  const tString key = fields[0]->toStr();
  // Each record is compared as its first field shows it once loaded; the
  // other fields take no part in the comparison, so only the record found
  // is loaded whole.
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].empty()) continue;
    *fields[0] = records[i][0].Str();
    const tString& shown = fields[0]->toStr();
    if (shown.Len() == key.Len() && memcmp(shown.Str(), key.Str(), static_cast<size_t>(key.Len())) == 0)
      return MoveTo(static_cast<long>(i));
  }
  return MoveTo(-1);
}

bool tMemFile::DelIdxs() {
  SetErrorStatus("DelIdxs() not implemented for MEMORY");
  return false;
}

void tMemFile::Clear(int) { NotImplemented(234); }

bool tMemFile::CreateIndex(const char*, const char*, const char*, unsigned char, unsigned char, const char*,
                           unsigned char, tString&, unsigned char, unsigned char) {
  NotImplemented(254);
}

bool tMemFile::Reindex() { NotImplemented(260); }

long long tMemFile::Header() { NotImplemented(271); }

bool tMemFile::SetFileFilter(const char*) { NotImplemented(278); }

bool tMemFile::Recall() { NotImplemented(284); }

bool tMemFile::Bof() { NotImplemented(290); }

bool tMemFile::Deleted() { NotImplemented(296); }

}  // namespace Halvor::DB
