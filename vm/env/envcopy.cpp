// Copies within one side and across between the server and the thin client
// (optionally through a temporary archive), hand-over to a web client,
// archives of server files and the folder guard of build types.
#include <cstring>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/autochar.h"
#include "lib_base/hosthooks.h"
#include "lib_base/pathname.h"
#include "lib_base/quitexception.h"
#include "lib_base/stringlist.h"
#include "lib_base/vektr.h"
#include "net/archives.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"
#include "vm/server/serverlog.h"

namespace {

constexpr int kCopyBlock = 12288;

[[noreturn]] void RemoteFailure(unsigned line) { DoAssert("publicenv", line, vekTr(kRemoteSendFailure).Str()); }

void AddSlash(tString& folder) {
  if (folder.Len() > 0 && folder.Str()[folder.Len() - 1] != '/') folder += '/';
}

// The name and extension of a path.
tString FileNamePart(const char* path, bool lower) {
  tString drive, dir, name, ext;
  SplitPath(path, drive, dir, name, ext, true, lower);
  return name + ext;
}

// The size of a file through the environment; -1 when it does not open.
long long SizeOf(tPublicEnv* env, const char* name, VEKLocalDir side, bool lower) {
  const int handle = env->FileOpen(name, 64, side, nullptr, lower);
  if (handle == -1) return -1;
  const long long size = env->FileSeek64(handle, 0, vsFromEnd);
  env->FileClose(handle);
  return size;
}

// The archive code's failures become a console line and false.
template <class F>
bool Guarded(const char* codeText, F&& work) {
  try {
    return work();
  } catch (int code) {
    vekprintf("%s%d%s\n", vekTr(codeText).Str(), code, vekTr(" occurred.").Str());
  } catch (tAssertException* e) {
    delete e;
    vekprintf("%s\n", vekTr("UNKNOWN exception occurred.").Str());
  } catch (...) {
    vekprintf("%s\n", vekTr("UNKNOWN exception occurred.").Str());
  }
  return false;
}

}  // namespace

bool tPublicEnv::FileCopy(const char* source, const char* destination, bool compress, bool destIsFile,
                          VEKLocalDir srcSide, VEKLocalDir dstSide, bool lower) {
  if (!source || !strpbrk(source, "*?"))
    return FileCopyOne(source, destination, compress, destIsFile, srcSide, dstSide, lower);
  tString drive, dir, name, ext;
  SplitPath(source, drive, dir, name, ext, true, lower);
  tFileList matches;
  GetDirList(source, "", matches, srcSide, true, false);
  tString trace("[WARNING] - tPublicEnv::FileCopy() - LEGACY FILEMASK BEHAVIOUR WILL NOT BE SUPPORTED IN FUTURE VERSIONS\n");
  trace += "File [";
  trace += source;
  trace += "] ";
  if (matches.Count() == 0) {
    trace += " -- FILE NOT FOUND";
    LogTrace(trace.Str(), this, true);
    return FileCopyOne(source, destination, compress, destIsFile, srcSide, dstSide, lower);
  }
  const tString first = matches[0]->getName();
  drive.Trim();
  dir.Trim();
  const tString newSource = drive + dir + first;
  tString folder(destination ? destination : "");
  folder.Trim();
  tString target(folder);
  if (target.Len() == 0 || target.Str()[target.Len() - 1] != '/') target += '/';
  target += first;
  trace += "Copy [";
  trace += newSource;
  trace += "] ";
  trace += " To [";
  trace += target;
  trace += "]";
  LogTrace(trace.Str(), this, true);
  return FileCopyOne(newSource.Str(), folder.Str(), compress, false, srcSide, dstSide, lower);
}

bool tPublicEnv::FileCopyOne(const char* source, const char* destination, bool compress, bool destIsFile,
                             VEKLocalDir srcSide, VEKLocalDir dstSide, bool lower) {
  tString src, dst;
  const int s = ExpandPath(source, src, srcSide, lower);
  const int d = ExpandPath(destination, dst, dstSide, lower);
  if (s == d && strcmp(src.Str(), dst.Str()) == 0) return true;
  tString target(dst);
  if (!destIsFile) {
    AddSlash(target);
    target += FileNamePart(source, lower);
  }
  const long long size = SizeOf(this, source, srcSide, lower);
  if (size < 0) return false;

  if (s == ldClient && d == ldClient) {
    fileOnClient = 1;
    bool copied = false;
    tProtocolAbs* client = FileClient();
    if (!client || client->SVEK_FILECOPY(src.Str(), dst.Str(), lower, copied, 0) == -1) RemoteFailure(__LINE__);
    return copied;
  }
  if (s != ldClient && d != ldClient) {
    fileOnClient = 0;
    return DiskMan().FileCopy(src.Str(), target.Str(), false, false);
  }

  // Across the sides, perhaps through a temporary archive on each side.
  const bool packed = compress && !destIsFile;
  tString serverArchive, clientArchive;
  if (packed) {
    if (!DiskMan().getTempFileName(GetTempDir(false).Str(), "QB", false, serverArchive)) return false;
    tString folder, name, ext, ignored;
    SplitPath(serverArchive.Str(), ignored, folder, name, ext, false, false);
    if (folder.Len() == 0) serverArchive = getRootPath() + "/" + serverArchive;
    clientArchive = GetTempDir(true);
    adjFileName(clientArchive, lower);
    clientArchive += name + "_" + ext;
    bool zipped = false;
    int answer = 0;
    if (s == ldServer) {
      tStringList files;
      files.AddString(src.Str());
      zipped = ZipServerFiles(serverArchive.Str(), "", files, lower);
    } else {
      tProtocolAbs* client = FileClient();
      answer = client ? client->SVEK_ZIPFILE(clientArchive.Str(), src.Str(), "", lower, zipped, 0) : -1;
    }
    // The temporary file exists from its naming on: a failed packing removes it.
    if (answer == -1 || !zipped) DiskMan().FileDelete(serverArchive.Str(), false);
    if (answer == -1) RemoteFailure(__LINE__);
    if (!zipped) return false;
  }
  const tString& sent = packed ? (s == ldServer ? serverArchive : clientArchive) : src;
  const tString& received = packed ? (s == ldServer ? clientArchive : serverArchive) : target;

  const int in = FileOpen(sent.Str(), 64, s, nullptr, lower);
  vekprintf("%s%d%s%s%s%s%s", "------", packed ? 1 : 0, "-", packed ? sent.Str() : "", "-", src.Str(), "\n");
  if (in == -1) {
    vekprintf("%s", vekTr("error in client").Str());
    fileOnClient = s == ldClient;
    return false;
  }
  const int out = FileCreate(received.Str(), 128, d, lower);
  if (out == -1) {
    FileClose(in);
    fileOnClient = d == ldClient;
    return false;
  }
  bool complete = true;
  try {
    tAutoChar buffer(__FILE__, __LINE__, kCopyBlock + 1);
    for (;;) {
      const int read = FileRead(in, buffer.data(), kCopyBlock);
      if (read <= 0) break;
      // Every byte read is written; a short write ends the copy.
      if (FileWrite(out, buffer.data(), static_cast<unsigned>(read)) != read) {
        complete = false;
        break;
      }
    }
  } catch (...) {
    // A lost client ends the copy; the server's file is not left open.
    DiskMan().FileClose(s == ldClient ? out : in);
    throw;
  }
  FileClose(out);
  FileClose(in);

  if (packed) {
    FileDelete(sent.Str(), s, lower);
    tString drive, folder, name, ext;
    SplitPath(dst.Str(), drive, folder, name, ext, false, false);
    const tString extractTo = drive + folder;
    bool extracted = false;
    if (d == ldClient) {
      tProtocolAbs* client = FileClient();
      if (!client || client->SVEK_UNZIPFILE(clientArchive.Str(), extractTo.Str(), "", lower, extracted, 0) == -1)
        RemoteFailure(__LINE__);
      FileDelete(clientArchive.Str(), ldClient, lower);
    } else {
      extracted = UnzipServerFile(serverArchive.Str(), "", extractTo.Str(), lower);
      FileDelete(serverArchive.Str(), ldServer, lower);
    }
    if (!extracted) return false;
  }
  const long long arrived = SizeOf(this, target.Str(), d, lower);
  return complete && arrived >= 0 && arrived == size;
}

int tPublicEnv::FileCopyWeb(const char* name, bool send, bool lower) {
  if (remoteType() != 5) return -5;
  tString exp;
  if (ExpandPath(name, exp, ldAuto, lower) != ldServer) return -1;
  if (!FileExists(name, ldAuto, lower)) return -2;
  tString clientName("C:\\");
  clientName += name;
  clientName.Replace('\\', '/');
  clientName.Replace("//", "/");
  if (lower) clientName.Lower();
  tString drive, folder, file, ext;
  SplitPath(clientName.Str(), drive, folder, file, ext, true, lower);
  const tString clientFolder = drive + folder;
  if (!FileCopy(name, clientFolder.Str(), false, false, ldAuto, ldAuto, lower)) return -3;
  if (send) {
    bool shown = false;
    tProtocolAbs* client = FileClient();
    const tString shownName = clientFolder + file + ext;
    if (!client || client->SVEK_SENDFILETOREMOTEHTML(shownName.Str(), shown, 0) == -1 || !shown) return -4;
  }
  return 0;
}

tString tPublicEnv::CopyToTempDir(const char* source, int kind, const tString& name, bool nameAsGiven, bool lower) {
  tString out;
  if (kind == 0) {
    ExpandPath(source, out, ldAuto, lower);
    return out;
  }
  out = GetTempDir(kind != 0);
  if (nameAsGiven) {
    out += name;
  } else {
    tString drive, folder, base, ext;
    SplitPath(name.Str(), drive, folder, base, ext, true, lower);
    out += base + "_" + FileNamePart(source, lower);
  }
  FileCopyOne(source, out.Str(), true, true, ldAuto, ldAuto, lower);
  return out;
}

// ---- archives of server files ------------------------------------------------------------------

bool tPublicEnv::ZipServerFiles(const char* archive, const char* password, tStringList& files, bool lower) {
  return Guarded("GZIP exception code ", [&] {
    tVEKZip zip(archive, password, lower);
    if (zip.Error()) return false;
    for (int i = 0; i < files.GetCount(); ++i) {
      tString name(files.GetString(i));
      adjFileName(name, lower);
      if (!zip.ZipAdd(name.Str())) return false;
    }
    return zip.DoCompress();
  });
}

bool tPublicEnv::UnzipServerFile(const char* archive, const char* password, const char* folder, bool lower) {
  return Guarded("GZIP exception ", [&] {
    tVEKZip zip(archive, password, lower);
    return zip.Extract(folder);
  });
}

bool tPublicEnv::GZipServerFiles(const char* archive, tStringList& files, VEKLocalDir side, bool lower) {
  return Guarded("GZIP exception ", [&] {
    if (files.GetCount() == 0) return false;
    tGZip gzip(archive, side, 1, lower);
    tString name(files.GetString(0));
    adjFileName(name, lower);
    return gzip.ZipAdd(name.Str()) && gzip.DoCompress();
  });
}

bool tPublicEnv::GUnzipServerFile(const char* archive, const char* target, VEKLocalDir side, bool lower) {
  return Guarded("GZIP exception ", [&] {
    tGZip gzip(archive, side, 0, lower);
    return gzip.Extract(target);
  });
}

bool tPublicEnv::TarServerFiles(const char* archive, tStringList& files, tPublicEnv* env, VEKLocalDir side,
                                bool lower) {
  tarFile tar(archive, 1, env, side, lower);
  if (!tar.opened()) return false;
  tStringList copy;
  for (int i = 0; i < files.GetCount(); ++i) copy.AddString(files.GetString(i));
  const bool done = tar.add_files(copy, side, lower);
  tar.close();
  return done;
}

bool tPublicEnv::UntarServerFile(const char* archive, const char* folder, tPublicEnv* env, VEKLocalDir side,
                                 int& count, bool lower) {
  tarFile tar(archive, 0, env, side, lower);
  if (!tar.opened()) return false;
  const bool done = tar.extract_files(folder, env, side, count, lower);
  tar.close();
  return done;
}

// ---- the folders a build type may reach ---------------------------------------------------------

namespace {

// "/" separators, "." and ".." resolved; false when ".." climbs above the
// start.
bool Normalised(const char* path, tString& out) {
  tString text(path ? path : "");
  text.Replace('\\', '/');
  const char* p = text.Str();
  tString prefix;
  if (p[0] && p[1] == ':') {
    prefix = tString(p, 0, 2);
    p += 2;
  }
  const bool absolute = *p == '/';
  std::vector<tString> kept;
  while (*p) {
    while (*p == '/') ++p;
    const char* end = strchr(p, '/');
    const size_t length = end ? static_cast<size_t>(end - p) : strlen(p);
    if (length == 0) break;
    const tString part(p, 0, static_cast<unsigned long>(length));
    if (strcmp(part.Str(), "..") == 0) {
      if (kept.empty()) return false;
      kept.pop_back();
    } else if (strcmp(part.Str(), ".") != 0) {
      kept.push_back(part);
    }
    p += length;
  }
  out = prefix;
  if (absolute) out += "/";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += "/";
    out += kept[i];
  }
  return true;
}

}  // namespace

bool tPublicEnv::canAccessDirectory(VEKLocalDir side, const char* path, int buildType) {
  if (side != ldServer || buildType == 0 || serverType == 14) return true;
  // A "/" path is as full a path on the server as a drive path.
  if (!::IsFullPath(path) && !(path && path[0] == '/')) return true;
  const tString& rawRoot = getRootPath();
  if (rawRoot.Len() == 0) return true;
  tString root, full;
  if (!Normalised(rawRoot.Str(), root) || !Normalised(path, full)) return false;
  if (root.Len() > 1 && root.Str()[root.Len() - 1] == '/') root.SetLength(root.Len() - 1);
  if (strncmp(full.Str(), root.Str(), static_cast<size_t>(root.Len())) != 0) return false;
  // The root matches only whole: "/data/erpX" is not below "/data/erp".
  const char next = full.Str()[root.Len()];
  return next == '\0' || next == '/' || (root.Len() == 1 && root.Str()[0] == '/');
}
