// Includes: the include record, the once-only test, where a file is looked
// for and how it is read (plain or "#zip" compressed).
#include <strings.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "compiler/norelpre/norelprecls.h"
#include "lib_base/assertexp.h"
#include "lib_base/pathname.h"
#include "lib_base/platform.h"
#include "lib_base/vektr.h"

namespace precomp {

// ---- include records ----------------------------------------------------------------

tInclude::tInclude(NorelPreYaccClass* root) : child(new NorelPreYaccClass) {
  child->parent = root;
  child->isInclude = 1;
}

tInclude::tInclude(int line_, const tString& name_, NorelPreYaccClass* root)
    : line(line_), name(name_), child(new NorelPreYaccClass) {
  child->parent = root;
}

tInclude::~tInclude() { delete child; }

bool tInclude::process() {
  tString scratch;
  return child->compile(name.Str(), nullptr, scratch, 1, nullptr);
}

void searchInclude(NorelPreYaccClass& engine, const tString& name, unsigned char& found) {
  for (int i = 0; i < engine.includes.Count(); ++i) {
    tInclude* include = engine.includes[i];
    if (_stricmp(include->name.Str(), name.Str()) == 0) {
      found = 1;
      return;
    }
    if (!found) searchInclude(*include->child, name, found);
  }
  if (strcmp(engine.requestedName.Str(), name.Str()) == 0) found = 1;
}

// ---- finding a file -----------------------------------------------------------------------

void SplitSourcePath(const char* path, tString& drive, tString& dir, tString& name, tString& ext) {
  SplitPath(path, drive, dir, name, ext, true, false);
}

namespace {

// The canonical form of a host path (links and dots resolved), to tell the
// files of a run apart; the path itself when it cannot be resolved.
tString CanonicalPath(const tString& path) {
  char* resolved = realpath(path.Str(), nullptr);
  if (!resolved) return path;
  tString canonical(resolved);
  free(resolved);
  return canonical;
}


bool EndsWithSlash(const tString& text) { return text.Len() > 0 && text.Str()[text.Len() - 1] == '/'; }

// rel resolved against the folder base (rel itself when absolute).
tString Join(const tString& base, const tString& rel) {
  if (rel.Len() == 0) return base;
  if (rel.Str()[0] == '/' || base.Len() == 0) return rel;
  tString path(base);
  if (!EndsWithSlash(path)) path += "/";
  path += rel;
  return path;
}

}  // namespace

tString NorelPreYaccClass::BaseDir() {
  if (baseDir.Len() > 0) return baseDir;
  tString current;
  fileService.GetDir(current);
  return current;
}

int NorelPreYaccClass::Open(const tString& hostPath) {
  if (fileService.ExistDir(hostPath.Str())) return -1;  // a folder of that name is no source
  return fileService.FileOpen(hostPath.Str(), 0, 0, nullptr, false, true);
}

int NorelPreYaccClass::Locate(const tString& foundName, tString& hostPath) {
  // The file's own folder, where the name is tried bare.
  hostPath = Join(workDir, foundName);
  int handle = Open(hostPath);
  if (handle >= 0) {
    filePath = foundName;
    foundDir = "";
    return handle;
  }
  auto tryIn = [&](const tString& dir) {
    if (dir.Len() == 0) return -1;
    tString candidate(dir);
    if (!EndsWithSlash(candidate)) candidate += "/";
    candidate += foundName;
    tString adjusted(candidate);
    adjFileName(adjusted, 0);
    hostPath = Join(workDir, adjusted);
    const int h = Open(hostPath);
    if (h >= 0) {
      foundDir = dir;
      if (!EndsWithSlash(foundDir)) foundDir += "/";
      filePath = candidate;
    }
    return h;
  };
  NorelPreYaccClass* root = Root();
  if (parent && (handle = tryIn(root->foundDir)) >= 0) return handle;
  for (int i = 0; i < root->includePathList.Count(); ++i)
    if ((handle = tryIn(*root->includePathList[i])) >= 0) return handle;
  return -1;
}

bool NorelPreYaccClass::loadfile(const char* name, const char* dir, tString&, tString& foundName) {
  requestedName = name && *name ? name : "";
  tString drive, folder, base, ext;
  SplitSourcePath(requestedName.Str(), drive, folder, base, ext);
  fileDir = dir ? tString(dir) : drive + folder;
  workDir = Join(BaseDir(), fileDir);
  if (dir && *dir) {
    tAutoArray<tString>* paths = IncludePath();
    if (paths->Count() > 0)
      paths->Insert(new tString(dir), 0);
    else
      paths->Add(new tString(dir));
  }
  foundName = base + ext;
  tString hostPath;
  const int handle = Locate(foundName, hostPath);
  foundName.Upper();
  if (handle < 0) return false;
  try {
    if (!parent && copyPath.Len() > 0 && IsSameFile(hostPath.Str(), copyPath.Str())) {
      sourceText = copyText;
      sourceText += "\r\n";  // as a file read from disk
      filePath = copyName;
    } else {
      ReadSource(handle);
    }
  } catch (...) {
    fileService.FileClose(handle);
    throw;
  }
  fileService.FileClose(handle);
  realPath = CanonicalPath(hostPath);
  return true;
}

// ---- reading a file -------------------------------------------------------------------------

// A compressed source:
//   offset  size  content
//   0       4     "#zip" (any letter case)
//   4       4     uncompressed length, unsigned, little-endian
//   8       4     compressed length n, unsigned, little-endian
//   12      n     zlib data of the source text
void NorelPreYaccClass::ReadSource(int handle) {
  static const char kSource[] = "norelprecls";
  auto corrupt = [&]() {
    tString text = vekTr("Corrupt compressed source");
    text += " ";
    text += requestedName;
    DoAssert(kSource, 1701, text.Str(), 0);
  };
  const int size = fileService.FileSize(handle);
  if (size < 0) corrupt();
  char head[4];
  if (size >= 4 && fileService.FileRead(handle, head, 4) == 4 && strncasecmp(head, "#zip", 4) == 0) {
    unsigned char lengths[8];
    if (size < 12 || fileService.FileRead(handle, lengths, 8) != 8) corrupt();
    auto le32 = [](const unsigned char* p) {
      return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8 | static_cast<unsigned>(p[2]) << 16 |
             static_cast<unsigned>(p[3]) << 24;
    };
    const unsigned full = le32(lengths);
    const unsigned packed = le32(lengths + 4);
    // The lengths are checked against the file and the text size limit
    // before anything is allocated for them.
    if (packed > static_cast<unsigned>(size - 12) || full >= glbMaxStringSize) corrupt();
    std::unique_ptr<unsigned char[]> data(new unsigned char[packed ? packed : 1]);
    if (fileService.FileRead(handle, data.get(), packed) != static_cast<int>(packed)) corrupt();
    tString text;
    text.Unlink(static_cast<int>(full));
    uLongf length = full;
    if (uncompress(reinterpret_cast<Bytef*>(text.Data()), &length, data.get(), packed) != Z_OK) corrupt();
    text.SetLength(static_cast<int>(length));
    sourceText = text;
  } else {
    fileService.FileSeek(handle, 0, vsFromBeginning);
    tString text;
    if (size > 0) {
      text.Unlink(size);
      const int n = fileService.FileRead(handle, text.Data(), static_cast<unsigned>(size));
      text.SetLength(n > 0 ? n : 0);
    }
    sourceText = text;
  }
  sourceText += "\r\n";
}

void NorelPreYaccClass::CheckCycle() {
  // Every level of includes holds a parse on the stack: a chain deeper than
  // this stops at the main file's #include rather than exhausting it.
  constexpr int kMaxIncludeDepth = 100;
  NorelPreYaccClass* root = Root();
  if (root->active.Count() > kMaxIncludeDepth) {
    *errLine() = static_cast<unsigned>(root->curLine);
    exception(2092, nullptr, nullptr);
  }
  if (realPath.Len() == 0) return;
  for (int i = 0; i < root->active.Count(); ++i) {
    if (root->active[i] != this && strcmp(root->active[i]->realPath.Str(), realPath.Str()) == 0) {
      *errLine() = static_cast<unsigned>(root->curLine);
      exception(2091, nullptr, requestedName.Str());
    }
  }
}

}  // namespace precomp
