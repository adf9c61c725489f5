// The engine's only way to the disk: the abstract file system tDiskManAbs,
// its local implementation tDiskManLocalAbs and the forwarding proxy
// tDiskManLocal that most engine objects hold.
//
// A program sees a root directory (a host path without trailing "/", or
// empty) and a current directory held relative to the root with "/"
// separators ("/" at the root). ExpandPath turns program paths into host
// paths and never leaves the root. The process working directory is separate
// (GetDir, ChangeDir).
//
// Every operation records its outcome in the object's last error (a
// VEKFileError, 0 after a success) besides its result; FileError() reads it
// and FileErrorStr() names it. Open files are small integer handles from 1.
//
// A file system object has no lock: it belongs to the thread that owns it.
// The exclusive-open registry below is the one thing all threads share.
#pragma once

#include <cstdint>
#include <ctime>

#include "lib_base/fileinfo.h"
#include "lib_base/list.h"
#include "lib_base/locks.h"
#include "lib_base/stringz.h"

class tStringList;

// 0 success, -1 failed or undefined, 1 to 818 error kinds (see FileErrorStr).
typedef int VEKFileError;
// A directory kind some operations carry; the local file system ignores it.
typedef int VEKLocalDir;
enum VEKSeek : int { vsFromBeginning = 0, vsFromCurrent = 1, vsFromEnd = 2 };

// FileOpen mode bits. Without vomReadWrite/vomReadWrite2 a file is opened
// read-write too unless the caller or the read-only switch asks otherwise.
enum : int {
  vomReadWrite = 1,
  vomReadWrite2 = 4,
  vomCreate = 8,
  vomExclusive = 16,
};

constexpr int kMaxPathBuffer = 32768;

// A search in progress (FindFirst .. FindClose).
struct tvekDataFind;

class tDiskManAbs {
 public:
  tDiskManAbs() = default;
  virtual ~tDiskManAbs();
  tDiskManAbs(const tDiskManAbs&) = delete;
  tDiskManAbs& operator=(const tDiskManAbs&) = delete;

  // Stores the option and returns the previous one.
  virtual unsigned char setDefaultAdjustFileNameCaseOption(unsigned char option);
  virtual int SystemHandle(int handle) = 0;
  virtual VEKFileError FileError() = 0;
  virtual const char* FileErrorStr(VEKFileError code) = 0;
  virtual const char* GetCurDir() = 0;
  virtual const char* GetRootDir() = 0;
  virtual int MakeDir(const char* path, bool adjust) = 0;
  virtual int RemoveDir(const char* path) = 0;
  virtual int SetCurDir(const char* path, bool adjust) = 0;
  virtual bool FileClose(int handle) = 0;
  virtual int FileCreate(const char* name, unsigned short attribute, VEKLocalDir kind, bool adjust) = 0;
  virtual int FileDelete(const char* name, bool adjust) = 0;
  virtual int FileOpen(const char* name, int mode, VEKLocalDir kind, const char* text, bool adjust,
                       bool readOnly) = 0;
  virtual int FileRead(int handle, void* buffer, unsigned count) = 0;
  virtual long FileRead64(int handle, void* buffer, unsigned long count) = 0;
  virtual int FileReadString(int handle, tString& text, unsigned count) = 0;
  virtual long FileReadString64(int handle, tString& text, unsigned long count) = 0;
  virtual int FileReadLine(int handle, char* buffer, unsigned size) = 0;
  virtual long FileReadLine64(int handle, char* buffer, unsigned long size) = 0;
  virtual int FileRename(const char* oldName, const char* newName, bool adjustOld, bool adjustNew) = 0;
  virtual int FileSeek(int handle, int offset, VEKSeek origin) = 0;
  virtual long FileSeek64(int handle, long offset, VEKSeek origin) = 0;
  virtual int FilePos(int handle) = 0;
  virtual long FilePos64(int handle) = 0;
  virtual int FileWrite(int handle, const void* data, unsigned count) = 0;
  virtual long FileWrite64(int handle, const void* data, unsigned long count) = 0;
  virtual int FileWriteString(int handle, const char* text) = 0;
  virtual bool FileExists(const char* name, VEKLocalDir kind, bool adjust) = 0;
  virtual int FileSize(int handle) = 0;
  virtual long FileSize64(int handle) = 0;
  virtual bool FileCopy(const char* source, const char* target, bool flag1, bool flag2) = 0;
  virtual double GetFreeDiskSpace(int drive) = 0;
  virtual double GetFreeDiskSpace(const char* path) = 0;
  virtual int GetDirList(const char* mask, const char* letters, tFileList& list, bool adjust, bool sort) = 0;
  virtual int GetDeviceList(const char* mask, tFileList& list, bool adjust) = 0;
  virtual int GetDirListEx(const char* mask, const char* letters, tFileList& list, bool adjust, bool sort) = 0;
  virtual bool FileSetTime(const char* path, const time_t* time) = 0;
  virtual bool FileGetTime(int handle, time_t* time, const char* name, bool adjust) = 0;
  virtual bool ExpandPath(const char* path, tString& out, VEKLocalDir kind, bool adjust) = 0;
  virtual bool IsFullPath(const char* path) = 0;
  virtual bool SetRootDir(const char* path, bool adjust) = 0;
  virtual tvekDataFind* FindFirst(const char* mask, tFileInfo* info, bool adjust, bool adjustFlag,
                                  bool* flagOut = nullptr) = 0;
  virtual bool FindNext(tvekDataFind* find, tFileInfo* info) = 0;
  virtual bool FindClose(tvekDataFind* find) = 0;
  virtual bool ExistDir(const char* path) = 0;
  virtual VEKFileError hostToFE(int error, const char* source, int line) = 0;
  virtual bool MakePath(tString& out, const char* name) = 0;
  virtual bool ChangeDir(const tString& path) = 0;
  virtual bool ChangeDir(const char* path, tString& previous) = 0;
  virtual bool GetDir(tString& out) = 0;
  virtual bool CorrectPath(tString& path) = 0;
  virtual int getTempPath(tString& out) = 0;
  virtual bool getTempFileName(const char* dir, const char* prefix, bool flag, tString& out) = 0;
  virtual bool DelTree(const char* path, VEKLocalDir kind, bool adjust) = 0;
  virtual tString GetFileName(int handle) = 0;
  virtual bool chmod(const char* path, unsigned mode, VEKLocalDir kind, bool adjust) = 0;
  virtual bool ZipServerFiles(const char* archive, const char* dir, tStringList& files, bool flag) = 0;
  virtual bool UnzipServerFile(const char* archive, const char* name, const char* target, bool flag) = 0;

 protected:
  unsigned char adjustCaseOption = 1;
};

class tHandleList;

// The local file system. Paths given to the file operations are host paths
// (callers expand program paths with ExpandPath first).
class tDiskManLocalAbs : public tDiskManAbs {
 public:
  // Sets the root (when the text names a directory), then the current
  // directory when one is given.
  tDiskManLocalAbs(const char* current, const char* root);
  // Closes every handle still open.
  ~tDiskManLocalAbs() override;

  int SystemHandle(int handle) override;
  VEKFileError FileError() override { return lastError; }
  const char* FileErrorStr(VEKFileError code) override;
  const char* GetCurDir() override { return curDir.Str(); }
  const char* GetRootDir() override { return rootDir.Str(); }
  // 0; on failure 3 when the parent is missing, else 5.
  int MakeDir(const char* path, bool adjust) override;
  int RemoveDir(const char* path) override;
  // 0, or -1 when the directory does not exist (the current one stays).
  int SetCurDir(const char* path, bool adjust) override;
  bool FileClose(int handle) override;
  int FileCreate(const char* name, unsigned short attribute, VEKLocalDir kind, bool adjust) override;
  int FileDelete(const char* name, bool adjust) override;
  // A handle, or -1. A file open exclusively (here or in another process)
  // or open at all when an exclusive open is asked for is refused.
  int FileOpen(const char* name, int mode, VEKLocalDir kind, const char* text, bool adjust,
               bool readOnly) override;
  int FileRead(int handle, void* buffer, unsigned count) override;
  long FileRead64(int handle, void* buffer, unsigned long count) override;
  int FileReadString(int handle, tString& text, unsigned count) override;
  long FileReadString64(int handle, tString& text, unsigned long count) override;
  // One line into buffer (at most size - 1 bytes, terminated, CR LF or LF
  // cut); returns the bytes consumed, the line end included.
  int FileReadLine(int handle, char* buffer, unsigned size) override;
  long FileReadLine64(int handle, char* buffer, unsigned long size) override;
  int FileRename(const char* oldName, const char* newName, bool adjustOld, bool adjustNew) override;
  int FileSeek(int handle, int offset, VEKSeek origin) override;
  long FileSeek64(int handle, long offset, VEKSeek origin) override;
  int FilePos(int handle) override;
  long FilePos64(int handle) override;
  int FileWrite(int handle, const void* data, unsigned count) override;
  long FileWrite64(int handle, const void* data, unsigned long count) override;
  int FileWriteString(int handle, const char* text) override;
  bool FileExists(const char* name, VEKLocalDir kind, bool adjust) override;
  int FileSize(int handle) override;
  long FileSize64(int handle) override;
  bool FileCopy(const char* source, const char* target, bool flag1, bool flag2) override;
  double GetFreeDiskSpace(int drive) override;
  double GetFreeDiskSpace(const char* path) override;
  // The list builders append the readable matches of a host mask to list
  // and return how many they appended (sorting old and new entries by name
  // when asked). GetDirList's letters (N H S A D C R E I O P X T, any case)
  // admit an entry when all its attribute bits are among them; no letters
  // admit every entry.
  int GetDirList(const char* mask, const char* letters, tFileList& list, bool adjust, bool sort) override;
  // Character devices (and entries of no kind) whose names match the mask.
  int GetDeviceList(const char* mask, tFileList& list, bool adjust) override;
  // Files always; directories, hidden and system entries only when their
  // letter (D, H, S) is given.
  int GetDirListEx(const char* mask, const char* letters, tFileList& list, bool adjust, bool sort) override;
  bool FileSetTime(const char* path, const time_t* time) override;
  bool FileGetTime(int handle, time_t* time, const char* name, bool adjust) override;
  // The host path of a program path; false (and out empty) when the path
  // would lead out of the root.
  bool ExpandPath(const char* path, tString& out, VEKLocalDir kind, bool adjust) override;
  bool IsFullPath(const char* path) override;
  bool SetRootDir(const char* path, bool adjust) override;
  // Searches the directory part of a host mask for its name pattern ("*.*"
  // at the end takes every entry, else shell patterns where a leading "."
  // must be matched). The first readable match goes into info; null when the
  // directory cannot be opened or nothing readable matches.
  tvekDataFind* FindFirst(const char* mask, tFileInfo* info, bool adjust, bool adjustFlag,
                          bool* flagOut = nullptr) override;
  // The next match; an entry whose status cannot be read is logged and comes
  // back with its name and the error flag set. False at the end.
  bool FindNext(tvekDataFind* find, tFileInfo* info) override;
  bool FindClose(tvekDataFind* find) override;
  bool ExistDir(const char* path) override;
  VEKFileError hostToFE(int error, const char* source, int line) override;
  bool MakePath(tString& out, const char* name) override;
  bool ChangeDir(const tString& path) override;
  bool ChangeDir(const char* path, tString& previous) override;
  bool GetDir(tString& out) override;
  bool CorrectPath(tString& path) override;
  int getTempPath(tString& out) override;
  bool getTempFileName(const char* dir, const char* prefix, bool flag, tString& out) override;
  // Removes the directory and everything below it; symbolic links are
  // removed, never followed.
  bool DelTree(const char* path, VEKLocalDir kind, bool adjust) override;
  tString GetFileName(int handle) override;
  bool chmod(const char* path, unsigned mode, VEKLocalDir kind, bool adjust) override;
  // Not supported here: both raise the assertion exception.
  bool ZipServerFiles(const char* archive, const char* dir, tStringList& files, bool flag) override;
  bool UnzipServerFile(const char* archive, const char* name, const char* target, bool flag) override;

  // Only the local file system has these two; neither does anything.
  virtual void getFileInfo(const char* name, tFileInfo& info);
  virtual int FileGetTimeEx(const char* name, time_t* created, time_t* accessed, time_t* modified);

 protected:
  void SetError(VEKFileError code) { lastError = code; }
  // lastError = the code of the calling thread's errno.
  void SetErrno(int line);
  // The descriptor of a handle; -1 for an empty slot. A handle below 1 or
  // beyond the list raises the assertion exception.
  int Descriptor(int handle);
  long ReadLineAt(int handle, char* buffer, unsigned long size);

  VEKFileError lastError = 0;
  tString curDir;
  tString rootDir;
  tHandleList* handles;
};

// Forwards every operation to a file system made by getNewDM on first use.
class tDiskManLocal : public tDiskManAbs {
 public:
  tDiskManLocal(const char* current, const char* root);
  ~tDiskManLocal() override;

  int SystemHandle(int handle) override;
  VEKFileError FileError() override;
  const char* FileErrorStr(VEKFileError code) override;
  const char* GetCurDir() override;
  const char* GetRootDir() override;
  int MakeDir(const char* path, bool adjust) override;
  int RemoveDir(const char* path) override;
  int SetCurDir(const char* path, bool adjust) override;
  bool FileClose(int handle) override;
  int FileCreate(const char* name, unsigned short attribute, VEKLocalDir kind, bool adjust) override;
  int FileDelete(const char* name, bool adjust) override;
  int FileOpen(const char* name, int mode, VEKLocalDir kind, const char* text, bool adjust,
               bool readOnly) override;
  int FileRead(int handle, void* buffer, unsigned count) override;
  long FileRead64(int handle, void* buffer, unsigned long count) override;
  int FileReadString(int handle, tString& text, unsigned count) override;
  long FileReadString64(int handle, tString& text, unsigned long count) override;
  int FileReadLine(int handle, char* buffer, unsigned size) override;
  long FileReadLine64(int handle, char* buffer, unsigned long size) override;
  int FileRename(const char* oldName, const char* newName, bool adjustOld, bool adjustNew) override;
  int FileSeek(int handle, int offset, VEKSeek origin) override;
  long FileSeek64(int handle, long offset, VEKSeek origin) override;
  int FilePos(int handle) override;
  long FilePos64(int handle) override;
  int FileWrite(int handle, const void* data, unsigned count) override;
  long FileWrite64(int handle, const void* data, unsigned long count) override;
  int FileWriteString(int handle, const char* text) override;
  bool FileExists(const char* name, VEKLocalDir kind, bool adjust) override;
  int FileSize(int handle) override;
  long FileSize64(int handle) override;
  bool FileCopy(const char* source, const char* target, bool flag1, bool flag2) override;
  double GetFreeDiskSpace(int drive) override;
  double GetFreeDiskSpace(const char* path) override;
  int GetDirList(const char* mask, const char* letters, tFileList& list, bool adjust, bool sort) override;
  int GetDeviceList(const char* mask, tFileList& list, bool adjust) override;
  int GetDirListEx(const char* mask, const char* letters, tFileList& list, bool adjust, bool sort) override;
  bool FileSetTime(const char* path, const time_t* time) override;
  bool FileGetTime(int handle, time_t* time, const char* name, bool adjust) override;
  bool ExpandPath(const char* path, tString& out, VEKLocalDir kind, bool adjust) override;
  bool IsFullPath(const char* path) override;
  bool SetRootDir(const char* path, bool adjust) override;
  tvekDataFind* FindFirst(const char* mask, tFileInfo* info, bool adjust, bool adjustFlag,
                          bool* flagOut = nullptr) override;
  bool FindNext(tvekDataFind* find, tFileInfo* info) override;
  bool FindClose(tvekDataFind* find) override;
  bool ExistDir(const char* path) override;
  VEKFileError hostToFE(int error, const char* source, int line) override;
  bool MakePath(tString& out, const char* name) override;
  bool ChangeDir(const tString& path) override;
  bool ChangeDir(const char* path, tString& previous) override;
  bool GetDir(tString& out) override;
  bool CorrectPath(tString& path) override;
  int getTempPath(tString& out) override;
  bool getTempFileName(const char* dir, const char* prefix, bool flag, tString& out) override;
  bool DelTree(const char* path, VEKLocalDir kind, bool adjust) override;
  tString GetFileName(int handle) override;
  bool chmod(const char* path, unsigned mode, VEKLocalDir kind, bool adjust) override;
  bool ZipServerFiles(const char* archive, const char* dir, tStringList& files, bool flag) override;
  bool UnzipServerFile(const char* archive, const char* name, const char* target, bool flag) override;

 private:
  tDiskManAbs& Impl();

  tString current;
  tString root;
  tDiskManAbs* impl = nullptr;
};

// The factory of file system objects: (current directory, root directory).
typedef tDiskManAbs* (*tNewDMFunc)(const char* current, const char* root);
extern tNewDMFunc getNewDM;
// Makes a tDiskManLocalAbs; getNewDM's value.
tDiskManAbs* __getNewDMLocal(const char* current, const char* root);

// Whether two host paths name one existing file, however they are spelled
// (links, "..", hard links): false when either does not exist.
bool IsSameFile(const char* a, const char* b);

// Splits a path into drive ("x:"), directory (with its trailing "/"), name
// and extension (from the last "."); every output may be null and receives
// at most kMaxPathBuffer bytes. With adjust, the path is first passed
// through adjFileName(path, adjustFlag).
void SplitPath(const char* path, char* drive, char* dir, char* name, char* ext, bool adjust, bool adjustFlag);
// The same parts as texts of any length.
void SplitPath(const char* path, tString& drive, tString& dir, tString& name, tString& ext, bool adjust,
               bool adjustFlag);
// drive + "/" dir + "/" name + ext with doubled "/" collapsed, adjusted, into
// out (kMaxPathBuffer bytes).
void MakePath(char* out, const char* drive, const char* dir, const char* name, const char* ext, bool adjust);
// Corrects the case of the last component of path to the entry of its
// directory that equals it ignoring case, unless one equals it exactly.
// 0, or the system error when the directory cannot be opened.
int GetFileNameCorrect(tString& path);

// Sorts a list by name, ASCII letters compared lowered (a bubble sort that
// also exchanges equal names, so names differing only in case end in an
// order that depends on the passes).
void OrderbyFileName(tFileList& list);

// The text of a file-error code: codes -1 to 818 have one, every other code
// reads "Unexpected error code".
const char* VEKFileErrorText(VEKFileError code);
// The file-error code of a system error number; an unknown number gives -1
// and a console line naming the caller's source and line.
VEKFileError VEKHostToFE(int error, const char* source, int line);

// The process-wide exclusive-open registry: within the process a name is
// open any number of times shared or once exclusively. Names are compared
// byte for byte, so two spellings of one file are two entries.
class tGlbFileExclusiveLinux {
 public:
  enum { lockShared = 1, lockExclusive = 2 };

  // False (and nothing changed) when the name is open and either side is exclusive.
  bool AddFile(const char* name, int lockType);
  // Drops one open of the name; an unknown name is ignored.
  void RemoveFile(const char* name);
  // The opens sharing the name's entry (0 without one) and its lock type.
  int OpenCount(const char* name, int* lockType = nullptr);

 private:
  struct sExcFile {
    tString name;
    int lockType;
    int count;
  };
  // The entry's index, or the insertion point (found false).
  int Lookup(const char* name, bool& found);

  tAutoArray<sExcFile> files;
  tCriticalSection lock;
};
tGlbFileExclusiveLinux& glbFileExclLinux();
