// Patch files: the writer on a program map (by list or by comparison with a
// master repository) and the reader that describes a patch for the language.
#include "compiler/repository/apopatch.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compiler/repository/apo_internal.h"
#include "compiler/repository/appmap.h"
#include "compiler/repository/managerrpo.h"
#include "lib_base/assertexp.h"
#include "lib_base/datetime.h"
#include "lib_base/dblround.h"
#include "lib_base/diskman.h"
#include "lib_base/hosthooks.h"
#include "lib_base/memstream.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"
#include "net/qbzlib.h"
#include "vm/objects/classinst.h"
#include "vm/nodes/funcall.h"
#include "vm/nodes/interfunct.h"
#include "vm/nodes/ivstream.h"
#include "vm/env/program.h"
#include "vm/env/publicenv.h"
#include "vm/server/serverlog.h"
#include "vm/env/staticenv.h"
#include "vm/values/varlist.h"

namespace Halvor::RPO {

namespace {

// Names in unsigned byte order without duplicates.
using tNameSet = std::set<std::string>;

tString UpperTrimmed(const char* name) {
  tString n(name ? name : "");
  n.Trim();
  n.Upper();
  return n;
}

bool Contains(const tString& n, const char* part) { return n.Len() > 0 && strstr(n.Str(), part) != nullptr; }

// Names a comparison never looks at: the update list, the map streams, free
// regions and patch data.
bool NeverCompared(const tString& n) {
  return strcmp(n.Str(), "PELM.UPD") == 0 || Contains(n, ".MAP") || Contains(n, "FREEREG") ||
         Contains(n, "PATCH.DATA");
}

// Names a patch never inserts.
bool Insertable(const tString& n) { return n.Len() > 0 && !Contains(n, "PATCH.INFO"); }

// The master repository, opened and indexed, or false with `error` set.
bool OpenMaster(tApoFile& master, const tString& name, tString& error) {
  if (!master.FileExists(name.Str(), 0, false)) {
    vekprintf("%s%s\n", vekTr("Master RPO not found: ").Str(), name.Str());
    error.sprintf("%s: %s\n", vekTr("Master RPO not found").Str(), name.Str());
    return false;
  }
  if (!master.Open(name.Str(), false) || master.handle == -1) {
    error = vekTr("Can't open RPO master exclusively") + ".";
    return false;
  }
  tString why;
  bool indexed = false;
  try {
    indexed = master.ReadIndex(why);
  } catch (tAssertException* e) {
    // A damaged master is refused like one whose index is refused.
    why = e->message ? e->message : vekTr("assert failed").Str();
    delete e;
  }
  if (!indexed) {
    vekprintf("%s%s\n", vekTr("Invalid Master RPO: ").Str(), why.Str());
    error.sprintf("%s: %s\n", vekTr("Invalid Master RPO").Str(), why.Str());
    return false;
  }
  return true;
}

// The names of the update list the environment's repositories hold first.
void ReadUpdateList(tPublicEnv* env, tNameSet& deletes, tNameSet& inserts) {
  tInstrVarStream stream(env, 256);
  if (!stream.loadBtv(kUpdateListName, nullptr, 0, nullptr)) return;
  stream.Position(0);
  if (stream.Remaining() < 4) return;
  const int count = stream.ReadVEKInt(-1, true);
  // Each name takes at least its terminator.
  for (int i = 0; i < count && stream.Remaining() > 0; ++i) {
    const tString n = UpperTrimmed(apo::ReadText(stream).Str());
    if (!Insertable(n)) continue;
    deletes.insert(n.Str());
    inserts.insert(n.Str());
  }
}

void WriteNames(TMemoryStream& out, const tNameSet& names, const char* printed) {
  out.WriteVEKInt(static_cast<int>(names.size()), -1);
  for (const std::string& n : names) {
    out.WriteVEKString(n.c_str(), -1);
    if (printed) vekprintf("%s%s \n", printed, n.c_str());
  }
}

}  // namespace

bool tAppMap::GenPatchFile(const char* origin, tPublicEnv* env, const char* masterDir, tString& patchName,
                           tStringList programs, tApoFile* patchFile, tString& error, int kind,
                           eRpoStatusType /*status*/) {
  tNameSet deletes, inserts;
  if (programs.GetCount() > 0) {
    for (int i = 0; i < programs.GetCount(); ++i) {
      const tString n = UpperTrimmed(programs.GetString(i));
      if (GetApoInfo(n.Str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        deletes.insert(n.Str());
        inserts.insert(n.Str());
      } else {
        vekprintf("%s%s \n", vekTr(" file not found or not accessible ").Str(), n.Str());
      }
    }
  } else {
    tString masterName;
    tManagerRpo::MountDefaultRpoName(envName, masterName, masterDir);
    // The set names the repository itself with a lower-case file name; its
    // master copy carries the same name.
    const char* slash = strrchr(masterName.Str(), '/');
    const int from = slash ? static_cast<int>(slash - masterName.Str()) + 1 : 0;
    tString file = masterName.Copy(from);
    file.Lower();
    masterName = masterName.Copy(0, from) + file;
    std::unique_ptr<tApoFile> master(GetNewPelmApo(masterName, 0));
    if (!OpenMaster(*master, masterName, error)) return false;
    tApoFile* own = PelmApo();
    if (!own) {
      error = lastError;
      return false;
    }
    if (kind != 3 && xbround(static_cast<double>(own->rpoDate - master->rpoDate)) != 0) {
      const tString text = vekTr("Master RPO version different from current RPO. Cannot generate UPD/PAK file");
      vekprintf("%s\n", text.Str());
      error.sprintf("%s\n", text.Str());
      return false;
    }
    // Only in the master: the receiver removes it.
    for (int i = 0; i < master->entries.Count(); ++i) {
      const tString n = UpperTrimmed(master->entries[i]->name);
      if (NeverCompared(n)) continue;
      if (!GetApoInfo(n.Str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        deletes.insert(master->entries[i]->name);
    }
    // In this repository: new, changed or, when the master holds it as a
    // user program, always sent.
    for (int i = 0; i < own->entries.Count(); ++i) {
      const tApoReg& entry = *own->entries[i];
      const tString n = UpperTrimmed(entry.name);
      if (NeverCompared(n)) continue;
      long double masterDate = 0;
      eBuildType masterBuild = BUILD_NONE;
      int masterCheck = 0;
      const bool inMaster =
          master->GetApoInfo(n.Str(), &masterDate, &masterBuild, nullptr, nullptr, &masterCheck, nullptr, nullptr);
      if (!Insertable(n)) continue;
      if (inMaster && masterBuild == BUILD_FULL) {
        if (masterCheck == entry.checkValue && (masterCheck != 0 || masterDate == entry.date)) continue;
        deletes.insert(n.Str());
        inserts.insert(n.Str());
      } else {
        inserts.insert(n.Str());
      }
    }
    ReadUpdateList(env, deletes, inserts);
    for (auto it = inserts.begin(); it != inserts.end();) {
      if (GetApoInfo(it->c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        ++it;
      else
        it = inserts.erase(it);
    }
    tNameSet updateList = inserts;
    updateList.insert(deletes.begin(), deletes.end());
    TMemoryStream list;
    WriteNames(list, updateList, nullptr);
    {
      tCSLocker hold(fileLock);
      own->WriteApo(kUpdateListName, 0, BUILD_FULL, eBinProgram, 0, static_cast<int>(list.DataLength()),
                    0, list.Data() + list.HeaderSize());
    }
  }

  if (inserts.empty()) {
    const tString text = vekTr("No files found to generate a patch file...");
    vekLog(vlError, "\n[ERROR][SERVER] %s\n", text.Str());
    error.sprintf("%s\n", text.Str());
    vekprintf("%s", error.Str());
    return false;
  }
  vekprintf("%s\n", vekTr("generating patch file...").Str());

  tApoFile* own = PelmApo();
  PATCH_HEADERS header;
  tString drive, folder, ext;
  SplitPath(patchName.Str(), drive, folder, header.baseName, ext, false, false);
  int year = 0, month = 0, day = 0;
  DecodeDate(GetCurrentDateTime(), year, month, day, false);
  header.created = EncodeDate(year, month, day, 0, false);
  header.origin = origin ? origin : "";
  header.kind = kind;
  // The receiver learns the status of the repository the objects come from.
  header.status = own ? own->getRPOGlobalStatus() : eRpoStatusNone;
  header.signature = own ? own->signatureId : tString("");
  header.rpoDate = own ? own->rpoDate : 0;
  patchFile->rpoDate = header.rpoDate;
  patchFile->kind = kind;

  TMemoryStream out;
  header.Write(out);
  WriteNames(out, deletes, vekTr("  delete ").Str());
  out.WriteVEKInt(static_cast<int>(inserts.size()), -1);
  for (const std::string& name : inserts) {
    out.WriteVEKInt(0, -1);
    // Nothing fills the source information of most objects: a name without
    // an entry carries an empty one.
    int at = -1;
    for (int low = 0, high = srcInfoList.Count() - 1; low <= high;) {
      const int mid = (low + high) / 2;
      const int order = CompareFolded(srcInfoList[mid]->source, name.c_str(), static_cast<int>(name.size()));
      if (order == 0) {
        at = mid;
        break;
      }
      if (order < 0)
        low = mid + 1;
      else
        high = mid - 1;
    }
    if (at >= 0) {
      WritesrcInfoEle(&out, at);
    } else {
      out.WriteVEKString("", -1);
      out.WriteVEKInt(0, -1);
      out.WriteVEKString("", -1);
      out.WriteVEKInt(0, -1);
    }
    tApoReg* entry = nullptr;
    bool found = false;
    {
      tCSLocker hold(fileLock);
      found = own && own->GetPrgInfo(name.c_str(), &entry, nullptr);
    }
    if (!found) {
      vekprintf("%s%s\n", vekTr("patch file failed. Cannot write program ").Str(), name.c_str());
      error.sprintf("%s %s\n", vekTr("patch file failed. Cannot write program").Str(), name.c_str());
      return false;
    }
    // The bytes travel in the form the repository keeps them.
    const bool packed = entry->packedSize != 0 && entry->packedData.Len() >= entry->packedSize;
    out.WriteVEKString(entry->name, -1);
    out.WriteVEKDatetime(entry->date, -1);
    out.WriteVEKInt(entry->buildType, -1);
    out.WriteVEKInt(entry->binaryType, -1);
    out.WriteVEKInt(entry->auxValue, -1);
    out.WriteVEKInt(entry->tick, -1);
    out.WriteVEKInt(entry->plainSize, -1);
    out.WriteVEKInt(packed ? entry->packedSize : 0, -1);
    if (packed) {
      out.WriteVEKBin(entry->packedData.Data(), entry->packedSize, -1, false);
    } else {
      const int n = entry->plainData.Len() < entry->plainSize ? entry->plainData.Len() : entry->plainSize;
      if (n != entry->plainSize) {
        error.sprintf("%s %s\n", vekTr("patch file failed. Cannot write program").Str(), name.c_str());
        return false;
      }
      out.WriteVEKBin(entry->plainData.Data(), n, -1, false);
    }
    vekprintf("%s%s \n", vekTr("  insert ").Str(), name.c_str());
  }
  if (!patchFile->WriteApo(kPatchInfoName, header.created, BUILD_FULL, eBinNone, 0,
                           static_cast<int>(out.DataLength()), 0, out.Data() + out.HeaderSize())) {
    error.sprintf("%s %s\n", vekTr("patch file failed. Cannot write program").Str(), kPatchInfoName);
    return false;
  }
  vekprintf("%s\n", vekTr("patch file OK...").Str());
  error = "";
  return true;
}

// ---- The reader ---------------------------------------------------------------------------------

namespace {

const char* KindLabel(int kind) {
  static const char* const labels[] = {"RPO", "UPD", "PAK", "GTM"};
  return kind >= 0 && kind <= 3 ? labels[kind] : "UNKNOW";
}
const char* BinaryLabel(int type) {
  static const char* const labels[] = {"NONE", "NOREL", "IMAGE", "HTML", "PDB"};
  return type >= -1 && type <= 3 ? labels[type + 1] : "UNKNOW";
}
const char* BuildLabel(int type) {
  static const char* const labels[] = {"NONE", "FULL", "USER", "PARTNER", "PATCH", "TEMPLATE"};
  return type >= -1 && type <= 4 ? labels[type + 1] : "UNKNOW";
}
const char* FunctionKindLabel(int kind) {
  static const char* const labels[] = {"FUNCTION", "MAIN", "STATIC", "INIT", "EXIT", "INLINE", "MESSAGE"};
  return kind >= 0 && kind <= 6 ? labels[kind] : "UNKNOW";
}

// The smallest program record: six int32 and the reserved one, the two
// int32 and two empty texts of the source information, an empty name, a
// date and an empty binary field.
constexpr unsigned kMinRecordBytes = 7 * 4 + 2 * 4 + 2 + 1 + 8 + 4;

// A failure of the reader: the text for the caller and the trace.
struct tPatchFailure {
  tString text;
};
[[noreturn]] void Fail(const tString& text) { throw tPatchFailure{text}; }

// The array a variable designates, followed through references.
tVarList* ArrayOf(tInstrVar* var) {
  rContent* content = var ? var->Content() : nullptr;
  if (!content) return nullptr;
  if (content->type != 'A' || !content->data.arr) {
    *var = new tVarList();
    content = var->Content();
  }
  return content->data.arr;
}

tVarList* NewArray(tVarList* into) {
  tInstrVar* element = into->newEle();
  *element = new tVarList();
  return element->Content()->data.arr;
}

void AddText(tVarList* into, const char* text) { *into->newEle() = tString(text ? text : ""); }

// The calls the loads recorded since the last take; the list is emptied.
void TakeCalls(tPublicEnv& app, tVarList* into) {
  tCallFunctionList* calls = app.CallFunctionListIfAny();
  if (!calls) return;
  for (int i = 0; i < calls->Count(); ++i) AddText(into, (*calls)[i]->Str());
  calls->Destroy();
}

// Reads the body stored at `offset` of the program's bytes, only for the
// calls it records.
void ReadBody(tInstrVarStream& stream, unsigned offset) {
  stream.Position(offset > stream.DataLength() ? stream.DataLength() : offset);
  std::unique_ptr<tStreamable> body(stream.ReadNode());
}

// Lists the functions and methods of the program in `bytes` with their
// calls, in an environment of its own: the load registers the program's
// functions and classes there, which must not outlive the program.
void DescribeProgram(const char* envName, const std::vector<char>& bytes, const tString& name, tVarList* functions,
                     tVarList* methods) {
  tPublicEnv app;
  app.serverName = envName;
  app.collectDeps = 1;
  tInstrVarStream stream(&app, 256);
  stream.loadBuff(bytes.data(), static_cast<int>(bytes.size()));
  stream.Position(0);
  std::unique_ptr<tStreamable> node(stream.ReadNode());
  auto* program = dynamic_cast<tProgram*>(node.get());
  if (!program || node->eType() != 1) {
    tString text;
    text.sprintf("%s%d%s%s", vekTr("Invalid patch file - Stream Type ").Str(), node ? node->eType() : 0,
                 vekTr(" reading ").Str(), name.Str());
    Fail(text);
  }
  struct Cleanup {
    tPublicEnv& app;
    tProgram* program;
    ~Cleanup() {
      tClassInterfaceList& own = program->staticEnv()->ClassList();
      tArray<tClassInterface>& listed = app.ClassList();
      for (int i = listed.Count() - 1; i >= 0; --i)
        for (int k = 0; k < own.Count(); ++k)
          if (listed[i] == own[k]) {
            listed.Remove(i);
            break;
          }
      app.getProgramList().Destroy();
    }
  } cleanup{app, program};
  // What the program record itself called belongs to no function.
  if (tCallFunctionList* calls = app.CallFunctionListIfAny()) calls->Destroy();

  tFunctionList& list = program->staticEnv()->FunctionList();
  for (int i = 0; i < list.Count(); ++i) {
    auto* function = dynamic_cast<tInterFunctionAbs*>(list[i]);
    if (!function || function->bodyOffset == 0) continue;
    tVarList* entry = NewArray(functions);
    AddText(entry, function->name());
    auto* user = dynamic_cast<tInterFunction*>(function);
    AddText(entry, FunctionKindLabel(user ? user->kind : eFuncNormal));
    tVarList* calls = NewArray(entry);
    ReadBody(stream, function->bodyOffset);
    TakeCalls(app, calls);
  }
  tClassInterfaceList& classes = program->staticEnv()->ClassList();
  for (int c = 0; c < classes.Count(); ++c) {
    tClassInterface* cls = classes[c];
    for (int m = 0; m < cls->methodList.Count(); ++m) {
      auto* method = dynamic_cast<tInterFunctionAbs*>(cls->methodList[m]);
      if (!method || method->bodyOffset == 0) continue;
      tVarList* entry = NewArray(methods);
      tString label;
      label.sprintf(":%s:%s:%s", cls->parentName.Str(), cls->className.Str(), method->name());
      AddText(entry, label.Str());
      tVarList* calls = NewArray(entry);
      ReadBody(stream, method->bodyOffset);
      TakeCalls(app, calls);
    }
  }
}

// A record's bytes: exactly plainSize of them, inflated when packed. A size
// that disagrees with the bytes is damage.
std::vector<char> RecordBytes(TMemoryStream& in, int plainSize, int packedSize, const tString& name) {
  const tString damaged = vekTr("Failed to read patch file.");
  if (in.Remaining() < 4) Fail(damaged);
  const int length = in.ReadVEKBinSize(-1, true);
  const int expected = packedSize != 0 ? packedSize : plainSize;
  if (plainSize < 0 || packedSize < 0 || length != expected ||
      static_cast<unsigned>(length) > in.Remaining() - 4)
    Fail(damaged);
  // zlib expands at most about 1,032 to 1: a larger plain size is not what
  // these bytes hold.
  if (packedSize != 0 && static_cast<long long>(plainSize) > static_cast<long long>(packedSize) * 1032 + 64)
    Fail(damaged);
  std::vector<char> plain(static_cast<size_t>(plainSize));
  if (packedSize == 0) {
    if (in.ReadVEKBin(plain.data(), -1, true) != length) Fail(damaged);
    return plain;
  }
  std::vector<char> packed(static_cast<size_t>(packedSize));
  if (in.ReadVEKBin(packed.data(), -1, true) != length) Fail(damaged);
  unsigned capacity = static_cast<unsigned>(plainSize);
  if (qb_uncompress(plain.data(), &capacity, packed.data(), static_cast<unsigned>(packedSize)) != 0)
    Fail(vekTr("Impossible to uncompress buffer - Resource ") + name);
  if (capacity != static_cast<unsigned>(plainSize)) Fail(damaged);
  return plain;
}

void ReadPatchStream(tPublicEnv* env, TMemoryStream& in, long double infoDate, tVarList* result) {
  tString first = apo::ReadText(in);
  first.Trim();
  if (first.Len() != 7) Fail(vekTr("Incorrect patch file. Check the version and the environment used."));
  in.Position(0);
  PATCH_HEADERS header;
  header.Read(in);
  AddText(result, KindLabel(header.kind));
  *result->newEle() = header.created;
  AddText(result, header.origin.Str());
  AddText(result, header.signature.Str());
  if (strcmp(header.signature.Str(), "QBNSRM0421") != 0 && strcmp(header.signature.Str(), "QBNSRM0419") != 0)
    Fail(vekTr("Incorrect update file. Invalid RPO Version (signature)."));

  // Counts are held against the bytes left: a name takes at least its
  // terminator, a record at least kMinRecordBytes.
  const tString damaged = vekTr("Failed to read patch file.");
  const int deleteCount = in.ReadVEKInt(-1, true);
  if (deleteCount > 0 && static_cast<unsigned>(deleteCount) > in.Remaining()) Fail(damaged);
  for (int i = 0; i < deleteCount; ++i) apo::ReadText(in);
  const int insertCount = in.ReadVEKInt(-1, true);
  if (insertCount > 0 && static_cast<unsigned>(insertCount) > in.Remaining() / kMinRecordBytes) Fail(damaged);

  int hour = 0, minute = 0, second = 0, millis = 0;
  DecodeTime(infoDate, hour, minute, second, millis);
  tString time;
  time.sprintf("%02i:%02i:%02i", hour, minute, second);
  for (int r = 0; r < insertCount; ++r) {
    in.ReadVEKInt(-1, true);
    // The source-information entry is read past.
    apo::ReadText(in);
    in.ReadVEKInt(-1, true);
    apo::ReadText(in);
    in.ReadVEKInt(-1, true);
    const tString name = apo::ReadText(in);
    const long double date = in.ReadVEKDatetime(-1, true);
    const int buildType = in.ReadVEKInt(-1, true);
    const int binaryType = in.ReadVEKInt(-1, true);
    in.ReadVEKInt(-1, true);  // auxValue
    in.ReadVEKInt(-1, true);  // tick
    const int plainSize = in.ReadVEKInt(-1, true);
    const int packedSize = in.ReadVEKInt(-1, true);
    const std::vector<char> bytes = RecordBytes(in, plainSize, packedSize, name);
    if (name.Len() == 0 || strstr(name.Str(), "PATCH.DATA")) continue;
    tVarList* row = NewArray(result);
    AddText(row, name.Str());
    *row->newEle() = static_cast<double>(plainSize);
    *row->newEle() = date;
    AddText(row, time.Str());
    AddText(row, BinaryLabel(binaryType));
    AddText(row, BuildLabel(buildType));
    tVarList* functions = NewArray(row);
    tVarList* methods = NewArray(row);
    if (binaryType == eBinProgram) DescribeProgram(env->EnvServer(), bytes, name, functions, methods);
  }
}

}  // namespace

bool GetPatchInfo(tPublicEnv* env, const char* path, tInstrVar* result, tInstrVar* errorText) {
  tVarList* rows = ArrayOf(result);
  auto fail = [&](const tString& text) {
    if (errorText) *errorText = text;
    LogTrace(text.Str(), env, true);
    return false;
  };
  if (!rows) return fail(vekTr("Failed to read patch file."));
  try {
    // The patch must carry the tag the environment's own repositories
    // expect; the environment's set answers their status (the maps are
    // shared, so a private set would answer the same).
    eRpoType kind = eRpoDefault;
    if (!env->rpoManager && !env->IsDeleting() && glbManagerRpoFactory)
      env->rpoManager = glbManagerRpoFactory(env->EnvServer());
    auto* set = dynamic_cast<tManagerRpo*>(env->rpoManager);
    const eRpoStatusType status = set ? set->getRPOGlobalStatus(eRpoNone) : eRpoStatusNone;
    if (status == eRpoStatusNone)
      kind = eRpoCustom;
    else if (set && set->hasYelkKey && !set->hasSourcePath)
      kind = eRpoYelk;
    tApoFile file(eRpoStatusNone, kind);
    if (!file.FileExists(path, 0, false)) {
      tString text;
      text.sprintf("%s%s%s", vekTr("Patch file ").Str(), path, vekTr(" not found").Str());
      return fail(text);
    }
    file.path = path;
    file.handle = file.FileOpen(path, 0x10, 0, nullptr, false, false);
    if (file.handle == -1) return fail(vekTr("Failed to open patch file."));
    tString why;
    bool indexed = false;
    try {
      indexed = file.ReadIndex(why);
    } catch (tAssertException* e) {
      why.sprintf("%s in file %s at line %u\n", e->message ? e->message : vekTr("assert failed").Str(),
                  e->file ? e->file : "", e->line);
      delete e;
    }
    if (!indexed) return fail(vekTr("Failed to read patch file index -- ") + why);
    long double infoDate = 0;
    int plainSize = 0;
    if (!file.GetApoInfo(kPatchInfoName, &infoDate, nullptr, nullptr, nullptr, nullptr, &plainSize, nullptr))
      return fail(vekTr("Failed to read patch information."));
    std::vector<char> info(static_cast<size_t>(plainSize > 0 ? plainSize : 1));
    if (plainSize <= 0 || !file.ReadApo(kPatchInfoName, plainSize, info.data(), nullptr))
      return fail(vekTr("Failed to read patch file."));
    TMemoryStream stream;
    stream.Write(info.data(), static_cast<unsigned>(plainSize));
    stream.Position(0);
    ReadPatchStream(env, stream, infoDate, rows);
    return true;
  } catch (tPatchFailure& failure) {
    return fail(failure.text);
  } catch (tAssertException* e) {
    // Patch bytes that end early or hold no program: damage, reported as
    // such rather than left to the caller.
    delete e;
    return fail(vekTr("Failed to read patch file."));
  }
}

}  // namespace Halvor::RPO
