#include "lib_base/tinifile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "lib_base/datasource.h"
#include "lib_base/diskman.h"
#include "lib_base/hosthooks.h"
#include "lib_base/locks.h"
#include "lib_base/logtime.h"
#include "lib_base/platform.h"
#include "lib_base/servername.h"
#include "lib_base/threadid.h"
#include "lib_base/veklog.h"
#include "lib_base/vektr.h"

namespace {

constexpr int kLockedRetries = 10000;  // immediate retries of a file another process holds locked
constexpr int kWriteAttempts = 4;
constexpr long kWriteRetryNanos = 100L * 1000 * 1000;
constexpr unsigned kPieceSize = 1024;  // a line is read in pieces of at most 1,023 bytes
constexpr VEKFileError kLockedByOther = 699;

// Never destroyed: INI files may be written while the process exits.
tCriticalSection& critSec_global() {
  static tCriticalSection* lock = new tCriticalSection;
  return *lock;
}

// The shared copy of the server's main INI file, under critSecIniDefault.
struct IniDefault {
  tCriticalSection critSecIniDefault;
  tString stIniDefault_Name;
  tAutoArray<tIniSection> taaIniDefault_SecArr;
  int64_t tIniDef_LastWrite = -1;  // -1: no copy yet; -3: written, time unknown
};

IniDefault& iniDefault() {
  static IniDefault* shared = new IniDefault;
  return *shared;
}

// Holds critSecIniDefault when asked, and lets it go while a locked file is
// retried so that readers of the shared copy are not held up.
class DefaultLock {
 public:
  explicit DefaultLock(bool take) : held(take) {
    if (held) iniDefault().critSecIniDefault.Enter();
  }
  ~DefaultLock() {
    if (held) iniDefault().critSecIniDefault.Exit();
  }
  DefaultLock(const DefaultLock&) = delete;
  DefaultLock& operator=(const DefaultLock&) = delete;

  void Pause() {
    if (held) iniDefault().critSecIniDefault.Exit();
  }
  void Resume() {
    if (held) iniDefault().critSecIniDefault.Enter();
  }

 private:
  bool held;
};

// The modification time in nanoseconds since 1970 (finer than seconds, so
// that a change made soon after the last load is still seen); 0 when there
// is no name or the status cannot be read (logged).
int64_t getFileChangeTime(const tString& name) {
  if (name.Len() == 0) return 0;
  struct stat st {};
  if (stat(name.Str(), &st) != 0) {
    const int error = errno;
    tString now;
    GetCurrentDateTime(now);
    vekLog(vlFatal, "\n[FATAL][SERVER] [%s] %s [%s][%d][%s]", now.Str(),
           vekTr("Failed to read status of inifile").Str(), name.Str(), error, GetOSerrnoStr(error));
    return 0;
  }
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void CopySections(const tAutoArray<tIniSection>& from, tAutoArray<tIniSection>& to) {
  to.Destroy();
  for (int i = 0; i < from.Count(); ++i) {
    auto* section = new tIniSection;
    section->name = from[i]->name;
    for (int k = 0; k < from[i]->keys.Count(); ++k) section->keys.Add(new tIniKey(*from[i]->keys[k]));
    to.Add(section);
  }
}

void RemoveAt(tArray<tIniSection>& list, int i) {
  delete list[i];
  memmove(list.Items() + i, list.Items() + i + 1, sizeof(void*) * static_cast<size_t>(list.Count() - i - 1));
  list.RemoveLast();
}

void RemoveAt(tArray<tIniKey>& list, int i) {
  delete list[i];
  memmove(list.Items() + i, list.Items() + i + 1, sizeof(void*) * static_cast<size_t>(list.Count() - i - 1));
  list.RemoveLast();
}

void SleepBetweenAttempts() {
  struct timespec left {0, kWriteRetryNanos};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Classifies one line into the sections being built.
class IniParser {
 public:
  explicit IniParser(tAutoArray<tIniSection>& sections_) : sections(sections_) {}

  void Line(const char* text) {
    if (text[0] == '#' || text[0] == ';' || text[0] == '\0') return Verbatim(text);
    const char* open = strchr(text, '[');
    const char* close = strchr(text, ']');
    if (open && close && close > open) {
      tString name(open + 1, 0, static_cast<unsigned long>(close - open - 1));
      if (close == open + 1) name = "";
      name.Trim();
      return Header(name);
    }
    const char* equals = strchr(text, '=');
    if (equals && equals > text) {
      tString name(text, 0, static_cast<unsigned long>(equals - text));
      tString value(equals + 1);
      name.Trim();
      value.Trim();
      return Key(name, value);
    }
    Verbatim(text);
  }

 private:
  tIniSection* Current() {
    if (!current) Header(tString());
    return current;
  }

  void Header(const tString& name) {
    for (int i = 0; i < sections.Count(); ++i) {
      if (_stricmp(sections[i]->name.Str(), name.Str()) == 0) {
        current = sections[i];
        return;
      }
    }
    current = new tIniSection;
    current->name = name;
    sections.Add(current);
  }

  void Key(const tString& name, const tString& value) {
    tIniSection* section = Current();
    for (int i = 0; i < section->keys.Count(); ++i) {
      tIniKey* key = section->keys[i];
      if (key->kind == tIniKey::kindKey && _stricmp(key->name.Str(), name.Str()) == 0) {
        key->value = value;
        return;
      }
    }
    auto* key = new tIniKey;
    key->name = name;
    key->value = value;
    section->keys.Add(key);
  }

  void Verbatim(const char* text) {
    auto* line = new tIniKey;
    line->value = text;
    line->kind = tIniKey::kindVerbatim;
    Current()->keys.Add(line);
  }

  tAutoArray<tIniSection>& sections;
  tIniSection* current = nullptr;
};

}  // namespace

// ---- construction and loading --------------------------------------------------------------

tIniFile::tIniFile(const char* fileName_, const char* defaultSection_) { Init(fileName_, defaultSection_); }

tIniFile::~tIniFile() = default;

void tIniFile::Init(const char* fileName_, const char* defaultSection_) {
  tCSLocker global(critSec_global());
  if (fileName_) {
    fileName = fileName_;
    if (!caseSensitive()) fileName.Lower();
  }
  if (defaultSection_) defaultSection = defaultSection_;
  if (fileName.Len() == 0) return;

  IniDefault& shared = iniDefault();
  if (!isDefault) {
    tCSLocker hold(shared.critSecIniDefault);
    const char* serverIni = getQBIniName();
    if (strcmp(fileName.Str(), shared.stIniDefault_Name.Str()) == 0) {
      isDefault = 1;
    } else if (shared.stIniDefault_Name.Len() == 0 && serverIni[0] && strstr(fileName.Str(), serverIni)) {
      shared.stIniDefault_Name = fileName;
      isDefault = 1;
    }
  }
  if (isDefault && sharedTime != -2) {
    const int64_t fileTime = getFileChangeTime(fileName);
    {
      tCSLocker hold(shared.critSecIniDefault);
      if (shared.tIniDef_LastWrite == fileTime) {
        CopySections(shared.taaIniDefault_SecArr, sections);
        curTime = sharedTime = shared.tIniDef_LastWrite;
        return;
      }
    }
    vekLog(vlInfo, "\n[INFO ][SERVER] ###### %s: %u - %s - %s: %s %u != %u %s != %u %s\n", vekTr("thr").Str(),
           vekThreadId(), fileName.Str(), vekTr("was changed by any external tool").Str(), vekTr("Last Write").Str(),
           static_cast<unsigned>(shared.tIniDef_LastWrite / 1000000000), static_cast<unsigned>(fileTime / 1000000000),
           vekTr("Write").Str(), static_cast<unsigned>(sharedTime / 1000000000), vekTr("read!!! (reload)").Str());
  }
  DefaultLock hold(isDefault != 0);
  if (LoadIni(isDefault != 0) && isDefault) {
    CopySections(sections, shared.taaIniDefault_SecArr);
    shared.tIniDef_LastWrite = sharedTime = curTime;
  }
}

bool tIniFile::LoadIni(bool holdsDefault) {
  if (fileName.Len() == 0 || strcmp(fileName.Str(), "/") == 0) return false;
  tFileDatasource source(fileName.Str());
  source.readOnly = true;  // reading needs no write permission
  int tries = 0;
  for (;; ++tries) {
    if (source.Open(omtRead) == 0) break;
    const int error = errno;
    if (source.FileError() == kLockedByOther && tries < kLockedRetries) {
      if (holdsDefault) {
        iniDefault().critSecIniDefault.Exit();
        iniDefault().critSecIniDefault.Enter();
      }
      continue;
    }
    vekLog(vlError, "\n[ERROR][SERVER] ###### %s: %s %s: %d %s: %d\n", vekTr("read: fail to open").Str(),
           fileName.Str(), vekTr("error").Str(), error, vekTr("try").Str(), tries);
    return false;
  }
  if (source.Size64() == 0) {
    vekLog(vlError, "\n[ERROR][SERVER] ###### %s: %s %s\n", vekTr("fail to read").Str(), fileName.Str(),
           vekTr("(empty)").Str());
    return false;
  }
  sections.Destroy();
  curTime = getFileChangeTime(fileName);
  IniParser parser(sections);
  char piece[kPieceSize];
  // Every piece is read whole: a last line of a single byte without a line
  // end is a line too.
  while (source.ReadLine(piece, kPieceSize, false) > 0) {
    // A piece holds one line and its end, unless a lone CR ended lines
    // inside it: every CR, LF or CR LF ends a line.
    char* line = piece;
    for (char* c = piece; *c; ++c) {
      if (*c != '\r' && *c != '\n') continue;
      const bool pair = c[0] == '\r' && c[1] == '\n';
      *c = '\0';
      parser.Line(line);
      if (pair) ++c;
      line = c + 1;
    }
    if (*line) parser.Line(line);
  }
  return true;
}

// ---- writing ---------------------------------------------------------------------------------------

bool tIniFile::WriteIni() {
  tCSLocker global(critSec_global());
  tString text;
  for (int i = 0; i < sections.Count(); ++i) {
    const tIniSection* section = sections[i];
    if (section->name.Len() > 0) {
      text += '[';
      text += section->name;
      text += "]\n";
    }
    for (int k = 0; k < section->keys.Count(); ++k) {
      const tIniKey* key = section->keys[k];
      if (key->kind == tIniKey::kindKey) {
        text += key->name;
        text += '=';
      }
      text += key->value;
      text += '\n';
    }
  }

  DefaultLock hold(isDefault != 0);
  tDiskManLocal dm("", "");
  int handle;
  if (!dm.FileExists(fileName.Str(), 0, true)) {
    handle = dm.FileCreate(fileName.Str(), 0x80, 0, true);
    if (handle == -1) {
      vekLog(vlError, "\n[ERROR][SERVER] ###### %s: %s %s: %d\n", vekTr("write: fail to create").Str(),
             fileName.Str(), vekTr("error").Str(), errno);
      return false;
    }
  } else {
    int tries = 0;
    for (;; ++tries) {
      handle = dm.FileOpen(fileName.Str(), vomExclusive | 2, 0, nullptr, true, false);
      if (handle != -1) break;
      const int error = errno;
      if (dm.FileError() == kLockedByOther && tries < kLockedRetries) {
        hold.Pause();
        hold.Resume();
        continue;
      }
      vekLog(vlError, "\n[ERROR][SERVER] ###### %s: %s %s: %d %s: %d\n", vekTr("write: fail to open").Str(),
             fileName.Str(), vekTr("error").Str(), error, vekTr("try").Str(), tries);
      return false;
    }
    // Rewritten in place and never shortened: the rest is blanked out.
    const int size = dm.FileSize(handle);
    if (size > text.Len()) text.FillWith_S(' ', size - text.Len());
  }
  const int written = dm.FileWrite(handle, text.Str(), static_cast<unsigned>(text.Len()));
  dm.FileClose(handle);
  if (written != text.Len()) return false;

  curTime = getFileChangeTime(fileName);
  if (isDefault) {
    IniDefault& shared = iniDefault();
    CopySections(sections, shared.taaIniDefault_SecArr);
    shared.tIniDef_LastWrite = sharedTime = curTime;
    if (curTime == 0) {
      shared.tIniDef_LastWrite = -3;
      vekLog(vlError, "\n[ERROR][SERVER] ###### %s: %s\n", vekTr("fail to get changed file time").Str(),
             fileName.Str());
    }
  }
  return true;
}

template <class Change>
bool tIniFile::Rewrite(Change change) {
  tAutoArray<tIniSection> loaded;
  for (int attempt = 1;; ++attempt) {
    Init(nullptr, nullptr);
    CopySections(sections, loaded);
    change();
    if (WriteIni()) return true;
    // What could not be written is not kept: reads keep answering what the file holds.
    CopySections(loaded, sections);
    if (attempt == kWriteAttempts) return false;
    SleepBetweenAttempts();
  }
}

bool tIniFile::WriteString(const char* section, const char* key, const char* value) {
  tCSLocker global(critSec_global());
  ReloadIfChanged();
  const tString name(SectionName(section));
  return Rewrite([&] {
    tIniSection* found = FindSection(name.Str());
    if (tIniKey* existing = FindKey(found, key)) {
      existing->value = value ? value : "";
      return;
    }
    auto* line = new tIniKey;
    line->name = key ? key : "";
    line->value = value ? value : "";
    if (!found) {
      found = new tIniSection;
      found->name = name;
      // The unnamed section is the lines before the first header.
      if (name.Len() == 0 && sections.Count() > 0)
        sections.Insert(found, 0);
      else
        sections.Add(found);
    }
    found->keys.Add(line);
  });
}

bool tIniFile::EraseSection(const char* section) {
  tCSLocker global(critSec_global());
  ReloadIfChanged();
  const tString name(SectionName(section));
  return Rewrite([&] {
    for (int i = sections.Count() - 1; i >= 0; --i)
      if (_stricmp(sections[i]->name.Str(), name.Str()) == 0) RemoveAt(sections, i);
  });
}

bool tIniFile::DeleteKey(const char* section, const char* key) {
  tCSLocker global(critSec_global());
  ReloadIfChanged();
  const tString name(SectionName(section));
  return Rewrite([&] {
    for (int i = 0; i < sections.Count(); ++i) {
      if (_stricmp(sections[i]->name.Str(), name.Str()) != 0) continue;
      tArray<tIniKey>& keys = sections[i]->keys;
      for (int k = keys.Count() - 1; k >= 0; --k)
        if (keys[k]->kind == tIniKey::kindKey && _stricmp(keys[k]->name.Str(), key ? key : "") == 0) RemoveAt(keys, k);
    }
  });
}

// ---- reading ------------------------------------------------------------------------------------------

void tIniFile::ReloadIfChanged() {
  const int64_t fileTime = getFileChangeTime(fileName);
  if (fileTime == 0 || fileTime != curTime) Init(nullptr, nullptr);
}

const char* tIniFile::SectionName(const char* section) const { return section ? section : defaultSection.Str(); }

tIniSection* tIniFile::FindSection(const char* name) {
  for (int i = 0; i < sections.Count(); ++i)
    if (_stricmp(sections[i]->name.Str(), name) == 0) return sections[i];
  return nullptr;
}

tIniKey* tIniFile::FindKey(tIniSection* section, const char* name) {
  if (!section || !name) return nullptr;
  for (int i = 0; i < section->keys.Count(); ++i) {
    tIniKey* key = section->keys[i];
    if (key->kind == tIniKey::kindKey && _stricmp(key->name.Str(), name) == 0) return key;
  }
  return nullptr;
}

void tIniFile::ReadString(const char* section, const char* key, const char* def, tString& out) {
  tCSLocker global(critSec_global());
  ReloadIfChanged();
  tIniSection* found = FindSection(SectionName(section));
  if (!key) {
    if (!found) {
      out = def ? def : "";
      return;
    }
    tString names;
    for (int i = 0; i < found->keys.Count(); ++i) {
      if (found->keys[i]->kind != tIniKey::kindKey) continue;
      names += found->keys[i]->name;
      names += ',';
    }
    out = names;
    return;
  }
  const tIniKey* value = FindKey(found, key);
  out = value ? value->value : tString(def ? def : "");
}

int tIniFile::ReadInteger(const char* section, const char* key, int def) {
  tCSLocker global(critSec_global());
  ReloadIfChanged();
  const tIniKey* value = FindKey(FindSection(SectionName(section)), key);
  return value ? atoi(value->value.Str()) : def;
}

bool tIniFile::ReadBool(const char* section, const char* key, bool def) {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void tIniFile::ReadSections(tAutoArray<tString>& list) {
  tCSLocker global(critSec_global());
  ReloadIfChanged();
  for (int i = 0; i < sections.Count(); ++i) list.Add(new tString(sections[i]->name));
}

void tIniFile::ReadKeys(const char* section, tAutoArray<tString>& list) {
  tCSLocker global(critSec_global());
  tIniSection* found = FindSection(SectionName(section));
  if (!found) return;
  for (int i = 0; i < found->keys.Count(); ++i)
    if (found->keys[i]->kind == tIniKey::kindKey) list.Add(new tString(found->keys[i]->name));
}
