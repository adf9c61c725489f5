// tDiskManLocal: every operation goes to the file system that getNewDM makes
// on first use, with the same arguments.
#include "lib_base/diskman.h"

tDiskManLocal::tDiskManLocal(const char* current, const char* root)
    : current(current ? current : ""), root(root ? root : "") {}

tDiskManLocal::~tDiskManLocal() { delete impl; }

tDiskManAbs& tDiskManLocal::Impl() {
  if (!impl) impl = getNewDM(current.Str(), root.Str());
  return *impl;
}

int tDiskManLocal::SystemHandle(int handle) { return Impl().SystemHandle(handle); }
VEKFileError tDiskManLocal::FileError() { return Impl().FileError(); }
const char* tDiskManLocal::FileErrorStr(VEKFileError code) { return Impl().FileErrorStr(code); }
const char* tDiskManLocal::GetCurDir() { return Impl().GetCurDir(); }
const char* tDiskManLocal::GetRootDir() { return Impl().GetRootDir(); }
int tDiskManLocal::MakeDir(const char* path, bool adjust) { return Impl().MakeDir(path, adjust); }
int tDiskManLocal::RemoveDir(const char* path) { return Impl().RemoveDir(path); }
int tDiskManLocal::SetCurDir(const char* path, bool adjust) { return Impl().SetCurDir(path, adjust); }
bool tDiskManLocal::FileClose(int handle) { return Impl().FileClose(handle); }
int tDiskManLocal::FileCreate(const char* name, unsigned short attribute, VEKLocalDir kind, bool adjust) {
  return Impl().FileCreate(name, attribute, kind, adjust);
}
int tDiskManLocal::FileDelete(const char* name, bool adjust) { return Impl().FileDelete(name, adjust); }
int tDiskManLocal::FileOpen(const char* name, int mode, VEKLocalDir kind, const char* text, bool adjust,
                            bool readOnly) {
  return Impl().FileOpen(name, mode, kind, text, adjust, readOnly);
}
int tDiskManLocal::FileRead(int handle, void* buffer, unsigned count) { return Impl().FileRead(handle, buffer, count); }
long tDiskManLocal::FileRead64(int handle, void* buffer, unsigned long count) {
  return Impl().FileRead64(handle, buffer, count);
}
int tDiskManLocal::FileReadString(int handle, tString& text, unsigned count) {
  return Impl().FileReadString(handle, text, count);
}
long tDiskManLocal::FileReadString64(int handle, tString& text, unsigned long count) {
  return Impl().FileReadString64(handle, text, count);
}
int tDiskManLocal::FileReadLine(int handle, char* buffer, unsigned size) {
  return Impl().FileReadLine(handle, buffer, size);
}
long tDiskManLocal::FileReadLine64(int handle, char* buffer, unsigned long size) {
  return Impl().FileReadLine64(handle, buffer, size);
}
int tDiskManLocal::FileRename(const char* oldName, const char* newName, bool adjustOld, bool adjustNew) {
  return Impl().FileRename(oldName, newName, adjustOld, adjustNew);
}
int tDiskManLocal::FileSeek(int handle, int offset, VEKSeek origin) { return Impl().FileSeek(handle, offset, origin); }
long tDiskManLocal::FileSeek64(int handle, long offset, VEKSeek origin) {
  return Impl().FileSeek64(handle, offset, origin);
}
int tDiskManLocal::FilePos(int handle) { return Impl().FilePos(handle); }
long tDiskManLocal::FilePos64(int handle) { return Impl().FilePos64(handle); }
int tDiskManLocal::FileWrite(int handle, const void* data, unsigned count) {
  return Impl().FileWrite(handle, data, count);
}
long tDiskManLocal::FileWrite64(int handle, const void* data, unsigned long count) {
  return Impl().FileWrite64(handle, data, count);
}
int tDiskManLocal::FileWriteString(int handle, const char* text) { return Impl().FileWriteString(handle, text); }
bool tDiskManLocal::FileExists(const char* name, VEKLocalDir kind, bool adjust) {
  return Impl().FileExists(name, kind, adjust);
}
int tDiskManLocal::FileSize(int handle) { return Impl().FileSize(handle); }
long tDiskManLocal::FileSize64(int handle) { return Impl().FileSize64(handle); }
bool tDiskManLocal::FileCopy(const char* source, const char* target, bool flag1, bool flag2) {
  return Impl().FileCopy(source, target, flag1, flag2);
}
double tDiskManLocal::GetFreeDiskSpace(int drive) { return Impl().GetFreeDiskSpace(drive); }
double tDiskManLocal::GetFreeDiskSpace(const char* path) { return Impl().GetFreeDiskSpace(path); }
int tDiskManLocal::GetDirList(const char* mask, const char* letters, tFileList& list, bool adjust, bool sort) {
  return Impl().GetDirList(mask, letters, list, adjust, sort);
}
int tDiskManLocal::GetDeviceList(const char* mask, tFileList& list, bool adjust) {
  return Impl().GetDeviceList(mask, list, adjust);
}
int tDiskManLocal::GetDirListEx(const char* mask, const char* letters, tFileList& list, bool adjust, bool sort) {
  return Impl().GetDirListEx(mask, letters, list, adjust, sort);
}
bool tDiskManLocal::FileSetTime(const char* path, const time_t* time) { return Impl().FileSetTime(path, time); }
bool tDiskManLocal::FileGetTime(int handle, time_t* time, const char* name, bool adjust) {
  return Impl().FileGetTime(handle, time, name, adjust);
}
bool tDiskManLocal::ExpandPath(const char* path, tString& out, VEKLocalDir kind, bool adjust) {
  return Impl().ExpandPath(path, out, kind, adjust);
}
bool tDiskManLocal::IsFullPath(const char* path) { return Impl().IsFullPath(path); }
bool tDiskManLocal::SetRootDir(const char* path, bool adjust) { return Impl().SetRootDir(path, adjust); }
tvekDataFind* tDiskManLocal::FindFirst(const char* mask, tFileInfo* info, bool adjust, bool adjustFlag, bool* flagOut) {
  return Impl().FindFirst(mask, info, adjust, adjustFlag, flagOut);
}
bool tDiskManLocal::FindNext(tvekDataFind* find, tFileInfo* info) { return Impl().FindNext(find, info); }
bool tDiskManLocal::FindClose(tvekDataFind* find) { return Impl().FindClose(find); }
bool tDiskManLocal::ExistDir(const char* path) { return Impl().ExistDir(path); }
VEKFileError tDiskManLocal::hostToFE(int error, const char* source, int line) {
  return Impl().hostToFE(error, source, line);
}
bool tDiskManLocal::MakePath(tString& out, const char* name) { return Impl().MakePath(out, name); }
bool tDiskManLocal::ChangeDir(const tString& path) { return Impl().ChangeDir(path); }
bool tDiskManLocal::ChangeDir(const char* path, tString& previous) { return Impl().ChangeDir(path, previous); }
bool tDiskManLocal::GetDir(tString& out) { return Impl().GetDir(out); }
bool tDiskManLocal::CorrectPath(tString& path) { return Impl().CorrectPath(path); }
int tDiskManLocal::getTempPath(tString& out) { return Impl().getTempPath(out); }
bool tDiskManLocal::getTempFileName(const char* dir, const char* prefix, bool flag, tString& out) {
  return Impl().getTempFileName(dir, prefix, flag, out);
}
bool tDiskManLocal::DelTree(const char* path, VEKLocalDir kind, bool adjust) {
  return Impl().DelTree(path, kind, adjust);
}
tString tDiskManLocal::GetFileName(int handle) { return Impl().GetFileName(handle); }
bool tDiskManLocal::chmod(const char* path, unsigned mode, VEKLocalDir kind, bool adjust) {
  return Impl().chmod(path, mode, kind, adjust);
}
bool tDiskManLocal::ZipServerFiles(const char* archive, const char* dir, tStringList& files, bool flag) {
  return Impl().ZipServerFiles(archive, dir, files, flag);
}
bool tDiskManLocal::UnzipServerFile(const char* archive, const char* name, const char* target, bool flag) {
  return Impl().UnzipServerFile(archive, name, target, flag);
}
