// tIniFile: the engine's INI files. The whole file is parsed into sections
// of keys, reads are answered from memory, the file is reloaded when its
// modification time changes and rewritten in place after every change.
//
// Format read: lines end at LF, CR or CR LF; a line longer than 1,023 bytes
// is taken in 1,023-byte pieces. A line starting with "#" or ";", and an
// empty line, is kept verbatim. A line with a "[" followed later by a "]"
// is a section header (the name between them, blanks trimmed). Any other
// line with an "=" after its first character is a key line (name and value
// trimmed, later "=" belong to the value). Everything else is kept verbatim.
// Section and key names compare ignoring case; a repeated header continues
// its section, a repeated key replaces the value in place. Lines before the
// first header form the unnamed section.
//
// Format written: "[name]" per section (none for the unnamed one), then its
// lines in order ("name=value" or the verbatim text), each ended by "\n".
// The file is rewritten in place, never shortened: a shorter text is padded
// with spaces to the old length.
//
// Every public operation of every tIniFile runs under one process-wide
// recursive lock. The server's main INI file (the first file whose name
// contains getQBIniName()) is parsed once and its parsed form shared by all
// objects reading it. Across processes the advisory locks (shared while
// reading, exclusive while writing) are the only protection; a locked file
// is retried at once up to 10,000 times, a failed write up to four times in
// all, 100 ms apart.
#pragma once

#include <cstdint>

#include "lib_base/list.h"
#include "lib_base/stringz.h"

class tIniKey {
 public:
  enum { kindKey = 0, kindVerbatim = 1 };
  tString name;   // empty for a verbatim line
  tString value;  // a verbatim line's whole text
  int kind = kindKey;
};

class tIniSection {
 public:
  tAutoArray<tIniKey> keys;  // in file order
  tString name;              // empty for the lines before the first header
};

class tIniFile {
 public:
  // Either text may be null. Loads the file.
  tIniFile(const char* fileName, const char* defaultSection);
  virtual ~tIniFile();
  tIniFile(const tIniFile&) = delete;
  tIniFile& operator=(const tIniFile&) = delete;

  // Stores a non-null file name (lowered where the host ignores case) and
  // default section, then loads; with two nulls it reloads.
  void Init(const char* fileName, const char* defaultSection);

  // A null section means the default section everywhere below.
  // The key's value, else def (empty when null). A null key gives the key
  // names of the section, each followed by ",", else def.
  void ReadString(const char* section, const char* key, const char* def, tString& out);
  // The value read like atoi; def when the key is absent.
  int ReadInteger(const char* section, const char* key, int def);
  // True when the value reads as a nonzero integer ("true" reads false).
  bool ReadBool(const char* section, const char* key, bool def);
  // Sets the key (appended to its section, or to a new section) and rewrites
  // the file; false when no rewrite succeeded. A null value writes "".
  bool WriteString(const char* section, const char* key, const char* value);
  // Removes every section of that name, or every key line of that name in
  // them, and rewrites the file; false when no rewrite succeeded.
  bool EraseSection(const char* section);
  bool DeleteKey(const char* section, const char* key);
  // Appends the section names in file order (the unnamed one included).
  void ReadSections(tAutoArray<tString>& list);
  // Appends the key names of the section; reads without the reload check.
  void ReadKeys(const char* section, tAutoArray<tString>& list);

  const char* FileName() const { return fileName.Str(); }

 private:
  // Reloads when the file's modification time is not the one last seen.
  void ReloadIfChanged();
  // Parses the file into the sections; false (sections kept) on failure.
  bool LoadIni(bool holdsDefault);
  bool WriteIni();
  // Runs change (on freshly loaded sections) and a rewrite, up to four times.
  template <class Change>
  bool Rewrite(Change change);
  const char* SectionName(const char* section) const;
  tIniSection* FindSection(const char* name);
  tIniKey* FindKey(tIniSection* section, const char* name);

  unsigned char isDefault = 0;     // reads the server's main INI file
  int64_t sharedTime = -2;         // modification time at the last load from or into the shared copy
  int64_t curTime = 0;             // modification time at the last load or write
  tAutoArray<tIniSection> sections;
  tString fileName;
  tString defaultSection;
};
