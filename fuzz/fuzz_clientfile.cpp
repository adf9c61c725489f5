// Arbitrary thin-client answers through the environment's client file
// operations: whatever handles, counts, buffers, texts and listings the
// client sends back, no operation may read or write past the buffers it was
// given or crash; a failed exchange may only raise the assertion exception.
// Copies between a server folder and the client run on the same answers.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lib_base/assertexp.h"
#include "lib_base/fileinfo.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"

namespace {

// The fuzz input read front to back; once it runs out every answer is a
// failed exchange, so every loop ends.
class Input {
 public:
  Input(const uint8_t* data_, size_t size_) : data(data_), size(size_) {}
  bool Empty() const { return at >= size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int Int() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int>(v);
  }
  // Small numbers most of the time, any number sometimes.
  int Count() {
    const uint8_t kind = Byte();
    if (kind < 200) return Byte() % 64 - 4;
    if (kind < 250) return Int() % 70000;
    return Int();
  }
  std::string Text() {
    size_t length = Byte();
    if (length == 255) length = static_cast<size_t>(static_cast<unsigned>(Int())) % 100000;
    length = std::min(length, size - std::min(at, size));
    std::string out(reinterpret_cast<const char*>(data) + std::min(at, size), length);
    at += length;
    return out;
  }
  // 0 (answered) or -1 (failed); -1 once the input is spent.
  int Answer() { return Empty() ? -1 : (Byte() % 8 == 0 ? -1 : 0); }

 private:
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

class FuzzClient : public tProtocolAbs {
 public:
  explicit FuzzClient(Input& in_) : in(in_) {}
  int SVEK_APPBRINGTOFRONT(int, unsigned short) override { return 0; }
  int SVEK_RMTUPDFORCEUPDATE(unsigned short) override { return 0; }
  int SVEK_CHECKFORUPDATE(unsigned char&, unsigned short) override { return 0; }
  int SVEK_WRITEPROFILESTR(const char*, const char*, const char*, const char*, bool&, unsigned short) override {
    return 0;
  }
  int SVEK_MAKEDIR(const char*, bool, int& code, unsigned short) override { return Value(code); }
  int SVEK_REMOVEDIR(const char*, bool, int& code, unsigned short) override { return Value(code); }
  int SVEK_EXISTDIR(const char*, bool, bool& flag, unsigned short) override { return Flag(flag); }
  int SVEK_FILEEXISTS(const char*, bool, bool& flag, unsigned short) override { return Flag(flag); }
  int SVEK_FILEERROR(int& code, unsigned short) override { return Value(code); }
  int SVEK_FILEOPEN(const char*, int, const char*, bool, int& handle, unsigned short) override {
    return Value(handle);
  }
  int SVEK_FILECREATE(const char*, unsigned short, bool, int& handle, unsigned short) override {
    return Value(handle);
  }
  int SVEK_FILECLOSE(int, bool& flag, unsigned short) override { return Flag(flag); }
  int SVEK_GETFILESIZE(int, int& size, unsigned short) override { return Value(size); }
  int SVEK_FILEREAD(int, unsigned, int& read, tBinaryBuffer& data, unsigned short) override {
    const int answer = in.Answer();
    read = in.Count();
    const std::string bytes = in.Text();
    if (!bytes.empty()) {
      data.SetLen(static_cast<int>(bytes.size()));
      memcpy(data.Data(), bytes.data(), bytes.size());
    }
    return answer;
  }
  int SVEK_FILEREADSTRING(int, unsigned, tString& text, int& read, unsigned short) override {
    const int answer = in.Answer();
    read = in.Count();
    text = tString(in.Text().c_str());
    return answer;
  }
  int SVEK_FILEWRITE(int, const void*, unsigned, int& written, unsigned short) override { return Value(written); }
  int SVEK_FILEWRITESTRING(int, const char*, int& written, unsigned short) override { return Value(written); }
  int SVEK_FILESEEK(int, int, int, int& position, unsigned short) override { return Value(position); }
  int SVEK_FILESEEK64(int, long long, int, long long& position, unsigned short) override {
    int value = 0;
    const int answer = Value(value);
    position = value;
    return answer;
  }
  int SVEK_FILERENAME(const char*, const char*, bool, bool, bool& flag, unsigned short) override { return Flag(flag); }
  int SVEK_FILEDELETE(const char*, bool, int& code, unsigned short) override { return Value(code); }
  int SVEK_FILESETTIME(const char*, const char*, bool, bool& flag, unsigned short) override { return Flag(flag); }
  int SVEK_FILECHMOD(const char*, int, bool, bool& flag, unsigned short) override { return Flag(flag); }
  int SVEK_CHKSUM32(int, unsigned& crc, unsigned short) override {
    int value = 0;
    const int answer = Value(value);
    crc = static_cast<unsigned>(value);
    return answer;
  }
  int SVEK_GETDISKSPACE(int, double& space, unsigned short) override {
    int value = 0;
    const int answer = Value(value);
    space = value;
    return answer;
  }
  int SVEK_FILEDIR(const char*, const char*, bool, tFileList& list, unsigned short) override {
    const int answer = in.Answer();
    const int entries = in.Byte() % 40;
    for (int i = 0; i < entries && !in.Empty(); ++i) {
      auto* entry = new tFileInfo;
      entry->setName(in.Text().c_str());
      entry->setSize(in.Int());
      entry->setTime(in.Int());
      entry->setAttrib(static_cast<unsigned short>(in.Int()));
      list.Add(entry);
    }
    return answer;
  }
  int SVEK_FILECOPY(const char*, const char*, bool, bool& flag, unsigned short) override { return Flag(flag); }
  int SVEK_ZIPFILE(const char*, const char*, const char*, bool, bool& flag, unsigned short) override {
    return Flag(flag);
  }
  int SVEK_UNZIPFILE(const char*, const char*, const char*, bool, bool& flag, unsigned short) override {
    return Flag(flag);
  }
  int SVEK_SENDFILETOREMOTEHTML(const char*, bool& flag, unsigned short) override { return Flag(flag); }

 private:
  int Value(int& out) {
    const int answer = in.Answer();
    out = in.Count();
    return answer;
  }
  int Flag(bool& out) {
    const int answer = in.Answer();
    out = in.Byte() & 1;
    return answer;
  }
  Input& in;
};

class Session : public tPublicEnv {
 public:
  tProtocolHandler* getProtocolHandler() override { return &handler; }
  int remoteType() override { return remote; }
  tString GetTempDir(bool onClient) override { return tString(onClient ? "c:/temp/" : folder.c_str()); }
  std::string Source() const { return folder + "/source.bin"; }
  tProtocolHandler handler;
  int remote = 5;
  std::string folder;
};

Session& App() {
  static Session* app = [] {
    auto* made = new Session;
    made->folder = std::filesystem::temp_directory_path().string() + "/fuzz_clientfile_" + std::to_string(getpid());
    std::filesystem::create_directories(made->folder + "/in");
    // Temporary archives a failed crossing leaves behind go here and are
    // swept after each input.
    setenv("TMPDIR", made->folder.c_str(), 1);
    std::ofstream(made->folder + "/source.bin") << std::string(30000, 'x');
    return made;
  }();
  return *app;
}

// Buffers of exactly the size asked for, so that any overrun is caught.
void Operate(Session& app, Input& in) {
  const int handle = app.FileOpen("c:/a.txt", in.Byte(), ldAuto, nullptr, false);
  const int used = handle == -1 ? (in.Int() | kClientHandleBit) : handle;
  switch (in.Byte() % 17) {
    case 0: {
      const unsigned count = static_cast<unsigned>(in.Byte()) * 3;
      std::unique_ptr<char[]> buffer(new char[count ? count : 1]);
      app.FileRead(used, buffer.get(), count);
      break;
    }
    case 1: {
      tString text;
      app.FileReadString(used, text, static_cast<unsigned>(in.Byte()));
      break;
    }
    case 2: {
      const unsigned size = in.Byte();
      std::unique_ptr<char[]> buffer(new char[size ? size : 1]);
      app.FileReadLine(used, buffer.get(), size);
      break;
    }
    case 3:
      app.FileSize(used);
      break;
    case 4:
      app.FileChkSum(used);
      break;
    case 5: {
      tFileList list;
      app.GetDirList("c:/*.*", "", list, ldAuto, false, in.Byte() & 1);
      break;
    }
    case 6:
      app.FileCopy(app.Source().c_str(), "c:/dest/", in.Byte() & 1, false, ldAuto, ldAuto, false);
      break;
    case 7:
      app.FileCopy("c:/dest/x.bin", (app.folder + "/in/").c_str(), false, false, ldAuto, ldServer, false);
      break;
    case 8:
      app.FileCopyWeb(app.Source().c_str(), true, false);
      break;
    case 9:
      app.FileError();
      app.FileSeek64(used, in.Int(), vsFromEnd);
      app.FileWrite(used, "abc", 3);
      break;
    case 10:
      app.GetFreeDiskSpace(in.Byte() % 30);
      app.ExistDir("c:/d", ldAuto, false);
      app.MakeDir("c:/d", ldAuto, false);
      break;
    case 11:
      app.FileDelete("c:/a.txt", ldAuto, false);
      app.FileRename("c:/a.txt", "c:/b.txt", ldAuto, false, false);
      break;
    case 12: {
      tString copy = app.CopyToTempDir(app.Source().c_str(), 1, tString("n.pdf"), false, false);
      break;
    }
    case 13:
      app.FileCopy("c:/*.txt", "c:/out/", false, false, ldAuto, ldAuto, false);
      break;
    case 14:
    case 15: {
      // An archive of arbitrary bytes extracted on the server.
      const std::string archive = app.folder + (in.Byte() & 1 ? "/fz.tar" : "/fz.zip");
      std::ofstream(archive, std::ios::binary | std::ios::trunc) << in.Text();
      const std::string target = app.folder + "/out";
      int count = 0;
      if (archive.back() == 'r')
        app.UntarServerFile(archive.c_str(), target.c_str(), &app, ldServer, count, false);
      else
        app.UnzipServerFile(archive.c_str(), "", target.c_str(), false);
      std::error_code ignored;
      std::filesystem::remove_all(target, ignored);
      break;
    }
    default:
      app.FileExists("c:/a.txt", ldAuto, false);
      break;
  }
  app.FileClose(used);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Session& app = App();
  Input in(data, size);
  FuzzClient client(in);
  app.handler.setProtocolImpl(&client, 0);
  while (!in.Empty()) {
    try {
      Operate(app, in);
    } catch (tAssertException* e) {
      delete e;
    }
  }
  app.handler.setProtocolImpl(nullptr, 0);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(app.folder, ignored))
    if (entry.path().filename().string().rfind("QB", 0) == 0) std::filesystem::remove(entry.path(), ignored);
  return 0;
}
