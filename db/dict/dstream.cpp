// The stream form of a table definition, which the SQLite client driver and
// its table server exchange. Every item is written at the stream's cursor:
//
//   text     the characters, then one NUL byte
//   int32    4 bytes, little-endian unless the stream swaps
//   boolean  1 byte, 0 or 1 (read: nonzero is true)
//
// Table record (dFile::save):
//   text     Name
//   text     Description
//   text     FileName
//   text     FileType
//   boolean  isComplement()           read and not used
//   int32    N, then N field records
//   boolean  has a primary key, then its index record when true
//   int32    F, then F foreign-key records
//   int32    I, then I index records
//
// Field record (dVar::save):
//   text     Name
//   text     Mask() (the generated mask when none is stored)
//   text     Prompt
//   int32    CType, AType, Size, Decimals, Flags (five items in this order)
//   int32    R, then R rule records (a rule record is empty)
//
// Index record (dIndex::save; the primary key, each index, and the start of
// a foreign-key record):
//   text     Name
//   text     index file name
//   text     Description
//   text     the key fields' names in key order joined with ","
//   boolean  isPrimary()
//   boolean  isForeign()
//   int32    0 (reserved)
//
// Foreign-key record: an index record, then text parent table name, then
// int32 FOREIGN_KEY_TYPE.
//
// Readers take nothing on trust: a text must end in a NUL within the data,
// every count is read before the records it announces and each record
// consumes its bytes, and the empty rule records may not outnumber the
// stream's bytes. Short or damaged data raises the stream's assertion and
// abandons the read.
#include <cstring>

#include "db/dict/catvalid.h"
#include "db/dict/dfile.h"
#include "db/dict/dindex.h"
#include "db/dict/dvar.h"
#include "lib_base/assertexp.h"
#include "lib_base/memstream.h"
#include "lib_base/vektr.h"

namespace Halvor::DB {

namespace {

constexpr char kFile[] = "dstream";

// A text at the cursor; data that ends before its NUL is refused.
tString ReadText(TMemoryStream* stream) {
  const unsigned remaining = stream->Remaining();
  if (remaining > 0) {
    const unsigned char* at = stream->Data() + stream->HeaderSize() + stream->Position();
    if (!memchr(at, 0, remaining))
      DoAssert(kFile, __LINE__, vekTr("Invalid String Len TMemoryStream::ReadVEKString").Str());
  }
  return tString(stream->ReadVEKString(-1, true));
}

int ReadInt(TMemoryStream* stream) { return stream->ReadVEKInt(-1, true); }

// A count, then that many records of the kind, each appended before it
// reads so that a refused read leaves it with the list's owner.
template <class Record, class List>
void ReadRecords(TMemoryStream* stream, List& list) {
  const int count = ReadInt(stream);
  for (int i = 0; i < count; ++i) {
    auto* record = new Record();
    list.Add(record);
    record->load(stream);
  }
}
bool ReadBool(TMemoryStream* stream) { return stream->ReadVEKBoolean(-1, true) != 0; }

// A count of empty records, which no byte of the data can vouch for:
// refused when it exceeds `limit`.
int ReadEmptyRecordCount(TMemoryStream* stream, unsigned limit) {
  const int count = ReadInt(stream);
  if (count > 0 && static_cast<unsigned>(count) > limit) DoAssert(kFile, __LINE__, vekTr("Invalid ReadVEKInt").Str());
  return count;
}

}  // namespace

// ---- Fields -----------------------------------------------------------------------

void dVar::save(TMemoryStream* stream) {
  stream->WriteVEKString(name, -1);
  stream->WriteVEKString(Mask(), -1);
  stream->WriteVEKString(prompt, -1);
  stream->WriteVEKInt(ctype, -1);
  stream->WriteVEKInt(atype, -1);
  stream->WriteVEKInt(size, -1);
  stream->WriteVEKInt(decimals, -1);
  stream->WriteVEKInt(flags, -1);
  stream->WriteVEKInt(rules.Count(), -1);
  for (int i = 0; i < rules.Count(); ++i) rules.Items()[i]->save(stream);
}

void dVar::load(TMemoryStream* stream) {
  name = ReadText(stream);
  mask = ReadText(stream);
  prompt = ReadText(stream);
  ctype = static_cast<CPP_TYPE>(ReadInt(stream));
  atype = static_cast<ABSTRACT_TYPE>(ReadInt(stream));
  size = ReadInt(stream);
  decimals = ReadInt(stream);
  flags = ReadInt(stream);
  const int count = ReadEmptyRecordCount(stream, stream->Remaining());
  for (int i = 0; i < count; ++i) {
    auto* rule = new vCatValid();
    rules.Add(rule);
    rule->load(stream);
  }
}

// ---- Indexes ----------------------------------------------------------------------

void dIndex::save(TMemoryStream* stream) {
  stream->WriteVEKString(name, -1);
  stream->WriteVEKString(indexFileName, -1);
  stream->WriteVEKString(description, -1);
  stream->WriteVEKString(ToSQL(0), -1);
  stream->WriteVEKBoolean(isPrimary() ? 1 : 0, -1);
  stream->WriteVEKBoolean(isForeign() ? 1 : 0, -1);
  stream->WriteVEKInt(0, -1);
}

// The record as written: the key-field names become the field list, which
// SplitIdx resolves once the caller has given the index its table.
void dIndex::load(TMemoryStream* stream) {
  name = ReadText(stream);
  indexFileName = ReadText(stream);
  description = ReadText(stream);
  fieldList = ReadText(stream);
  ReadBool(stream);
  ReadBool(stream);
  ReadInt(stream);
}

void dForeignKey::save(TMemoryStream* stream) {
  dIndex::save(stream);
  stream->WriteVEKString(foreignFile, -1);
  stream->WriteVEKInt(type, -1);
}

void dForeignKey::load(TMemoryStream* stream) {
  dIndex::load(stream);
  foreignFile = ReadText(stream);
  type = static_cast<FOREIGN_KEY_TYPE>(ReadInt(stream));
}

// ---- Tables -----------------------------------------------------------------------

void dFile::save(TMemoryStream* stream) {
  stream->WriteVEKString(logicalName, -1);
  stream->WriteVEKString(description, -1);
  stream->WriteVEKString(fileName, -1);
  stream->WriteVEKString(fileType, -1);
  stream->WriteVEKBoolean(isComplement() ? 1 : 0, -1);
  stream->WriteVEKInt(fields.Count(), -1);
  for (int i = 0; i < fields.Count(); ++i) fields.Items()[i]->save(stream);
  stream->WriteVEKBoolean(primary ? 1 : 0, -1);
  if (primary) primary->save(stream);
  stream->WriteVEKInt(foreignKeys.Count(), -1);
  for (int i = 0; i < foreignKeys.Count(); ++i) foreignKeys.Items()[i]->save(stream);
  stream->WriteVEKInt(indexes.Count(), -1);
  for (int i = 0; i < indexes.Count(); ++i) indexes.Items()[i]->save(stream);
}

void dFile::load(TMemoryStream* stream) {
  logicalName = ReadText(stream);
  description = ReadText(stream);
  fileName = ReadText(stream);
  fileType = ReadText(stream);
  ReadBool(stream);
  unsigned rules = 0;
  const int fieldCount = ReadInt(stream);
  for (int i = 0; i < fieldCount; ++i) {
    auto* field = new dVar();
    fields.Add(field);
    field->load(stream);
    rules += static_cast<unsigned>(field->rules.Count());
    if (rules > stream->Size()) DoAssert(kFile, __LINE__, vekTr("Invalid ReadVEKInt").Str());
  }
  if (ReadBool(stream)) {
    delete primary;
    primary = new dPrimary(nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 1);
    primary->load(stream);
  }
  ReadRecords<dForeignKey>(stream, foreignKeys);
  ReadRecords<dIndex>(stream, indexes);
}

}  // namespace Halvor::DB
