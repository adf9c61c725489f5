// Outside answers of the thin client into the environment's INI and client
// library services, and outside URLs into the proxy decision: whatever the
// client answers (lost exchanges, texts and byte buffers of any length,
// without terminators), nothing may overrun or fail other than through the
// engine's assertions; a library call's variable keeps the sent length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib_base/assertexp.h"
#include "lib_base/stringlist.h"
#include "vm/env/protocol.h"
#include "vm/env/publicenv.h"
#include "vm/values/varlist.h"

namespace {

// The fuzz input read in pieces: a byte, or a piece whose length is the
// next two bytes.
class Input {
 public:
  Input(const uint8_t* data_, size_t size_) : data(data_), size(size_) {}
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  std::string Piece() {
    size_t n = static_cast<size_t>(Byte()) | static_cast<size_t>(Byte()) << 8;
    if (n > size - at) n = size - at;
    std::string out(reinterpret_cast<const char*>(data) + at, n);
    at += n;
    return out;
  }

 private:
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

// A client whose every answer comes from the input.
class FuzzClient : public tProtocolAbs {
 public:
  explicit FuzzClient(Input& in_) : in(in_) {}
  int SVEK_APPBRINGTOFRONT(int, unsigned short) override { return Code(); }
  int SVEK_RMTUPDFORCEUPDATE(unsigned short) override { return Code(); }
  int SVEK_CHECKFORUPDATE(unsigned char&, unsigned short) override { return Code(); }
  int SVEK_WRITEPROFILESTR(const char*, const char*, const char*, const char*, bool& ok, unsigned short) override {
    ok = in.Byte() & 1;
    return Code();
  }
  int SVEK_GETPROFILESTR(const char*, const char*, const char*, const char*, int, tString& out,
                         unsigned short) override {
    Text(out);
    return Code();
  }
  int SVEK_GETPROFILEINT(const char*, const char*, int, const char*, int, int& out, unsigned short) override {
    out = static_cast<int>(in.Byte()) << 24 | in.Byte();
    return Code();
  }
  int SVEK_GETSECTIONSINIFILE(const char*, tStringList& out, unsigned short) override {
    List(out);
    return Code();
  }
  int SVEK_GETREMOTEINIFILE(tString& out, unsigned short) override {
    Text(out);
    return Code();
  }
  int SVEK_GETTCPACTIVECONN(tString& out, unsigned short) override {
    Text(out);
    return Code();
  }
  int SVEK_EXECINDLLOPEN(const char*, int& handle, unsigned short) override {
    handle = static_cast<int8_t>(in.Byte());
    return Code();
  }
  int SVEK_EXECINDLLRUN(int, const char*, const char*, tString& out, unsigned short) override {
    Text(out);
    return Code();
  }
  int SVEK_EXECINDLLRUN2(int, const char*, const char*, int, tBinaryBuffer& out, int& result,
                         unsigned short) override {
    return Bytes(out, result);
  }
  int SVEK_EXECINDLLRUN3(int, const char*, const char*, int, tBinaryBuffer& out, int& result,
                         unsigned short) override {
    return Bytes(out, result);
  }
  int SVEK_EXECINDLLCLOSE(int, unsigned short) override { return Code(); }
  int SVEK_EXECINCLIENT(int, tAutoArray<tBinaryBuffer>&, tStringList& out, unsigned short) override {
    List(out);
    return Code();
  }
  int SVEK_RUNINSESSION(const char*, const char*, tStringList& out, unsigned short) override {
    List(out);
    return Code();
  }

 private:
  int Code() { return in.Byte() & 1 ? -1 : 0; }
  void Text(tString& out) {
    const std::string piece = in.Piece();
    out = tString(piece.c_str());
  }
  void List(tStringList& out) {
    for (int n = in.Byte() % 8; n > 0; --n) out.AddString(in.Piece().c_str());
  }
  // A reply buffer holding exactly the input's bytes: no terminator after.
  int Bytes(tBinaryBuffer& out, int& result) {
    const std::string piece = in.Piece();
    if (!piece.empty()) {
      out.SetLen(static_cast<int>(piece.size()));
      std::memcpy(out.Data(), piece.data(), piece.size());
    }
    result = in.Byte();
    return Code();
  }
  Input& in;
};

class Session : public tPublicEnv {
 public:
  tProtocolHandler* getProtocolHandler() override { return &handler; }
  tProtocolHandler handler;
};

Session& App() {
  static Session* app = new Session();
  return *app;
}

template <class F>
void Guarded(F f) {
  try {
    f();
  } catch (tAssertException* e) {
    delete e;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  Session& app = App();
  FuzzClient client(in);
  app.handler.setProtocolImpl(&client, 0);
  app.clientTempDir = tString();

  const std::string url = in.Piece();
  app.setPublicProxyEnabled(1);
  app.setProxyNoProxyFor(in.Piece().c_str());
  app.UseProxy(url.c_str());
  tPublicEnv::getHost(url.c_str());

  for (int steps = 0; steps < 16; ++steps) {
    const uint8_t op = in.Byte();
    if (op == 0) break;
    switch (op % 10) {
      case 0: Guarded([&] { app.GetProfStr("S", "K", "d", "C:\\a.ini", 0, -1); }); break;
      case 1: Guarded([&] { app.GetProfInt("S", "K", 3, "C:\\a.ini", 0, 2); }); break;
      case 2: Guarded([&] { app.WriteProfStr("S", "K", "v", "C:\\a.ini", true); }); break;
      case 3:
        Guarded([&] {
          tVarList list;
          app.GetIniSessions("a.ini", &list, 2);
        });
        break;
      case 4: Guarded([&] { app.GetRemoteIniName(); }); break;
      case 5: Guarded([&] { app.ExecInDllOpen("lib"); }); break;
      case 6:
        Guarded([&] {
          tString out;
          const std::string text = in.Piece();
          app.ExecInDllRun(in.Byte(), "f", text.c_str(), out);
        });
        break;
      case 7:
      case 8:
        Guarded([&] {
          const std::string sent = in.Piece();
          const tString buffer(sent.c_str());
          tInstrVar variable;
          if (op % 10 == 7) {
            app.ExecInDllRun2(in.Byte(), "f", buffer, variable);
            // A sent buffer fixes the variable's length.
            if (buffer.Len() > 0 && variable.get_tString().Len() != buffer.Len()) abort();
          } else {
            app.ExecInDllRun3(in.Byte(), "f", buffer, variable);
          }
        });
        break;
      case 9:
        Guarded([&] {
          tStringList arguments, results;
          arguments.AddString(in.Piece().c_str());
          app.ExecInClient(in.Byte() + 500, arguments, &results);
          tInstrVar session(tString("s")), command(in.Piece().c_str()), result;
          app.RunInSession(session, command, result);
          app.ExecInDllClose(static_cast<int8_t>(in.Byte()));
        });
        break;
    }
  }
  app.handler.setProtocolImpl(nullptr, 0);
  return 0;
}
