// A thin client for the file tests: its "machine" is a temporary folder, so
// every file request acts on real bytes. A drive name ("c:/a/b") is taken
// below that folder. It records each request and can be told to answer a
// request with -1 (a failed exchange) or with scripted values.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lib_base/diskman.h"
#include "net/archives.h"
#include "net/vekcrc32.h"
#include "quiet_client.h"
#include "vm/env/publicenv.h"
#include "tests/support/temp_dir.h"

class ClientFiles : public QuietClient {
 public:
  // The host path of a client name.
  std::string Host(const char* name) const {
    std::string text = name ? name : "";
    for (char& c : text)
      if (c == '\\') c = '/';
    if (text.size() >= 2 && text[1] == ':') text = text.substr(2);
    if (text.empty() || text[0] != '/') text = "/" + text;
    return folder.path() + text;
  }

  int SVEK_MAKEDIR(const char* name, bool, int& code, unsigned short) override {
    if (Refused("MAKEDIR", name)) return -1;
    code = mkdir(Host(name).c_str(), 0755) == 0 ? 0 : 5;
    return 0;
  }
  int SVEK_REMOVEDIR(const char* name, bool, int& code, unsigned short) override {
    if (Refused("REMOVEDIR", name)) return -1;
    code = rmdir(Host(name).c_str()) == 0 ? 0 : 5;
    return 0;
  }
  int SVEK_EXISTDIR(const char* name, bool, bool& exists, unsigned short) override {
    if (Refused("EXISTDIR", name)) return -1;
    exists = disk.ExistDir(Host(name).c_str());
    return 0;
  }
  int SVEK_FILEEXISTS(const char* name, bool, bool& exists, unsigned short) override {
    if (Refused("FILEEXISTS", name)) return -1;
    exists = disk.FileExists(Host(name).c_str(), 0, false);
    return 0;
  }
  int SVEK_FILEERROR(int& code, unsigned short) override {
    if (Refused("FILEERROR", "")) return -1;
    code = 900 + disk.FileError();
    return 0;
  }
  int SVEK_FILEOPEN(const char* name, int mode, const char* extra, bool, int& handle, unsigned short) override {
    if (Refused("FILEOPEN", std::string(name) + " " + std::to_string(mode) + " " + extra)) return -1;
    handle = Issue(disk.FileOpen(Host(name).c_str(), mode, 0, nullptr, false, false));
    return 0;
  }
  int SVEK_FILECREATE(const char* name, unsigned short, bool, int& handle, unsigned short) override {
    if (Refused("FILECREATE", name)) return -1;
    handle = Issue(disk.FileCreate(Host(name).c_str(), 0, 0, false));
    return 0;
  }
  int SVEK_FILECLOSE(int handle, bool& closed, unsigned short) override {
    if (Refused("FILECLOSE", std::to_string(handle))) return -1;
    closed = Disk(handle) > 0 && disk.FileClose(Disk(handle));
    handles.erase(handle);
    return 0;
  }
  int SVEK_GETFILESIZE(int handle, int& size, unsigned short) override {
    if (Refused("GETFILESIZE", std::to_string(handle))) return -1;
    size = disk.FileSize(Disk(handle));
    return 0;
  }
  int SVEK_FILEREAD(int handle, unsigned count, int& read, tBinaryBuffer& data, unsigned short) override {
    if (Refused("FILEREAD", std::to_string(handle) + " " + std::to_string(count))) return -1;
    data.SetLen(static_cast<int>(count) + extraRead);
    read = disk.FileRead(Disk(handle), data.Data(), count);
    if (read > 0) read += extraRead;
    ++reads;
    return 0;
  }
  int SVEK_FILEREADSTRING(int handle, unsigned count, tString& text, int& read, unsigned short) override {
    if (Refused("FILEREADSTRING", std::to_string(handle) + " " + std::to_string(count))) return -1;
    read = disk.FileReadString(Disk(handle), text, count);
    return 0;
  }
  int SVEK_FILEWRITE(int handle, const void* data, unsigned count, int& written, unsigned short) override {
    if (Refused("FILEWRITE", std::to_string(handle) + " " + std::to_string(count))) return -1;
    written = disk.FileWrite(Disk(handle), data, count);
    return 0;
  }
  int SVEK_FILEWRITESTRING(int handle, const char* text, int& written, unsigned short) override {
    if (Refused("FILEWRITESTRING", std::to_string(handle) + " " + text)) return -1;
    written = disk.FileWriteString(Disk(handle), text);
    return 0;
  }
  int SVEK_FILESEEK(int handle, int offset, int origin, int& position, unsigned short) override {
    if (Refused("FILESEEK", std::to_string(handle))) return -1;
    position = disk.FileSeek(Disk(handle), offset, static_cast<VEKSeek>(origin));
    return 0;
  }
  int SVEK_FILESEEK64(int handle, long long offset, int origin, long long& position, unsigned short) override {
    if (Refused("FILESEEK64", std::to_string(handle))) return -1;
    position = disk.FileSeek64(Disk(handle), static_cast<long>(offset), static_cast<VEKSeek>(origin));
    return 0;
  }
  int SVEK_FILERENAME(const char* from, const char* to, bool, bool, bool& renamed, unsigned short) override {
    if (Refused("FILERENAME", std::string(from) + " " + to)) return -1;
    renamed = ::rename(Host(from).c_str(), Host(to).c_str()) == 0;
    return 0;
  }
  int SVEK_FILEDELETE(const char* name, bool, int& code, unsigned short) override {
    if (Refused("FILEDELETE", name)) return -1;
    code = ::unlink(Host(name).c_str()) == 0 ? 0 : 2;
    return 0;
  }
  int SVEK_FILESETTIME(const char* name, const char* time, bool, bool& done, unsigned short) override {
    if (Refused("FILESETTIME", std::string(name) + " " + time)) return -1;
    const time_t when = static_cast<time_t>(std::stoll(time));
    done = disk.FileSetTime(Host(name).c_str(), &when);
    return 0;
  }
  int SVEK_FILECHMOD(const char* name, int mode, bool, bool& done, unsigned short) override {
    if (Refused("FILECHMOD", std::string(name) + " " + std::to_string(mode))) return -1;
    done = ::chmod(Host(name).c_str(), static_cast<mode_t>(mode)) == 0;
    return 0;
  }
  int SVEK_CHKSUM32(int handle, unsigned& crc, unsigned short) override {
    if (Refused("CHKSUM32", std::to_string(handle))) return -1;
    crc = 0xC1C1C1C1u;
    return 0;
  }
  int SVEK_GETDISKSPACE(int drive, double& space, unsigned short) override {
    if (Refused("GETDISKSPACE", std::to_string(drive))) return -1;
    space = 1000.0 + drive;
    return 0;
  }
  int SVEK_FILEDIR(const char* mask, const char* letters, bool, tFileList& list, unsigned short) override {
    if (Refused("FILEDIR", std::string(mask) + " [" + letters + "]")) return -1;
    disk.GetDirList(Host(mask).c_str(), letters, list, false, false);
    return 0;
  }
  int SVEK_FILECOPY(const char* from, const char* to, bool, bool& copied, unsigned short) override {
    if (Refused("FILECOPY", std::string(from) + " " + to)) return -1;
    copied = disk.FileCopy(Host(from).c_str(), Host(to).c_str(), false, false);
    return 0;
  }
  int SVEK_ZIPFILE(const char* archive, const char* source, const char* password, bool, bool& done,
                   unsigned short) override {
    if (Refused("ZIPFILE", std::string(archive) + " " + source)) return -1;
    tVEKZip zip(Host(archive).c_str(), password, false);
    done = !zip.Error() && zip.ZipAdd(Host(source).c_str()) && zip.DoCompress();
    return 0;
  }
  int SVEK_UNZIPFILE(const char* archive, const char* target, const char* password, bool, bool& done,
                     unsigned short) override {
    if (Refused("UNZIPFILE", std::string(archive) + " " + target)) return -1;
    tVEKZip zip(Host(archive).c_str(), password, false);
    done = zip.Extract(Host(target).c_str());
    return 0;
  }
  int SVEK_SENDFILETOREMOTEHTML(const char* name, bool& shown, unsigned short) override {
    if (Refused("SENDFILETOREMOTEHTML", name)) return -1;
    shown = showFiles;
    return 0;
  }

  // Each request as "NAME arguments".
  std::vector<std::string> requests;
  // Requests (by name) that answer -1.
  std::set<std::string> failing;
  // The first handle the client issues (then one more each time).
  int nextHandle = 1;
  // Bytes a read claims beyond what it read.
  int extraRead = 0;
  int reads = 0;
  bool showFiles = true;
  testsupport::TempDir folder;
  tDiskManLocalAbs disk{"", ""};

 private:
  bool Refused(const std::string& name, const std::string& arguments) {
    requests.push_back(name + " " + arguments);
    return failing.count(name) > 0;
  }
  int Issue(int diskHandle) {
    if (diskHandle < 1) return diskHandle;
    const int handle = nextHandle++;
    handles[handle] = diskHandle;
    return handle;
  }
  int Disk(int handle) {
    const auto found = handles.find(handle);
    return found == handles.end() ? -1 : found->second;
  }
  std::map<int, int> handles;
};

// A session whose thin client is a ClientFiles; its server files live below
// the ROOTPATH of its INI section, "<folder>/root".
class FileSession : public tPublicEnv {
 public:
  FileSession(tProtocolAbs& client, const testsupport::TempDir& server) {
    handler.setProtocolImpl(&client, 0);
    server.MakeDir("root");
    server.MakeDir("temp");
    serverTemp = server / "temp/";
    const std::string ini = server.Write("server.ini", "[ENV]\nROOTPATH=" + (server / "root") + "\n");
    serverName = "ENV";
    OpenIni(ini.c_str(), "ENV");
  }
  tProtocolHandler* getProtocolHandler() override { return &handler; }
  int remoteType() override { return remote; }
  tString GetTempDir(bool onClient) override { return tString(onClient ? "c:/temp/" : serverTemp.c_str()); }
  tCTDriver* GetCtreeLocalDriver() override { return ctree; }

  int remote = 1;
  tCTDriver* ctree = nullptr;
  std::string serverTemp;
  tProtocolHandler handler;
};
