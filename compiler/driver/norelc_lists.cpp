// The `files` option: single sources, ';'-separated lists, list files and
// folders expanded recursively, the generated list files, and the clean-up of
// the pre-compiler's per-source files.
#include <cstring>
#include <vector>

#include "compiler/driver/norelc.h"
#include "lib_base/datetime.h"
#include "lib_base/diskman.h"
#include "lib_base/fileinfo.h"
#include "lib_base/hosthooks.h"
#include "lib_base/pathname.h"
#include "lib_base/vektr.h"
#include "net/regexre2.h"

namespace {

// Whether `part` occurs in `text` after its first character.
bool HoldsAfterFirst(const char* text, const char* part) {
  return text && *text && strstr(text + 1, part) != nullptr;
}

// The pre-compiler's own files, never collected from a folder.
bool IsPreCompilerFile(const char* name) {
  static const char* const kParts[] = {".erx_gdw", ".errgdw", ".ppx_gdw", ".erx_yelk", ".erryelk", ".ppx_yelk", ".ppo"};
  if (name[0] == '.') return true;
  for (const char* part : kParts)
    if (HoldsAfterFirst(name, part)) return true;
  return false;
}

// A path the existence check applies to: a drive or device path, or one
// from the root of this file system.
bool IsFullSourcePath(const char* path) { return path[0] == '/' || IsFullPath(path); }

}  // namespace

void tNorelc::splitFiles(tString& text, char separator, tStringList& list) {
  while (text.Len() > 0) {
    const char* found = strchr(text.Str(), separator);
    if (found && found > text.Str()) {
      const int at = static_cast<int>(found - text.Str());
      list.AddString(text.Copy(0, at).Str());
      text.Remove(0, at + 1);
      continue;
    }
    tString last = text;
    const char* end = strchr(last.Str(), '\r');
    if (!end) end = strchr(last.Str(), '\n');
    if (end) last = last.Copy(0, static_cast<int>(end - last.Str()));
    last.Trim();
    list.AddString(last.Str());
    text = "";
  }
}

int tNorelc::doFilesOption(const tString& value) {
  if (value.Len() == 0) return 0;
  if (applyPatchAction) {
    if (disk().FileExists(value.Str(), 0, false)) {
      files.AddString(value.Str());
      return 0;
    }
    vekprintf("\n[CMDLINE] ERROR %i: Patch [%s] does not exist.\n", 60, value.Str());
    return 60;
  }
  const bool isList = HoldsAfterFirst(value.Str(), ".lst");
  bool isFolder = false;
  if (!((genPatchAction || deleteProgAction) && !isList)) {
    isFolder = disk().ExistDir(value.Str());
    if (!isFolder && !content && !disk().FileExists(value.Str(), 0, false)) {
      vekprintf("\n[CMDLINE] ERROR %i: File or Directory [%s] does not exist.\n", 60, value.Str());
      return 60;
    }
  }

  if (isFolder || isList) {
    tString temporary;
    if (isFolder) {
      tString drive, folder, name, extension;
      SplitPath(value.Str(), drive, folder, name, extension, false, false);
      temporary = drive + folder;
      if (temporary.Len() == 0 || temporary[temporary.Len() - 1] != '/') temporary += "/";
      temporary += "tmp";
      temporary += itostrz(static_cast<int>(VEKGetDateAtu(0, 0, false)));
      temporary += ".lst";
      const int handle = disk().FileCreate(temporary.Str(), 0, 0, false);
      if (handle > 0) {
        const int written = disk().FileWrite(handle, value.Str(), static_cast<unsigned>(value.Len()));
        disk().FileClose(handle);
        if (written != value.Len()) {
          disk().FileDelete(temporary.Str(), false);
          vekprintf("\n[CMDLINE] ERROR %i: %s.\n", 58, vekTr("Error in generating of temporary .LST file").Str());
          return 58;
        }
      }
      listFile = temporary;
    } else {
      listFile = value;
    }
    vekprintf("\n[CMDLINE] %s [%s]\n", vekTr("Using .lst files").Str(), listFile.Str());

    // The temporary list of a folder goes whatever happens next.
    auto dropTemporary = [&] {
      if (isFolder && disk().FileExists(temporary.Str(), 0, false)) disk().FileDelete(temporary.Str(), false);
    };
    const int handle = disk().FileOpen(listFile.Str(), 0, 0, nullptr, false, true);
    if (handle < 1) {
      dropTemporary();
      return 59;
    }
    const long size = disk().FileSize64(handle);
    if (size < 1) {
      disk().FileClose(handle);
      dropTemporary();
      vekprintf("\n[CMDLINE] ERROR %i: %s.\n", 58, vekTr("Lst File is Empty").Str());
      return 58;
    }
    tString text;
    const long read = disk().FileReadString64(handle, text, static_cast<unsigned long>(size));
    disk().FileClose(handle);
    dropTemporary();
    if (read != size) return 59;
    if (text.Len() == 0) return 59;
    splitFiles(text, ';', files);
    if (!processLstContent(files, true, ignoreSubdirs, excludePattern)) {
      vekprintf("\n[CMDLINE] ERROR %i: %s.\n", 58, vekTr("Error in generating of temporary .LST file").Str());
      return 58;
    }
    appendQbpreWord(tString("@L") + qbpreSource);
    return 0;
  }

  if (HoldsAfterFirst(value.Str(), ";") && splitFileLists) {
    tString text = value;
    splitFiles(text, ';', files);
    return 0;
  }
  vekprintf("\n[CMDLINE] %s [%s]\n", vekTr("Using file").Str(), value.Str());
  appendQbpreWord(strchr(value.Str(), ' ') ? tString("@F\"") + value + "\"" : tString("@F") + value);
  files.AddString(value.Str());
  qbpreSource = value;
  return 0;
}

bool tNorelc::processLstContent(tStringList& list, bool outermost, bool ignoreSubdirs_, const tString& pattern) {
  if (outermost && !bkpFilesList) {
    bkpFilesList = new tStringList();
    delete instanceRegex;
    instanceRegex = pattern.Len() > 0 ? new tRegEx_re2(pattern.Str()) : nullptr;
    visitedFolders.clear();
  }
  if (list.GetCount() == 0) return true;

  auto excluded = [this](const tString& name) { return instanceRegex && instanceRegex->search(name.Str()); };
  auto collect = [this](const tString& path, const char* shown) {
    if (disk().FileExists(path.Str(), 0, false) || !IsFullSourcePath(path.Str()))
      bkpFilesList->AddString(path.Str());
    else
      vekprintf("\n[CMDLINE] WARNING - File [%s] %s. %s.", shown, vekTr("not found").Str(), vekTr("Ignored").Str());
  };

  for (int i = 0; i < list.GetCount(); ++i) {
    const char* entry = list.GetString(i);
    tString path(entry);
    adjFileName(path, 0);
    tString drive, folder, name, extension;
    SplitPath(path.Str(), drive, folder, name, extension, false, false);
    const tString fileName = name + extension;
    if (extension.Len() > 0 && isSourceExtension(extension)) {
      if (excluded(fileName)) continue;
      clearQbpreTempFiles(path, true);
      collect(path, entry);
    } else if (extension.Len() == 0 && disk().ExistDir(path.Str())) {
      if (ignoreSubdirs_ && !outermost) continue;
      // A folder reached again through a link would be listed forever.
      bool seen = false;
      for (const tString& ancestor : visitedFolders) seen = seen || IsSameFile(ancestor.Str(), path.Str());
      if (seen) continue;
      tString mask = path;
      if (mask.Len() == 0 || mask[mask.Len() - 1] != '/') mask += "/";
      mask += "*.*";
      tFileList listing;
      disk().GetDirListEx(mask.Str(), "D", listing, false, true);
      if (listing.Count() == 0) {
        vekprintf("\n[CMDLINE] WARNING - Directory [%s] %s. %s.", path.Str(), vekTr("is empty").Str(),
                  vekTr("Ignored").Str());
        continue;
      }
      tStringList kept;
      for (int j = 0; j < listing.Count(); ++j) {
        const tString& listed = listing[j]->getName();
        if (listed.Len() == 0 || IsPreCompilerFile(listed.Str())) continue;
        const tString child = path + "\\" + listed;
        tString childPath = child;
        adjFileName(childPath, 0);
        if (disk().ExistDir(childPath.Str()) || !instanceRegex || !excluded(listed)) kept.AddString(child.Str());
      }
      visitedFolders.push_back(path);
      const bool ok = processLstContent(kept, false, ignoreSubdirs_, pattern);
      visitedFolders.pop_back();
      if (!ok) return false;
    } else {
      if (excluded(fileName)) continue;
      collect(path, entry);
    }
  }

  if (!outermost) return true;
  bool ok = true;
  tString out;
  if (createNewLstFile(listFile, *bkpFilesList, "_generated", out))
    listFile = out;
  else
    ok = false;
  if (ok && mountQbpreLstFile(listFile, *bkpFilesList, out)) qbpreSource = out;
  if (qbpreListFailed) ok = false;
  list = *bkpFilesList;
  delete bkpFilesList;
  bkpFilesList = nullptr;
  return ok;
}

bool tNorelc::createNewLstFile(const tString& listPath, tStringList& list, const char* suffix, tString& outPath) {
  tString text;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (i > 0) text += ";";
    text += list.GetString(i);
  }
  return createNewLstFile(listPath, text, suffix, outPath);
}

bool tNorelc::createNewLstFile(const tString& listPath, const tString& text, const char* suffix, tString& outPath) {
  tString drive, folder, name, extension;
  SplitPath(listPath.Str(), drive, folder, name, extension, false, false);
  const tString path = drive + folder + name + suffix + extension;
  if (disk().FileExists(path.Str(), 0, false)) disk().FileDelete(path.Str(), false);
  const int handle = disk().FileCreate(path.Str(), 0, 0, false);
  bool written = false;
  if (handle > 0) {
    written = text.Len() == 0 || disk().FileWrite(handle, text.Str(), static_cast<unsigned>(text.Len())) == text.Len();
    disk().FileClose(handle);
  }
  if (!written) {
    outPath = "";
    return false;
  }
  outPath = path;
  return true;
}

bool tNorelc::mountQbpreLstFile(const tString& listPath, tStringList& list, tString& outPath) {
  qbpreListFailed = false;
  tStringList kept;
  for (int i = 0; i < list.GetCount(); ++i) {
    tString drive, folder, name, extension;
    SplitPath(list.GetString(i), drive, folder, name, extension, false, false);
    if (isSourceExtension(extension) && !isFourGLExtension(extension)) kept.AddString(list.GetString(i));
  }
  if (kept.GetCount() == 0) return false;
  const bool made = createNewLstFile(listPath, kept, "_qbpre_generated", outPath);
  qbpreListFailed = !made;
  return made;
}

void tNorelc::clearQbpreTempFiles(const tString& sourcePath, bool force) {
  tString drive, folder, name, extension;
  SplitPath(sourcePath.Str(), drive, folder, name, extension, false, false);
  if (isFourGLExtension(extension)) return;
  if (!force && keepTempFiles) return;
  const tString base = drive + folder + name + ".";
  const tString bare = extension.Len() > 0 ? extension.Copy(1) : tString();
  for (const tString& path : {base + sERRExt + bare, base + sERXExt + bare, base + sPPXExt + bare, base + sPPOExt})
    disk().FileDelete(path.Str(), false);
}

void tNorelc::clearLstTempFiles() {
  if (keepTempFiles) return;
  if (HoldsAfterFirst(listFile.Str(), "_generated") && disk().FileExists(listFile.Str(), 0, false))
    disk().FileDelete(listFile.Str(), false);
  if (HoldsAfterFirst(qbpreSource.Str(), "_qbpre_generated") && disk().FileExists(qbpreSource.Str(), 0, false))
    disk().FileDelete(qbpreSource.Str(), false);
}
