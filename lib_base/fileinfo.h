// tFileInfo: one directory entry as the directory lists and the value
// encoding carry it; tFileList: an owning list of them.
#pragma once

#include <cstdint>

#include "lib_base/list.h"
#include "lib_base/stringz.h"

// Attribute bits of an entry. The local file system sets only faArchive (a
// regular file), faDirectory and faCharDevice; the others come from peers.
enum : unsigned short {
  faReadOnly = 0x0001,
  faHidden = 0x0002,
  faSystem = 0x0004,
  faDirectory = 0x0010,
  faArchive = 0x0020,
  faEncrypted = 0x0040,
  faNormal = 0x0080,
  faTemporary = 0x0100,
  faSparse = 0x0200,
  faReparse = 0x0400,
  faCompressed = 0x0800,
  faOffline = 0x1000,
  faNotIndexed = 0x2000,
  faCharDevice = 0x8000,
};

class tFileInfo {
 public:
  tFileInfo() = default;
  // Copies the four values (a null name gives an empty name); the error
  // flag starts clear.
  tFileInfo(const char* name_, int size_, int64_t time_, unsigned short attrib_)
      : size(size_), time(time_), attrib(attrib_) {
    setName(name_);
  }
  // The name without its directory.
  const tString& getName() const { return name; }
  // The low 32 bits of the file size.
  int getSize() const { return size; }
  // Modification time, seconds since 1970.
  int64_t getTime() const { return time; }
  unsigned short getAttrib() const { return attrib; }
  // Set when the entry's status could not be read; its other fields are then stale.
  bool getError() const { return error != 0; }

  // A null or empty text empties the name.
  void setName(const char* text);
  void setSize(int value) { size = value; }
  void setTime(int64_t value) { time = value; }
  void setAttrib(unsigned short value) { attrib = value; }
  void setError(bool value) { error = value ? 1 : 0; }

  // text = the letters of the attribute bits in the order N H S A D C R E I O
  // P Z T, then V when the offline bit is set.
  void GetAttribFile(tString& text) const;

 private:
  tString name;
  int size = 0;
  int64_t time = 0;
  unsigned short attrib = 0;
  unsigned char error = 0;
};

class tFileList : public tAutoArray<tFileInfo> {};
