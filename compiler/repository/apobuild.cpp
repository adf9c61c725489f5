// Builds of an RPO file and what keeps them whole through a crash or a
// second writer.
//
// A full build writes the whole repository into "<path>~build" (or
// "<path>~build2", see BuildPath; locked
// exclusively from its creation), syncs it and renames it over the RPO: a
// crash leaves the old file or the new one. An incremental build first
// writes a journal "<path>~journal" of every range it will overwrite inside
// the old file, and the old size, and syncs it; only then does it touch the
// RPO. The journal is deleted once the RPO is synced; a journal found on the
// next ReadIndex is rolled back. Journal layout (little-endian):
//
//   offset  size  field
//   0       4     "NRJ1"
//   4       8     old file size
//   12      4     range count n
//   16      ...   n times: offset (int64), length (int32), the old bytes
//   end-4   4     CRC-32 of everything before it
//
// A journal whose CRC does not match was never finished, so the RPO was not
// touched yet: it is simply deleted.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "compiler/repository/apo_internal.h"
#include "lib_base/vektr.h"

namespace {

const char kJournalMagic[4] = {'N', 'R', 'J', '1'};

// The folder of a path is synced so that a rename or a new file outlives a
// power loss.
void SyncFolder(const char* path) {
  std::string folder(path);
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

int Flock(int fd, int how) {
  for (;;) {
    const int rc = flock(fd, how | LOCK_NB);
    if (rc == 0 || errno != EINTR) return rc;
  }
}

}  // namespace

tString tApoFile::JournalPath() const { return path + "~journal"; }
// After a full build the open handle still goes by the name it was created
// under, which the process's open-file registry keeps locked: the next full
// build takes the other name.
tString tApoFile::BuildPath() {
  const tString first = path + "~build";
  return handle != -1 && strcmp(GetFileName(handle).Str(), first.Str()) == 0 ? path + "~build2" : first;
}

bool tApoFile::ReadAt(int h, int64_t at, void* buffer, long n) {
  if (h == -1 || at < 0 || FileSeek64(h, at, vsFromBeginning) != at) return false;
  auto* into = static_cast<char*>(buffer);
  long done = 0;
  while (done < n) {
    const long got = FileRead64(h, into + done, static_cast<unsigned long>(n - done));
    if (got <= 0) return false;
    done += got;
  }
  return true;
}

bool tApoFile::WriteAt(int h, int64_t at, const void* data, long n) {
  if (h == -1 || FileSeek64(h, at, vsFromBeginning) != at) return false;
  return n == 0 || FileWrite64(h, data, static_cast<unsigned long>(n)) == n;
}

bool tApoFile::SyncHandle(int h) { return fsync(SystemHandle(h)) == 0; }

bool tApoFile::LoadBlock(tApoReg& entry) {
  const int n = entry.StoredSizeRule();
  tBinaryBuffer& buffer = entry.StoredBuffer();
  buffer = nullptr;
  if (n <= 0) return true;
  buffer.SetLen(n);
  if (ReadAt(handle, entry.offset, buffer.Data(), n)) return true;
  buffer = nullptr;
  return false;
}

bool tApoFile::HoldExclusive() {
  if (handle != -1) return buildLocked = Flock(SystemHandle(handle), LOCK_EX) == 0;
  if (path.Len() == 0) return false;
  if (FileExists(path.Str(), 0, false)) {
    handle = FileOpen(path.Str(), 0x12, 0, nullptr, false, false);
  } else {
    handle = FileCreate(path.Str(), 0x80, 0, false);
    newFile = 1;
    rpoDate = 0;
  }
  if (handle == -1) return false;
  buildLocked = true;
  // An update a crash left unfinished is undone before anything is written.
  tString ignored;
  return RollBackJournal(ignored);
}

bool tApoFile::StartBuild(unsigned char full) {
  if (!indexRead || !HoldExclusive()) return false;
  fullBuild = full;
  if (!full) return true;
  for (int i = 0; i < entries.Count(); ++i) {
    tApoReg& e = *entries[i];
    if (e.StoredBuffer().Len() < e.StoredSizeRule() && !LoadBlock(e)) return false;
  }
  return true;
}

bool tApoFile::WriteIndex() {
  if (!indexRead || handle == -1) return false;
  const int64_t size = FileSize64(handle);
  tPlan plan;
  if (!PlanIndex(plan, size)) return false;
  return ApplyJournaled(plan, size);
}

bool tApoFile::EndBuild() {
  if (!indexRead || !HoldExclusive()) return false;
  const int64_t oldSize = FileSize64(handle);
  if (fullBuild || dataEnd == 0 || oldSize == 0) return FullRewrite();

  tPlan plan;
  int64_t sizeAfterBlocks = oldSize;
  for (int i = entries.Count() - 1; i >= 0; --i) {
    tApoReg& e = *entries[i];
    if (!e.dirty) continue;
    const int n = e.StoredSizeRule();
    tBinaryBuffer& block = e.StoredBuffer();
    if (block.Len() < n) return false;
    plan.Add(e.offset, block.Data(), n);
    sizeAfterBlocks = std::max(sizeAfterBlocks, e.offset + n);
  }
  if (!PlanIndex(plan, sizeAfterBlocks)) return false;
  // The index offset at 0 goes last: until then the old index stays valid.
  std::vector<unsigned char> field(4);
  const uint32_t low = static_cast<uint32_t>(dataEnd);
  memcpy(field.data(), &low, 4);
  plan.Add(0, plan.Keep(std::move(field)), 4);
  if (!ApplyJournaled(plan, oldSize)) return false;
  // Written: a later build need not (and, once a read dropped the copy in
  // memory, could not) write these blocks again.
  for (int i = 0; i < entries.Count(); ++i) entries[i]->dirty = 0;
  return true;
}

bool tApoFile::FullRewrite() {
  const tString buildPath = BuildPath();
  std::vector<int64_t> oldOffsets(static_cast<size_t>(entries.Count()));
  for (int i = 0; i < entries.Count(); ++i) oldOffsets[static_cast<size_t>(i)] = entries[i]->offset;
  const int64_t oldDataEnd = dataEnd;
  const int h = FileCreate(buildPath.Str(), 0x80, 0, false);
  if (h == -1) return false;
  auto fail = [&] {
    FileClose(h);
    FileDelete(buildPath.Str(), false);
    for (int i = 0; i < entries.Count(); ++i) entries[i]->offset = oldOffsets[static_cast<size_t>(i)];
    dataEnd = oldDataEnd;
    return false;
  };

  // The header record carries the file's name without folder and extension.
  tString drive, folder, name, extension;
  SplitPath(path.Str(), drive, folder, name, extension, false, false);
  PATCH_HEADERS record;
  record.baseName = name;
  TMemoryStream head;
  head.WriteVEKInt(0, -1);
  record.Write(head);
  head.WriteVEKInt(static_cast<int>(head.DataLength() - 4), 0);
  std::vector<unsigned char> headBytes = apo::Bytes(head);
  if (!WriteAt(h, 0, headBytes.data(), static_cast<long>(headBytes.size()))) return fail();
  dataEnd = static_cast<int64_t>(headBytes.size());

  for (int i = entries.Count() - 1; i >= 0; --i) {
    tApoReg& e = *entries[i];
    const int n = e.StoredSizeRule();
    if (e.StoredBuffer().Len() < n) {
      e.offset = oldOffsets[static_cast<size_t>(i)];
      if (!LoadBlock(e)) return fail();
    }
    e.offset = dataEnd;
    if (!WriteAt(h, dataEnd, e.StoredBuffer().Data(), n)) return fail();
    dataEnd += n;
    e.dirty = 0;
  }
  tPlan plan;
  if (!PlanIndex(plan, dataEnd)) return fail();
  for (const tPlan::tWrite& w : plan.writes)
    if (!WriteAt(h, w.offset, w.data, w.length)) return fail();
  const uint32_t low = static_cast<uint32_t>(dataEnd);
  if (!WriteAt(h, 0, &low, 4) || !SyncHandle(h)) return fail();
  // Never delete first: the rename replaces the old file in one step.
  if (FileRename(buildPath.Str(), path.Str(), false, false) != 0) return fail();
  SyncFolder(path.Str());
  if (handle != -1) FileClose(handle);
  handle = h;
  indexOffset = dataEnd;
  return true;
}

bool tApoFile::ApplyJournaled(tPlan& plan, int64_t oldSize) {
  TMemoryStream journal;
  journal.Write(kJournalMagic, 4);
  journal.WriteVEKInt64(oldSize, -1);
  const unsigned countAt = journal.Position();
  journal.WriteVEKInt(0, -1);
  int ranges = 0;
  std::vector<unsigned char> old;
  for (const tPlan::tWrite& w : plan.writes) {
    const int64_t end = std::min<int64_t>(w.offset + w.length, oldSize);
    if (w.offset >= end) continue;
    old.resize(static_cast<size_t>(end - w.offset));
    if (!ReadAt(handle, w.offset, old.data(), static_cast<long>(old.size()))) return false;
    journal.WriteVEKInt64(w.offset, -1);
    journal.WriteVEKInt(static_cast<int>(old.size()), -1);
    journal.Write(old.data(), static_cast<unsigned>(old.size()));
    ++ranges;
  }
  journal.WriteVEKInt(ranges, static_cast<int>(countAt));
  const uint32_t crc = static_cast<uint32_t>(crc32(0, journal.Data(), journal.DataLength()));
  journal.WriteVEKUint(crc, -1);

  const tString journalPath = JournalPath();
  const int jh = FileCreate(journalPath.Str(), 0x80, 0, false);
  if (jh == -1) return false;
  const bool saved = WriteAt(jh, 0, journal.Data(), static_cast<long>(journal.DataLength())) && SyncHandle(jh);
  FileClose(jh);
  if (!saved) {
    FileDelete(journalPath.Str(), false);
    return false;
  }
  SyncFolder(journalPath.Str());

  for (const tPlan::tWrite& w : plan.writes) {
    if (!WriteAt(handle, w.offset, w.data, w.length)) {
      tString ignored;
      RollBackJournal(ignored);
      return false;
    }
  }
  if (!SyncHandle(handle)) {
    tString ignored;
    RollBackJournal(ignored);
    return false;
  }
  FileDelete(journalPath.Str(), false);
  SyncFolder(journalPath.Str());
  indexOffset = dataEnd;
  return true;
}

bool tApoFile::RollBackJournal(tString& error) {
  if (path.Len() == 0) return true;
  const tString journalPath = JournalPath();
  if (!FileExists(journalPath.Str(), 0, false)) return true;
  const int jh = FileOpen(journalPath.Str(), 0x12, 0, nullptr, false, false);
  if (jh == -1) {
    error = vekTr("RPO file is being updated by another process.");
    return false;
  }
  const int64_t size = FileSize64(jh);
  std::vector<unsigned char> bytes(static_cast<size_t>(std::max<int64_t>(size, 0)));
  const bool read = ReadAt(jh, 0, bytes.data(), static_cast<long>(bytes.size()));
  FileClose(jh);
  uint32_t crc = 0;
  if (bytes.size() >= 20) memcpy(&crc, bytes.data() + bytes.size() - 4, 4);
  const bool complete = read && bytes.size() >= 20 && memcmp(bytes.data(), kJournalMagic, 4) == 0 &&
                        crc == static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size() - 4)));
  if (!complete || (handle == -1 && !FileExists(path.Str(), 0, false))) {
    // Never finished, so the RPO was not touched yet; or there is no RPO left to restore.
    FileDelete(journalPath.Str(), false);
    return true;
  }
  if (handle == -1) return true;  // kept for the object that opens the file

  // Writing back needs the file to ourselves for the moment.
  const int fd = SystemHandle(handle);
  int lockType = 0;
  glbFileExclLinux().OpenCount(GetFileName(handle).Str(), &lockType);
  if (Flock(fd, LOCK_EX) != 0) {
    error = vekTr("RPO file is being updated by another process.");
    return false;
  }
  TMemoryStream in;
  in.Write(bytes.data(), static_cast<unsigned>(bytes.size() - 4));
  in.Position(4);
  const int64_t oldSize = in.ReadVEKInt64(-1, true);
  const int ranges = in.ReadVEKInt(-1, true);
  bool ok = oldSize >= 0 && ranges >= 0;
  for (int i = 0; ok && i < ranges; ++i) {
    const int64_t at = in.ReadVEKInt64(-1, true);
    const int n = in.ReadVEKInt(-1, true);
    ok = at >= 0 && n >= 0 && static_cast<unsigned>(n) <= in.Remaining() &&
         WriteAt(handle, at, in.Data() + in.HeaderSize() + in.Position(), n);
    if (ok) in.Position(in.Position() + static_cast<unsigned>(n));
  }
  ok = ok && ftruncate(fd, oldSize) == 0 && SyncHandle(handle);
  if (!buildLocked && lockType != tGlbFileExclusiveLinux::lockExclusive) Flock(fd, LOCK_SH);
  if (!ok) {
    error = vekTr("RPO file could not be restored after an interrupted update.");
    return false;
  }
  FileDelete(journalPath.Str(), false);
  SyncFolder(journalPath.Str());
  return true;
}
