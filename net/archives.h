// Archives of server files: the program's own zip archive, gzip files and
// tar archives. Names are host paths; every archive is built or read whole
// under the process-wide archive lock.
#pragma once

#include <string>
#include <vector>

#include "lib_base/stringz.h"

class tPublicEnvAbs;
class tStringList;

// Placeholder: the compression subsystem's zip archive replaces this class; here a format of our own that keeps
// each file's base name and its deflated bytes ("NRZ1", the password's CRC-32, then per file: name length, name,
// plain size, packed size, bytes; lengths 32-bit little-endian). The password only guards extraction: it is not
// kept, and it does not encipher the bytes.
class tVEKZip {
 public:
  // Reads the header of an existing archive: a wrong signature or password
  // sets the error flag.
  tVEKZip(const char* name, const char* password, bool lower);
  bool Error() const { return error; }
  // Lists a file to compress; false when it cannot be read.
  bool ZipAdd(const char* file);
  // Writes the listed files into the archive (replacing it).
  bool DoCompress();
  // Writes the archive's files into the folder (made when missing). An entry
  // whose name is not a plain file name is refused.
  bool Extract(const char* folder);

 private:
  tString name;
  unsigned passwordCheck;
  bool error = false;
  std::vector<std::string> files;
};

// One gzip member over one file (RFC 1952).
class tGZip {
 public:
  // mode 1 compress into the archive, 0 extract from it.
  tGZip(const char* name, int side, int mode, bool lower);
  // Sets the file to compress; false when it cannot be read.
  bool ZipAdd(const char* file);
  bool DoCompress();
  // Decompresses the archive into the target file.
  bool Extract(const char* target);

 private:
  tString name;
  int mode;
  tString source;
};

// A POSIX (ustar) tar archive.
class tarFile {
 public:
  // mode 1 write (the archive is replaced), 0 read.
  tarFile(const char* name, int mode, tPublicEnvAbs* env, int side, bool lower);
  ~tarFile();
  tarFile(const tarFile&) = delete;
  tarFile& operator=(const tarFile&) = delete;

  bool opened() const { return file != nullptr; }
  // Adds each file, and each folder with everything below it, under its
  // base name.
  bool add_files(tStringList& names, int side, bool lower);
  // Writes the entries into the folder; `count` receives the entries
  // written. Entries that would leave the folder are refused.
  bool extract_files(const char* folder, tPublicEnvAbs* env, int side, int& count, bool lower);
  void close();

 private:
  bool AddPath(const std::string& path, const std::string& entryName);
  bool WriteHeader(const std::string& entryName, char type, unsigned long size, unsigned mode, long mtime);

  FILE* file = nullptr;
  int mode;
};
